#include "core/online/OnlineMeasurement.h"

#include <algorithm>

#include "core/data/MeasurementSet.h"
#include "core/data/Workspace.h"
#include "core/serial/ByteLink.h"
#include "core/serial/SerialLink.h"

namespace kalmio {

namespace {

constexpr const char* kInterfaceErrorTitle = "INTERFACE ERROR";
constexpr const char* kInstrumentErrorTitle = "INSTRUMENT ERROR";
constexpr const char* kNoQxText = "No KORA-2 QX connected or instrument not switched on !";
// Most text taken from the input in one pass of the loops.
constexpr std::size_t kReadChunk = 4096;

}  // namespace

OnlineMeasurement::OnlineMeasurement(OnlineSession& session, OnlineView& view)
    : session_(session),
      view_(view),
      journal_(session.OnlineJournal()),
      // Readings saved to a file need their journal no more; readings given up after a
      // save at the end failed are safe to forget.
      saves_(session.Work().ObserveSaves([this](SaveEvent event) {
          if (event == SaveEvent::Saved) journal_.Remove();
          else if (!running_ && journal_.Held()) journal_.End();
      }))
{
}

OnlineMeasurement::~OnlineMeasurement() = default;

void OnlineMeasurement::mnuOnlineKora1_Click() { Run("mnuOnlineKora1"); }
void OnlineMeasurement::mnuOnlineKora2Vantage_Click() { Run("mnuOnlineKora2Vantage"); }
void OnlineMeasurement::mnuOnlineKora3FN_Click() { Run("mnuOnlineKora3FN"); }
void OnlineMeasurement::mnuOnlineFluxio3_Click() { Run("mnuOnlineFluxio3"); }
void OnlineMeasurement::mnuOnlineFN_Click() { Run("mnuOnlineFN"); }
void OnlineMeasurement::mnuDisplay_Click() { Run("mnuDisplay"); }

void OnlineMeasurement::Run(std::string_view menuItem)
{
    if (const InstrumentFamily* entry = FindOnlineEntry(menuItem)) Run(*entry);
}

void OnlineMeasurement::Run(const InstrumentFamily& entry)
{
    switch (entry.Kind) {
    case ProcedureKind::OnlineLines: RunTextEntry(entry); break;
    case ProcedureKind::OnlineDisplay: RunDisplay(entry); break;
    case ProcedureKind::Request:
    case ProcedureKind::Key:
    case ProcedureKind::Polled: break;  // an entry of the transfer menu
    }
}

// Both are requests to the running run: it ends at its next pass.
void OnlineMeasurement::Ende1_Click() { session_.Clock().RequestStop(); }
void OnlineMeasurement::Form_QueryUnload() { session_.Clock().RequestStop(); }

void OnlineMeasurement::Fail(OnlineOutcome outcome, const std::string& message, const std::string& title)
{
    outcome_ = outcome;
    lastError_ = message;
    session_.UI().MessageBox(message, title, MsgIcon::Exclamation, MsgButtons::Ok);
}

bool OnlineMeasurement::TakeJournal()
{
    if (journal_.Acquire()) return true;
    Fail(OnlineOutcome::JournalInUse, journal_.Error(), kOnlineSaveTitle);
    return false;
}

void OnlineMeasurement::LeaveJournal()
{
    if (!journal_.IsOpen()) journal_.Release();
}

int OnlineMeasurement::SyncJournal()
{
    WaitClock& clock = session_.Clock();
    const bool hadFile = journal_.IsOpen();
    if (hadFile) JournalWritten(journal_.SyncDue(clock.Now()));
    const int due = journal_.MsUntilSyncDue(clock.Now());
    return due < 0 ? PollWaitMs : std::min(PollWaitMs, std::max(due, 1));
}

bool OnlineMeasurement::StopPolled()
{
    // Once asked, the run stays asked until it has ended.
    return session_.Clock().StopPending();
}

// ------------------------------------------------------------------ text instruments

bool OnlineMeasurement::OpenTextPort(const InstrumentFamily& entry)
{
    SerialLink& link = session_.Link();
    link.SetReceiveMode(ReceiveMode::Text);
    link.SetDiscardNulls(true);
    link.SetSendThreshold(25);
    link.SetReceiveThreshold(1);
    link.SetStopAtEof(false);
    session_.Work().ClearCurrentLine();
    session_.PrepareLink();
    LinkStatus configured;
    if (!link.IsOpen()) {
        configured = link.Open();
        if (configured == LinkResult::LinkLost) {
            Fail(OnlineOutcome::PortError,
                 configured.Reason().empty()
                     ? "The interface COM" + std::to_string(link.Port()) + " could not be opened."
                     : configured.Reason(),
                 kInterfaceErrorTitle);
            return false;
        }
    }
    // Open, but perhaps refusing what it was given before: said together with the rest.
    configured.Add(link.SetSettings(std::string(entry.Settings)));
    if (entry.Lines) {
        configured.Add(link.SetRts(*entry.Lines));
        configured.Add(link.SetDtr(*entry.Lines));
    }
    if (!configured) {
        (void)link.SetRts(false);
        (void)link.SetDtr(false);
        link.Close();
        Fail(OnlineOutcome::PortError, configured.Reason(), kInterfaceErrorTitle);
        return false;
    }
    return true;
}

void OnlineMeasurement::RunTextEntry(const InstrumentFamily& entry)
{
    Workspace& ws = session_.Work();
    outcome_ = OnlineOutcome::None;
    lastError_.clear();
    readingsTaken_ = deletionsTaken_ = 0;
    if (!TakeJournal()) return;
    // The run empties the set: unsaved readings are offered for saving first.
    if (!ws.ConfirmDiscard()) {
        outcome_ = OnlineOutcome::Cancelled;
        LeaveJournal();
        return;
    }
    const std::uint8_t previousKora1 = session_.OnlineFlags().Kora1Flag;
    const bool previousMillimetre = ws.Set().MillimetreMode;
    if (entry.Kora1Flag) session_.OnlineFlags().Kora1Flag = *entry.Kora1Flag;
    if (entry.Fluxio3Lines) session_.OnlineFlags().Fluxio3OnlineFlag = true;
    ws.SetMillimetreMode(false);
    // A port that cannot be used is reported before anything is discarded.
    if (!OpenTextPort(entry)) {
        session_.OnlineFlags().Kora1Flag = previousKora1;
        session_.OnlineFlags().Fluxio3OnlineFlag = false;
        ws.SetMillimetreMode(previousMillimetre);
        LeaveJournal();
        return;
    }
    session_.UI().Open_Form();
    session_.UI().MenueGesperrt();
    Delay(session_.Clock(), StartDelayMs);
    session_.Link().SetReceiveMode(ReceiveMode::Text);
    OnlineLoop(entry);
    if (entry.Fluxio3Lines) session_.OnlineFlags().Fluxio3OnlineFlag = false;
    if (entry.Kora1Flag == 255) session_.OnlineFlags().Kora1Flag = 0;
}

bool OnlineMeasurement::StartRun()
{
    Workspace& ws = session_.Work();
    running_ = true;
    frameStalled_ = false;
    ws.SetOnlineActive(true);
    ws.Reset_Statistic();
    clipboardLines_.clear();
    selectedRow_.reset();
    view_.ShowOnline();
    journalFailureTold_ = false;
    JournalWritten(journal_.Begin(ws.Set().Unit, ws.Set().MillimetreMode));
    return true;
}

void OnlineMeasurement::JournalWritten(bool ok)
{
    if (ok || journalFailureTold_) return;
    journalFailureTold_ = true;
    session_.UI().MessageBox(journal_.Error() + " The readings are not kept should the program end unexpectedly.",
                             kOnlineSaveTitle, MsgIcon::Exclamation, MsgButtons::Ok);
}

void OnlineMeasurement::OnlineLoop(const InstrumentFamily& entry)
{
    view_.SetHelpContext(entry.HelpTopic);
    StartRun();
    SerialLink& link = session_.Link();
    WaitClock& clock = session_.Clock();
    LineAssembler lines(session_.OnlineFlags().Kora1Flag == 255);
    for (;;) {
        if (StopPolled()) break;
        TakeRequestedDeletion();
        std::string chunk;
        const LinkStatus line = link.ReadAtMost(kReadChunk, chunk);
        if (chunk.empty()) {
            if (!line) {
                Fail(OnlineOutcome::LinkLost, line.Reason(), kInterfaceErrorTitle);
                break;
            }
            // Nothing more has arrived: the wait ends in time for the journal's next sync.
            clock.WaitForInputOrEvent(link, SyncJournal());
            clock.DoEvents();
            continue;
        }
        // Taken one character at a time, as reads of one character deliver it; all that
        // has arrived is worked through before the next stop test.
        lines.FeedCharacters(chunk, [&](std::string line) { HandleLine(std::move(line)); });
        (void)SyncJournal();  // a line that never pauses still reaches the disk in time
        clock.DoEvents();
    }
    // Lines that had fully arrived when the run was ended are taken before the port closes.
    if (outcome_ == OnlineOutcome::None) {
        std::string rest;
        (void)link.ReadAtMost(kReadChunk, rest);  // the run ends either way
        lines.FeedCharacters(rest, [&](std::string line) { HandleLine(std::move(line)); });
        outcome_ = OnlineOutcome::Ended;
    }
    EndRun();
}

void OnlineMeasurement::HandleLine(std::string line)
{
    Workspace& ws = session_.Work();
    ws.SetCurrentLine(line);
    ws.Detect_Unit();
    ws.ClearCurrentLine();
    const LineAction action = ClassifyLine(line, ws.Set().Unit, session_.OnlineFlags().Fluxio3OnlineFlag);
    if (action.kind == LineAction::Deletion) TakeDeletion();
    else if (action.kind == LineAction::Reading) TakeReading(action.text);
    view_.ShowOnline();
    session_.Clock().DoEvents();
}

void OnlineMeasurement::TakeReading(const std::string& text)
{
    Workspace& ws = session_.Work();
    ws.SetCurrentLine(" " + std::to_string(ws.Set().ReadingNumber + 1) + ":" + text);
    ws.ClearTransferBuffer();
    ws.Evaluate_Line();
    if (ws.Parser().TransferBuffer.empty()) return;  // the line holds no reading
    const std::string row = ws.Parser().TransferBuffer;
    ShowReading(row, FormatDisplayValue(ws.Set().CurrentValue, ws.Set().Unit));
}

void OnlineMeasurement::ShowReading(const std::string& row, const std::string& displayText)
{
    Workspace& ws = session_.Work();
    Host& host = session_.UI();
    // Kept on the disk before it is shown.
    JournalWritten(journal_.Reading(row));
    view_.ShowOnline();
    const std::size_t index = ws.AppendOnlineRow(row);
    selectedRow_ = index;
    view_.RowAppended(index, row);
    clipboardLines_ += row;
    clipboardLines_ += CRLF;
    host.ClipboardClear();
    host.ClipboardSetText(ws.Set().HeaderText + CRLF + CRLF + ws.Set().Statistics.StatisticsText + CRLF +
                          clipboardLines_ + CRLF + CRLF);
    view_.SetValueText({});
    view_.SetUnitText({});
    view_.SetValueText(displayText);
    view_.SetUnitText(ws.Set().Unit);
    if (ws.Set().ListPosition > 0) ws.DrawTolerance();
    session_.Clock().DoEvents();
    ws.AdvanceListPosition();
    ++readingsTaken_;
}

void OnlineMeasurement::TakeDeletion()
{
    Workspace& ws = session_.Work();
    const std::optional<std::size_t> selected = view_.SelectedRow(selectedRow_);
    // Nothing selected (before the first reading, or right after another deletion):
    // nothing is marked.
    if (!selected || *selected >= ws.Set().Lines.size()) {
        view_.DeletionIgnored();
        return;
    }
    DeleteRow(*selected);
}

void OnlineMeasurement::TakeRequestedDeletion()
{
    const std::optional<OnlineView::DeletionRequest> request = view_.TakeDeletionRequest();
    if (!request) return;
    Workspace& ws = session_.Work();
    // The row must still be the one the user saw (an instrument's deletion may have moved
    // the rows since).
    if (request->Row >= ws.Set().Lines.size() || ws.Set().Lines[request->Row] != request->Text) return;
    if (session_.UI().MessageBox(kDeleteQuestion, kDeleteTitle, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    DeleteRow(request->Row);
}

void OnlineMeasurement::DeleteRow(std::size_t row)
{
    Workspace& ws = session_.Work();
    JournalWritten(journal_.Deletion(row));
    ws.MarkOnlineDeletion(row);
    view_.RowMarkedDeleted(row);
    ws.Reevaluate();
    selectedRow_.reset();
    ws.SetOnlineActive(true);
    ws.SetModified(true);
    view_.SetValueText({});
    ++deletionsTaken_;
}

void OnlineMeasurement::EndRun()
{
    Workspace& ws = session_.Work();
    SerialLink& link = session_.Link();
    view_.HideOnline();
    session_.UI().MenueFrei();
    (void)link.SetRts(false);  // the port closes next: a refusal no longer matters
    (void)link.SetDtr(false);
    link.Close();
    ws.ClearUnit();
    ws.SetOnlineActive(false);
    // A run that took nothing leaves an empty set, with nothing to save.
    ws.SetModified(!ws.Set().Lines.empty());
    view_.SetHelpContext(kOnlineHelpContext);
    if (journal_.IsOpen()) JournalWritten(journal_.Sync());
    running_ = false;
    session_.Clock().Stop().Clear();  // the request has ended this run
    AskSave();
}

void OnlineMeasurement::AskSave()
{
    Workspace& ws = session_.Work();
    // Nothing taken: nothing to keep.
    if (ws.Set().ListPosition == 0) {
        journal_.End();
        return;
    }
    if (!AskSaveAtEnd) return;
    if (session_.UI().MessageBox(kOnlineSaveQuestion, kOnlineSaveTitle, MsgIcon::Question, MsgButtons::YesNo) ==
        MsgAnswer::Yes) {
        // Saved, the journal has done its work (the save removes it). Not saved (the save
        // failed or was cancelled), it stays unfinished until the set is saved or given up.
        ws.mnuSpeichern_Click();
        return;
    }
    journal_.End();  // declined
}

// ------------------------------------------------------------------ KORA-2 QX display

void OnlineMeasurement::RunDisplay(const InstrumentFamily& entry)
{
    Workspace& ws = session_.Work();
    Host& host = session_.UI();
    SerialLink& link = session_.Link();
    WaitClock& clock = session_.Clock();
    outcome_ = OnlineOutcome::None;
    lastError_.clear();
    readingsTaken_ = deletionsTaken_ = 0;
    if (!TakeJournal()) return;
    if (!ws.ConfirmDiscard()) {
        outcome_ = OnlineOutcome::Cancelled;
        LeaveJournal();
        return;
    }
    host.MenueGesperrt();

    // The instrument check: it answers ")" within 500 ms.
    session_.PrepareLink();
    if (const LinkStatus opened = OpenByteLink(link); !opened) {
        host.MenueFrei();
        Fail(OnlineOutcome::PortError, opened.Reason(), kInterfaceErrorTitle);
        LeaveJournal();
        return;
    }
    host.MenueGesperrt();
    // A refusal here goes untold: the instrument check shows whether the KORA-2 QX answers.
    (void)link.SetDtr(true);
    link.SetReceiveThreshold(25);
    (void)link.SetSettings(std::string(entry.Settings));
    (void)SendCommandByte(link, ')');
    Delay(clock, 500);
    clock.DoEvents();
    view_.SetHelpContext(entry.HelpTopic);
    const bool previousMillimetre = ws.Set().MillimetreMode;
    ws.SetMillimetreMode(false);
    link.SetReceiveMode(ReceiveMode::Text);
    link.SetDiscardNulls(true);
    link.SetSendThreshold(25);
    link.SetReceiveThreshold(1);
    link.SetStopAtEof(false);
    const int waiting = link.IsOpen() ? link.InputCount() : 0;
    std::string answer;
    if (waiting > 0) (void)link.ReadAtMost(static_cast<std::size_t>(waiting), answer);

    bool started = false;
    if (waiting == 0) {
        Fail(OnlineOutcome::NotPresent, kNoQxText, kInstrumentErrorTitle);
        Delay(clock, 1000);
        ws.SetMillimetreMode(previousMillimetre);
    } else {
        const bool millimetre = host.MessageBox(kProbeQuestion, kProbeTitle, MsgIcon::Question, MsgButtons::YesNo) ==
                                MsgAnswer::Yes;
        ws.SetMillimetreMode(millimetre);
        ws.SetOnlineUnit(millimetre ? "mm" : kMicron);
        host.Open_Form();
        started = StartRun();
        link.SetReadLength(1);
        DisplayLoop();
        if (outcome_ == OnlineOutcome::None) outcome_ = OnlineOutcome::Ended;
    }

    // The end, in every case.
    clock.DoEvents();
    if (link.IsOpen()) {
        if (OpenByteLink(link)) (void)SendCommandByte(link, '*');
        Delay(clock, 500);
    }
    (void)link.SetRts(false);  // the port closes next: a refusal no longer matters
    (void)link.SetDtr(false);
    if (link.IsOpen()) link.Close();
    link.SetReceiveMode(ReceiveMode::Text);
    link.SetDiscardNulls(true);
    link.SetSendThreshold(25);
    link.SetReceiveThreshold(1);
    link.SetStopAtEof(false);
    ws.ClearCurrentLine();
    host.MenueFrei();
    view_.HideOnline();
    frames_.PreviousValue.clear();
    ws.SetOnlineActive(false);
    ws.ClearUnit();
    view_.SetHelpContext(kOnlineHelpContext);
    clock.DoEvents();
    session_.Clock().Stop().Clear();  // the request has ended this run
    if (!started) {
        LeaveJournal();
        return;
    }
    ws.SetModified(!ws.Set().Lines.empty());
    if (journal_.IsOpen()) JournalWritten(journal_.Sync());
    running_ = false;
    AskSave();
}

bool OnlineMeasurement::WaitForFrame()
{
    SerialLink& link = session_.Link();
    WaitClock& clock = session_.Clock();
    const std::int64_t start = clock.Now();
    while (pending_.size() < kDisplayFrameLength) {
        (void)link.ReadAtMost(kReadChunk, pending_);  // a failed line leaves the frame unfinished
        if (pending_.size() >= kDisplayFrameLength) break;
        if (StopPolled()) return false;
        if (clock.Now() - start >= FrameWaitLimitMs) {
            frameStalled_ = true;
            return false;
        }
        clock.WaitForInputOrEvent(link, std::min<int>(PollWaitMs, FrameWaitLimitMs));
    }
    return true;
}

void OnlineMeasurement::DisplayLoop()
{
    SerialLink& link = session_.Link();
    WaitClock& clock = session_.Clock();
    pending_.clear();
    // The last whole frame (or the start): a stream without frames for longer than
    // DisplaySilenceLimitMs ends the run (switched off, cable pulled).
    std::int64_t lastFrame = clock.Now();
    auto silent = [&] {
        if (clock.Now() - lastFrame < DisplaySilenceLimitMs) return false;
        Fail(OnlineOutcome::DisplaySilent, kDisplaySilentText, kInstrumentErrorTitle);
        return true;
    };
    for (;;) {
        if (StopPolled()) break;
        TakeRequestedDeletion();
        LinkStatus line;
        if (pending_.empty()) line = link.ReadAtMost(kReadChunk, pending_);
        if (pending_.empty()) {
            if (!line) {
                Fail(OnlineOutcome::LinkLost, line.Reason(), kInterfaceErrorTitle);
                break;
            }
            if (silent()) break;
            // Nothing more has arrived: the wait ends in time for the journal's next sync
            // and for the silence bound.
            const std::int64_t untilSilent = lastFrame + DisplaySilenceLimitMs - clock.Now();
            clock.WaitForInputOrEvent(link, static_cast<int>(std::clamp<std::int64_t>(untilSilent, 1, SyncJournal())));
            clock.DoEvents();
            continue;
        }
        // Characters up to the next line feed are passed over; a frame follows it.
        const std::size_t lf = pending_.find('\n');
        if (lf == std::string::npos) {
            pending_.clear();
            if (silent()) break;
            clock.DoEvents();
            continue;
        }
        pending_.erase(0, lf + 1);
        Read_Frame();
        if (frameStalled_) {
            Fail(OnlineOutcome::FrameStalled, kFrameStalledText, kInstrumentErrorTitle);
            break;
        }
        lastFrame = clock.Now();
        (void)SyncJournal();
    }
    pending_.clear();
}

void OnlineMeasurement::Read_Frame()
{
    if (!WaitForFrame()) return;
    const std::string frame = pending_.substr(0, kDisplayFrameLength);
    pending_.erase(0, kDisplayFrameLength);
    const FrameResult result = frames_.Read_Frame(frame, session_.Work().Set().MillimetreMode);
    view_.ShowOnline();
    if (result.takeReading) TakeDisplayReading(result.displayText);
    session_.Clock().DoEvents();
    view_.ShowOnline();
    session_.Clock().DoEvents();
}

void OnlineMeasurement::TakeDisplayReading(const std::string& displayText)
{
    Workspace& ws = session_.Work();
    const std::string unit = ws.Set().Unit;
    ws.SetCurrentLine(" " + std::to_string(ws.Set().ReadingNumber + 1) + ":" + displayText + " " + unit);
    ws.ClearTransferBuffer();
    ws.Evaluate_Line();
    if (ws.Parser().TransferBuffer.empty()) return;
    const std::string row = ws.Parser().TransferBuffer;
    ShowReading(row, displayText);
}

}  // namespace kalmio
