// Online measurement: the entries of the "&Online Measurement with" menu as core
// operations over the session (its serial link, clock, host and online flags) and a view
// of Online1 (OnlineView).
//
// How a window program drives it:
//  - Start the six menu items and the four buttons of the second toolbar as commands
//    (RunningCommand: no other command starts while one runs) that call the entry
//    operation; it returns when its run has ended. The window program runs it on its
//    command thread and hands the view and the Host calls to its window thread.
//  - The run waits through WaitClock::WaitForInputOrEvent (no busy poll). Escape, END
//    (Ende1_Click) and closing Online1 (Form_QueryUnload) request a stop on the clock's
//    stop token; the run ends at its next pass. These two are requests to the running
//    run, not commands: a window calls them directly, from any thread.
//  - Questions (save before discarding, the probe question, the save question at the
//    end) and messages go through the session's Host; the rows go into the workspace
//    (the Host's view notifications follow) and the view is told of each (OnlineView).
//  - Every reading and deletion is written to the journal in the program folder before
//    the row is shown (core/online/Journal.h): the session's journal. The loops put it
//    on the disk at most once per 100 ms and within 100 ms of a reading shown, and at the
//    end. A run holds the journal's lock: a second run in the same program folder (of
//    this program or another) is refused, naming the first. The journal is marked ended
//    only once the readings are safe: saved, or declined at the save question (or given
//    up later); a save that failed leaves it unfinished, offered after a crash. While an
//    OnlineMeasurement exists, it observes the workspace's saves and removes the journal
//    whenever the set is saved (Workspace::ObserveSaves).
//  - The data window's row of a reading is appended through Workspace::AppendOnlineRow;
//    a window that keeps its own list follows the Host's notifications.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/online/FrameDecoder.h"
#include "core/online/Journal.h"
#include "core/online/LineAssembler.h"
#include "core/online/OnlineSession.h"
#include "core/online/OnlineView.h"
#include "core/serial/InstrumentFamily.h"

namespace kalmio {

// How the last run ended (the command-line tool turns it into its exit status).
enum class OnlineOutcome {
    None,          // nothing has run yet
    Ended,         // ended by the user (Escape, END, closing Online1, Ctrl+C)
    Cancelled,     // the save question before the run was cancelled: nothing started
    PortError,     // the port could not be opened or configured (the user has been told)
    NotPresent,    // no KORA-2 QX answered the instrument check
    FrameStalled,  // the KORA-2 QX stopped in the middle of a display frame
    LinkLost,      // the port failed during the run (the user has been told)
    DisplaySilent, // the KORA-2 QX sent no display frame for DisplaySilenceLimitMs
    JournalInUse,  // another run holds the journal of the program folder: nothing started
};

inline constexpr const char* kOnlineSaveQuestion = "Do you wish to save your measurements ?";
inline constexpr const char* kOnlineSaveTitle = "SAVE";
inline constexpr const char* kProbeQuestion = "Is the probe P-70 connected to the KORA-2 instrument ?";
inline constexpr const char* kProbeTitle = "PROBE";
inline constexpr const char* kDeletedRowText = "DELETE !";
// The stalled frame: the run ends with this message (title "INSTRUMENT ERROR").
inline constexpr const char* kFrameStalledText =
    "The KORA-2 QX stopped sending in the middle of a display frame. The online measurement has ended.";

// The display stream fell silent: the run ends with this message (title "INSTRUMENT ERROR").
inline constexpr const char* kDisplaySilentText =
    "The KORA-2 QX stopped sending display frames. The online measurement has ended.";

// The longest wait for the rest of a display frame after its line feed.
inline constexpr int kFrameWaitLimitMs = 2000;
// The longest time without a whole display frame (the instrument sends one every ~50 ms).
inline constexpr int kDisplaySilenceLimitMs = 2000;

class OnlineMeasurement {
public:
    OnlineMeasurement(OnlineSession& session, OnlineView& view);
    ~OnlineMeasurement();
    OnlineMeasurement(const OnlineMeasurement&) = delete;
    OnlineMeasurement& operator=(const OnlineMeasurement&) = delete;

