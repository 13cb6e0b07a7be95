// The batch transfers of the "Data-&Transfer from.." menu. A transfer reads top-down:
//   Run            asks before unsaved readings are discarded, then
//   CommonStart    opens the port with the instrument's frame and resets the set,
//   RunRequest / RunKey / RunPolled   the instrument's own exchange, which calls
//   Receive_Printout                  to collect the printout into TransferBuffer,
//   CommonEnd -> Finish_Transfer      closes the port and evaluates what arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/data/ReadingCounter.h"

#include "core/serial/InstrumentFamily.h"
#include "core/serial/InstrumentSession.h"
#include "core/serial/SerialLink.h"
#include "core/serial/TransferHost.h"

namespace kalmio {

// Title of the message shown when the port cannot be opened or configured.
inline constexpr const char* kInterfaceErrorTitle = "INTERFACE ERROR";
// Most printout text one transfer takes in: far above any instrument's memory (a few
// thousand readings of some 25 characters), so only a babbling line reaches it. The
// evaluation of a printout this long (over half a million readings) needs about 100 MB;
// the bound keeps the whole program well under 300 MB however long an instrument sends.
inline constexpr std::size_t kMaxPrintoutBytes = std::size_t{16} << 20;
// A reception that ended without the instrument's "End" (Escape, silence, a lost line, a
// bound) is said once, with the readings it brought.
std::string TransferCancelledText(std::size_t readings);

class BatchTransfer {
public:
    BatchTransfer(InstrumentSession& session, TransferHost& window);

    // Help topic of the transfer window's message: 1 when idle.
    int TransferHelpTopic = 1;
    // Progress bar DatenScroll1.
    float ProgressValue = 0;
    float ProgressMaximum = 0;
    // Longest silence of the instrument a wait for data accepts before the transfer is
    // ended as by Escape (what has arrived is evaluated); 0 = no limit.
    double SilenceLimitSeconds = 1800;
    // Longest idle wait of the loops: the waits end early on serial input (and in the
    // window on any window event), so this only bounds how late the Escape key of another
    // application or the silence limit is noticed.
    int PollWaitMs = 50;
    // Most text TransferBuffer takes in one reception; a printout that would pass it ends
    // the reception with a message, and what arrived up to then is evaluated.
    std::size_t MaxPrintoutBytes = kMaxPrintoutBytes;
    // Called with each piece of received text as it is taken into TransferBuffer.
    std::function<void(std::string_view)> ReceivedText;
    // The transfer window's count of received readings and the time are shown at most
    // this often (and when the reception begins).
    static constexpr std::int64_t kReceivedShownEveryMs = 100;

    void Prepare_TextPort();
    // Closes the port and evaluates TransferBuffer. After a reception that ended without
    // "End", its last line is evaluated only when it is complete (ends with CR).
    void Finish_Transfer();
    // Collects the printout into TransferBuffer until "End" or Escape; then waits pauseMs.
    // A full input queue of the link does not end it: what the queue holds is read first.
    void Receive_Printout(int pauseMs);

    // Runs the procedure of one menu entry. Unsaved readings are offered for saving first.
    // False when the user cancelled that question, or the port could not be opened or
    // configured (the user has been told): the open readings are untouched.
    bool Run(const InstrumentFamily& family);

    // The menu handlers.
    void mnuKora1_Click();
    void mnuKora2Vantage_Click();
    void mnuKora3_Cable_Click();
    void mnuKora3_Radio_Click();
    void mnuKora2FN_Click();
    void mnuKora2QX_Click();
    void mnuKora4QX_Click();
    void mnuFluxio1_Click();
    void mnuFluxio2_Click();
    void mnuFluxio3_Click();
    void Request_Printout();

    // True when the last Receive_Printout or poll ended because the instrument stayed
    // silent for SilenceLimitSeconds.
    bool SilenceTimedOut() const { return silenceTimedOut_; }
    // True when the last Receive_Printout ended without "End" (Escape, silence, a failed
    // line, the printout bound, a full input queue read to its end).
    bool ReceptionCut() const { return receptionCut_; }

private:
    // The steps of a transfer, in the order they run.
    bool CommonStart(const InstrumentFamily& f);
    // Opens the port (when closed) and tries the instrument's frame.
    LinkStatus OpenPortWithFrame(const InstrumentFamily& f);
    // The port could not be used before anything was discarded: closed, user told.
    void AbortBeforeStart(const std::string& error);
    void RunRequest(const InstrumentFamily& f);
    bool Wait_For_Start();
    void RunKey(const InstrumentFamily& f);
    // The two starts of a key-kind printout: the user works the instrument's keys while
    // the window shows the reception; or the program sends "T4" (false when it could not).
    void ShowKeyReception();
    bool StartWithT4();
    void RunPolled(const InstrumentFamily& f);
    void CommonEnd();
    // Modem lines off, port closed, transfer window back to its idle texts.
    void ReleasePort();

    // Settings and modem lines; false (after telling the user) when the port refused them.
    bool ConfigurePort(const InstrumentFamily& f);
    void AbortAfterConfigurationError(const std::string& error);
    LinkStatus SetLines(const InstrumentFamily& f);
    // Writes a command; false when the line is gone (the user has been told once).
    bool Send(std::string_view command);
    // Progress bar and picture shown, data list cleared: reception is about to start.
    void StartReception(const InstrumentFamily& f);
    // One idle wait of the receive loop; false when reception has to end because the
    // line failed or stayed silent for SilenceLimitSeconds.
    bool WaitForData(std::int64_t lastDataMs);
    void SetHelpTopic(int topic);
    void SetProgress(float value, float maximum);
    void ClearDataList();
    bool SilenceExceeded(std::int64_t silentMs);
    // True (after telling the user once) when the line has failed. A full input queue is
    // told too, but is no failure: its text is still read.
    bool LinkLost();
    void ReportLinkLost(const std::string& error);
    void ReportPrintoutTooLong();
    // The readings received and the time so far, unless they were shown less than
    // kReceivedShownEveryMs ago.
    void ShowReceived();
    bool Run(std::string_view menuItem);

    InstrumentSession& session_;
    SerialLink& link_;
    Host& host_;
    WaitClock& clock_;
    Workspace& ws_;
    TransferHost& window_;
    bool silenceTimedOut_ = false;
    bool linkLost_ = false;
    bool inputFull_ = false;     // the link's queue reached its bound: it takes no more
    bool receptionCut_ = false;
    std::optional<ReadingCounter> received_;   // the readings of the reception under way
    std::int64_t receptionStartMs_ = 0;
    std::int64_t receivedShownMs_ = 0;
};

}  // namespace kalmio
