// The batch transfers of the "Data-&Transfer from.." menu: preparing the port, the
// receive loop, the procedures of the three kinds, and the common end with the evaluation.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/app/Session.h"
#include "core/serial/InstrumentFamily.h"
#include "core/serial/SerialLink.h"
#include "core/serial/TransferHost.h"

namespace kalmio {

// Title of the message shown when the port cannot be opened or configured.
inline constexpr const char* kInterfaceErrorTitle = "INTERFACE ERROR";

class BatchTransfer {
public:
    BatchTransfer(Session& session, TransferHost& window);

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
    // Called with each piece of received text as it is taken into TransferBuffer.
    std::function<void(std::string_view)> ReceivedText;

    void Prepare_TextPort();
    void Finish_Transfer();
    // Collects the printout into TransferBuffer until "End" or Escape; then waits pauseMs.
    void Receive_Printout(int pauseMs);

    // Runs the procedure of one menu entry. False when the port could not be opened or
    // configured: the user has been told, the open readings are untouched.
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

private:
    bool CommonStart(const InstrumentFamily& f);
    void CommonEnd();
    void AbortAfterConfigurationError(const std::string& error);
    // Modem lines off, port closed, transfer window back to its idle texts.
    void ReleasePort();
    void RunRequest(const InstrumentFamily& f, bool handshake, bool kora1Texts);
    void RunKey(const InstrumentFamily& f);
    void RunPolled(const InstrumentFamily& f);
    bool Wait_For_Start();
    void SetLines(const InstrumentFamily& f);
    // Settings and modem lines; false (after telling the user) when the port refused them.
    bool ConfigurePort(const InstrumentFamily& f);
    // Progress bar and picture shown, data list cleared: reception is about to start.
    void StartReception(const InstrumentFamily& f);
    void SetHelpTopic(int topic);
    void SetProgress(float value, float maximum);
    void ClearDataList();
    bool SilenceExceeded(std::int64_t silentMs);
    bool LinkLost();
    bool Run(std::string_view menuItem);

    Session& session_;
    SerialLink& link_;
    Host& host_;
    WaitClock& clock_;
    Workspace& ws_;
    TransferHost& window_;
    bool silenceTimedOut_ = false;
};

}  // namespace kalmio