    // Longest idle wait of the loops; the waits end early on serial input and window
    // events, so this only bounds how late Escape of another application is noticed.
    int PollWaitMs = 50;
    // The pause after the port's modem lines are raised, before listening.
    int StartDelayMs = 1000;
    int FrameWaitLimitMs = kFrameWaitLimitMs;
    int DisplaySilenceLimitMs = kDisplaySilenceLimitMs;

    // The entry operations of the menu and of the second toolbar: each runs its row of
    // the instrument table (core/serial/InstrumentFamily.h).
    void mnuOnlineKora1_Click();
    void mnuOnlineKora2Vantage_Click();
    void mnuOnlineKora3FN_Click();
    void mnuOnlineFluxio3_Click();
    void mnuOnlineFN_Click();
    void mnuDisplay_Click();
    // Runs an online entry of the instrument table (OnlineEntries): the text lines, or
    // the KORA-2 QX's display frame stream. A row of the transfer menu runs nothing.
    void Run(const InstrumentFamily& entry);
    // The same by the entry's Id or menu item, e.g. "mnuDisplay".
    void Run(std::string_view menuItem);

    // Stop requests of Online1: the END button and closing the window.
    void Ende1_Click();
    void Form_QueryUnload();

    bool Running() const { return running_; }
    OnlineOutcome Outcome() const { return outcome_; }
    // The message of a failed start or end (port, instrument, stalled frame).
    const std::string& LastError() const { return lastError_; }
    // Readings taken and deletions received in the last run.
    std::int64_t ReadingsTaken() const { return readingsTaken_; }
    std::int64_t DeletionsTaken() const { return deletionsTaken_; }

    // The end of a run asks to save (Host, Yes/No). The command-line tool saves by itself
    // afterwards and switches the question off; the run's journal then stays unfinished
    // (and its lock held) until the caller has saved the readings (the save removes it)
    // or ends it (Journal::End: the readings were declined).
    bool AskSaveAtEnd = true;

    // The KORA-2 QX display state; it keeps StableCount from one run to the next.
    FrameDecoder& Display() { return frames_; }

private:
    void RunTextEntry(const InstrumentFamily& entry);
    bool OpenTextPort(const InstrumentFamily& entry);
    void OnlineLoop(const InstrumentFamily& entry);
    void RunDisplay(const InstrumentFamily& entry);
    bool StartRun();
    void HandleLine(std::string line);
    void TakeReading(const std::string& line);
    void TakeDeletion();
    // A deletion the user asked for in the data window: asked about as after a run, then
    // kept in the journal and carried out as the instrument's deletions are.
    void TakeRequestedDeletion();
    void DeleteRow(std::size_t row);
    void ShowReading(const std::string& row, const std::string& displayText);
    void EndRun();
    void AskSave();
    // Takes the journal's lock for a run; false (told, JournalInUse) when another run has it.
    bool TakeJournal();
    // A run that did not start lets the lock go again (unless unsaved readings of an
    // earlier run still hold it).
    void LeaveJournal();
    // The run's pass: the grouped sync of the journal; the longest wait before the next.
    int SyncJournal();
    bool StopPolled();
    bool WaitForFrame();
    void DisplayLoop();
    void Read_Frame();
    void TakeDisplayReading(const std::string& displayText);
    void Fail(OnlineOutcome outcome, const std::string& message, const std::string& title);
    // Tells the user once per run that the journal could not be written (`ok` false).
    void JournalWritten(bool ok);

    OnlineSession& session_;
    OnlineView& view_;
    Journal& journal_;
    Subscription saves_;
    bool journalFailureTold_ = false;
    FrameDecoder frames_;
    bool running_ = false;
    OnlineOutcome outcome_ = OnlineOutcome::None;
    std::string lastError_;
    std::int64_t readingsTaken_ = 0;
    std::int64_t deletionsTaken_ = 0;
    std::optional<std::size_t> selectedRow_;
    std::string clipboardLines_;
    std::string pending_;  // display stream text received and not yet worked through
    bool frameStalled_ = false;
};

}  // namespace kalmio
