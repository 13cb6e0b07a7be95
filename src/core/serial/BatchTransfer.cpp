#include "core/serial/BatchTransfer.h"

#include <algorithm>
#include <cmath>

namespace kalmio {

namespace {

// A line that never falls silent is still checked for failures this often (in reads).
constexpr unsigned kReadsBetweenLinkChecks = 4096;

std::string SizeText(std::size_t bytes)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string TransferCancelledText(std::size_t readings)
{
    return "The transfer was cancelled: " + std::to_string(readings) +
           (readings == 1 ? " reading was received." : " readings were received.");
}

BatchTransfer::BatchTransfer(InstrumentSession& session, TransferHost& window)
    : session_(session),
      link_(session.Link()),
      host_(session.UI()),
      clock_(session.Clock()),
      ws_(session.Work()),
      window_(window)
{
}

// ------------------------------------------------------------------ one transfer

bool BatchTransfer::Run(const InstrumentFamily& f)
{
    if (f.Online()) return false;  // an entry of the online menu
    // The question comes before the port is opened, so Cancel touches nothing at all.
    if (!ws_.ConfirmDiscard()) return false;
    if (!CommonStart(f)) return false;
    linkLost_ = false;
    inputFull_ = false;
    receptionCut_ = false;
    switch (f.Kind) {
    case ProcedureKind::Request: RunRequest(f); break;
    case ProcedureKind::Key: RunKey(f); break;
    case ProcedureKind::Polled: RunPolled(f); break;
    case ProcedureKind::OnlineLines:
    case ProcedureKind::OnlineDisplay: break;
    }
    return true;
}

bool BatchTransfer::CommonStart(const InstrumentFamily& f)
{
    const bool previousMillimetreMode = ws_.Set().MillimetreMode;
    ws_.SetMillimetreMode(f.MillimetreMode);
    Prepare_TextPort();
    // The port and the instrument's frame are tried before anything is discarded: a port
    // that is missing or refuses the frame is reported while the open readings are there.
    if (const LinkStatus opened = OpenPortWithFrame(f); !opened) {
        ws_.SetMillimetreMode(previousMillimetreMode);
        AbortBeforeStart(opened.Reason());
        return false;
    }
    host_.Close_Form();
    host_.MenueGesperrt();
    ws_.Reset_Statistic();
    // A batch transfer starts from an empty text, whatever an online run left in it.
    ws_.ClearTransferBuffer();
    link_.SetReceiveThreshold(25);
    return true;
}

LinkStatus BatchTransfer::OpenPortWithFrame(const InstrumentFamily& f)
{
    session_.PrepareLink();
    LinkStatus status;
    if (!link_.IsOpen()) {
        status = link_.Open();
        if (status == LinkResult::LinkLost)
            return status.Reason().empty() ? LinkStatus::Lost("The interface could not be opened.") : status;
    }
    // Open, but perhaps refusing what it was given before: said together with the frame.
    status.Add(link_.SetSettings(std::string(f.Settings)));
    return status;
}

void BatchTransfer::AbortBeforeStart(const std::string& error)
{
    link_.Close();
    window_.HideTransferWindow();
    host_.MenueFrei();
    host_.MessageBox(error, kInterfaceErrorTitle, MsgIcon::Exclamation, MsgButtons::Ok);
}

// ------------------------------------------------------------------ the three kinds

void BatchTransfer::RunRequest(const InstrumentFamily& f)
{
    // KORA-1 and KORA-2 Vantage set Kora1Flag; FLUXIO-3 leaves it.
    if (f.Kora1Flag) session_.OnlineFlags().Kora1Flag = *f.Kora1Flag;

    link_.SetDiscardNulls(true);
    if (!ConfigurePort(f)) return;
    window_.SetInstruction(std::string(f.Instruction));
    SetHelpTopic(f.HelpTopic);
    window_.SetInstructionVisible(true);
    window_.ShowTransferWindow();
    link_.SetReceiveMode(ReceiveMode::Text);
    link_.ClearOutput();
    link_.ClearInput();
    if (!f.StartHandshake || Wait_For_Start()) {
        window_.SetInstruction({});
        window_.SetInstruction(std::string(f.ReceptionInstruction));
        StartReception(f);
        link_.ClearInput();
        link_.ClearOutput();
        if (Send(kRequestCommand)) Receive_Printout(f.PauseMs);
    }
    CommonEnd();
}

bool BatchTransfer::Wait_For_Start()
{
    std::string start;
    for (int pass = 1;; ++pass) {
        if (start.find(kStartMessage) != std::string::npos) return true;
        (void)link_.Read(start);  // a failed line brings no "$s$": the wait runs out
        Delay(clock_, 10);
        if (pass == 1101) return false;
        clock_.DoEvents();
    }
}

void BatchTransfer::RunKey(const InstrumentFamily& f)
{
    const KeySteps& steps = f.Key;
    if (!ConfigurePort(f)) return;
    if (steps.ClearInputAfterSettings) link_.ClearInput();
    Delay(clock_, steps.SettleDelayMs);
    if (steps.Start == KeyStart::InstrumentKeys) link_.SetReceiveMode(ReceiveMode::Text);
    if (steps.HelpTopicOnlyWhenIdle) window_.SetInstruction({});
    window_.SetInstruction(std::string(f.Instruction));
    if (!steps.HelpTopicOnlyWhenIdle || TransferHelpTopic == 1) SetHelpTopic(f.HelpTopic);
    window_.SetInstructionVisible(true);
    bool started = true;
    switch (steps.Start) {
    case KeyStart::InstrumentKeys: ShowKeyReception(); break;
    case KeyStart::CommandT4: started = StartWithT4(); break;
    }
    if (started) {
        if (steps.ClearInputBeforeReception) link_.ClearInput();
        clock_.DoEvents();
        SetProgress(0, f.ProgressMaximum);
        ClearDataList();
        Receive_Printout(0);
    }
    window_.HideTransferWindow();
    if (steps.ClearInputAtEnd) link_.ClearInput();
    link_.ClearOutput();
    if (steps.ClosingCommand && Send(kClosingCommand)) link_.ClearOutput();
    CommonEnd();
}

void BatchTransfer::ShowKeyReception()
{
    window_.ShowProgress(true);
    window_.ShowPicture(true);
    window_.ShowTransferWindow();
}

bool BatchTransfer::StartWithT4()
{
    window_.ShowTransferWindow();
    clock_.DoEvents();
    Delay(clock_, 3000);
    const bool sent = Send(kStartCommandT4);
    link_.ClearOutput();
    link_.SetReceiveMode(ReceiveMode::Text);
    window_.ShowProgress(true);
    window_.ShowPicture(true);
    return sent;
}

void BatchTransfer::RunPolled(const InstrumentFamily& f)
{
    if (!ConfigurePort(f)) return;
    window_.SetInstruction(std::string(f.Instruction));
    SetHelpTopic(f.HelpTopic);
    window_.SetInstructionVisible(true);
    window_.ShowTransferWindow();
    clock_.DoEvents();
    link_.SetReceiveMode(ReceiveMode::Text);
    link_.ClearOutput();
    silenceTimedOut_ = false;
    const std::int64_t started = clock_.Now();
    for (;;) {
        std::string answer;
        (void)link_.Read(answer);  // a failed line is noticed below
        if (!answer.empty()) {
            // The instrument has answered: the answer and whatever came with it are dropped.
            link_.ClearOutput();
            link_.ClearInput();
            StartReception(f);
            Receive_Printout(0);
            break;
        }
        if (clock_.StopRequested()) break;
        if (LinkLost() || SilenceExceeded(clock_.Now() - started)) break;
        if (!Send(kPollCommand)) break;
        link_.ClearOutput();
        clock_.DoEvents();
        Delay(clock_, 500);
    }
    window_.HideTransferWindow();
    link_.ClearInput();
    link_.ClearOutput();
    CommonEnd();
}

// ------------------------------------------------------------------ reception

void BatchTransfer::Receive_Printout(int pauseMs)
{
    window_.ShowProgress(true);
    const std::string& buffer = ws_.Parser().TransferBuffer;
    bool wholeBufferTested = false;
    std::int64_t lastData = clock_.Now();
    unsigned readsSinceLinkCheck = 0;
    silenceTimedOut_ = false;
    receptionCut_ = true;  // until "End" arrives
    received_.emplace(ws_.Set());
    received_->Take(buffer);
    receptionStartMs_ = clock_.Now();
    receivedShownMs_ = receptionStartMs_;
    window_.ShowReceived(received_->Count(), 0);

    for (;;) {
        if (clock_.StopRequested()) break;
        clock_.DoEvents();
        if (link_.LastEvent() != kEventReceive) {
            if (!WaitForData(lastData)) break;
            ShowReceived();
            continue;
        }
        std::string read;
        (void)link_.Read(read);  // a failed line is noticed when the text stops or every few thousand reads
        // A read is accepted or dropped as a whole by its first character: codes of 127
        // and above (line noise, 8-bit characters such as the byte of "µ") are dropped.
        const bool accept = read.empty() || static_cast<unsigned char>(read[0]) < 127;
        if (accept && read.size() > MaxPrintoutBytes - std::min(buffer.size(), MaxPrintoutBytes)) {
            ReportPrintoutTooLong();
            break;
        }
        const std::size_t before = buffer.size();
        if (accept) {
            ws_.AppendTransferText(read);
            received_->Take(read);
            if (ReceivedText && !read.empty()) ReceivedText(read);
        }
        // "End" can only be completed by the appended text and the two characters before
        // it; the whole buffer is looked at once, after the first append of the call.
        const std::size_t from = !wholeBufferTested ? 0 : (before >= 2 ? before - 2 : 0);
        wholeBufferTested = true;
        if (buffer.find("End", from) != std::string::npos) {
            receptionCut_ = false;
            break;
        }
        float value = ProgressValue;
        if (accept && read.find('\r') != std::string::npos) value += 1;
        if (value > ProgressMaximum - 1) value = 0;
        if (value != ProgressValue) SetProgress(value, ProgressMaximum);
        ShowReceived();
        if (read.empty()) {
            if (!WaitForData(lastData)) break;
        } else {
            lastData = clock_.Now();
            if (++readsSinceLinkCheck == kReadsBetweenLinkChecks) {
                readsSinceLinkCheck = 0;
                if (LinkLost()) break;
            }
        }
    }
    Delay(clock_, pauseMs);
}

bool BatchTransfer::WaitForData(std::int64_t lastDataMs)
{
    if (LinkLost()) return false;
    // A full queue that has been read to its end: nothing more will be taken in.
    if (inputFull_ && link_.InputCount() == 0) return false;
    const std::int64_t silentMs = clock_.Now() - lastDataMs;
    if (SilenceExceeded(silentMs)) return false;
    int waitMs = PollWaitMs;
    if (SilenceLimitSeconds > 0) {
        // The wait ends on the limit itself, not a poll later.
        const double leftMs = std::ceil(SilenceLimitSeconds * 1000 - static_cast<double>(silentMs));
        if (leftMs < waitMs) waitMs = std::max(1, static_cast<int>(leftMs));
    }
    clock_.WaitForInputOrEvent(link_, waitMs);
    return true;
}

// ------------------------------------------------------------------ the common end

void BatchTransfer::CommonEnd()
{
    window_.HideTransferWindow();
    host_.MenueFrei();
    Finish_Transfer();
}

void BatchTransfer::Finish_Transfer()
{
    host_.MenueFrei();
    ReleasePort();
    host_.FocusMainWindow();
    clock_.DoEvents();
    // The text after the last line end of a reception cut off is part of a line (" 3:  1"
    // of " 3:  125"), not a reading; the capture has it all the same.
    if (receptionCut_) ws_.DropUnfinishedLine();
    ws_.Auswerten();
    ws_.ClearUnit();
    // The received readings are unsaved; a transfer that brought none leaves nothing to save.
    ws_.SetModified(!ws_.Set().Lines.empty());
    // What a cut-off reception brought is shown, but it is not the instrument's whole memory.
    if (receptionCut_)
        host_.MessageBox(TransferCancelledText(ws_.Set().Lines.size()), "", MsgIcon::Exclamation, MsgButtons::Ok);
}

void BatchTransfer::ShowReceived()
{
    const std::int64_t now = clock_.Now();
    if (!received_ || now - receivedShownMs_ < kReceivedShownEveryMs) return;
    receivedShownMs_ = now;
    window_.ShowReceived(received_->Count(), now - receptionStartMs_);
}

void BatchTransfer::ReleasePort()
{
    // Whether the port takes the lines off no longer matters: it is closed.
    (void)link_.SetRts(false);
    (void)link_.SetDtr(false);
    link_.Close();
    window_.SetInstruction({});
    SetHelpTopic(1);
    window_.ShowProgress(false);
    window_.ShowPicture(false);
}

// ------------------------------------------------------------------ shared steps

void BatchTransfer::Prepare_TextPort()
{
    link_.SetReceiveMode(ReceiveMode::Text);
    link_.SetDiscardNulls(true);
    link_.SetSendThreshold(25);
    link_.SetReceiveThreshold(1);
    link_.SetStopAtEof(false);
    ws_.ClearCurrentLine();
}

bool BatchTransfer::ConfigurePort(const InstrumentFamily& f)
{
    LinkStatus configured = link_.SetSettings(std::string(f.Settings));
    configured.Add(SetLines(f));
    if (!configured) {
        AbortAfterConfigurationError(configured.Reason());
        return false;
    }
    return true;
}

void BatchTransfer::AbortAfterConfigurationError(const std::string& error)
{
    window_.HideTransferWindow();
    host_.MenueFrei();
    ReleasePort();
    host_.MessageBox(error, kInterfaceErrorTitle, MsgIcon::Exclamation, MsgButtons::Ok);
}

LinkStatus BatchTransfer::SetLines(const InstrumentFamily& f)
{
    if (!f.Lines) return {};
    LinkStatus status = link_.SetRts(*f.Lines);
    status.Add(link_.SetDtr(*f.Lines));
    return status;
}

bool BatchTransfer::Send(std::string_view command)
{
    if (linkLost_) return false;
    const LinkStatus sent = link_.Write(std::string(command));
    if (sent) return true;
    ReportLinkLost(sent.Reason().empty() ? "The interface COM" + std::to_string(link_.Port()) + " could not send."
                                         : sent.Reason());
    return false;
}

void BatchTransfer::StartReception(const InstrumentFamily& f)
{
    window_.ShowProgress(true);
    window_.ShowPicture(true);
    clock_.DoEvents();
    SetProgress(0, f.ProgressMaximum);
    ClearDataList();
}

void BatchTransfer::SetHelpTopic(int topic)
{
    TransferHelpTopic = topic;
    window_.SetHelpTopic(topic);
}

void BatchTransfer::SetProgress(float value, float maximum)
{
    ProgressValue = value;
    ProgressMaximum = maximum;
    window_.SetProgress(value, maximum);
}

void BatchTransfer::ClearDataList()
{
    ws_.stat1_Delete();
}

bool BatchTransfer::LinkLost()
{
    if (linkLost_) return true;
    if (const LinkStatus line = link_.LineStatus(); !line) {
        ReportLinkLost(line.Reason());
        return true;
    }
    if (!inputFull_ && link_.InputFull() && link_.IsOpen()) {
        // The line works; only what came after the queue was full is gone.
        inputFull_ = true;
        host_.MessageBox(link_.InputFullReason() + " The transfer goes on with what arrived up to then.", "",
                         MsgIcon::Exclamation, MsgButtons::Ok);
    }
    return false;
}

void BatchTransfer::ReportLinkLost(const std::string& error)
{
    linkLost_ = true;
    host_.MessageBox(error, kInterfaceErrorTitle, MsgIcon::Exclamation, MsgButtons::Ok);
}

bool BatchTransfer::SilenceExceeded(std::int64_t silentMs)
{
    if (SilenceLimitSeconds <= 0 || static_cast<double>(silentMs) < SilenceLimitSeconds * 1000) return false;
    silenceTimedOut_ = true;
    // Whole minutes as minutes, anything else as seconds: the span the user set, exactly.
    const long seconds = std::max(1L, std::lround(SilenceLimitSeconds));
    const long minutes = seconds / 60;
    const auto count = [](long n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    const std::string span = seconds % 60 == 0 ? count(minutes, "minute") : count(seconds, "second");
    host_.MessageBox("No data arrived from the instrument for " + span +
                         ". The transfer has been ended.",
                     "", MsgIcon::Exclamation, MsgButtons::Ok);
    return true;
}

void BatchTransfer::ReportPrintoutTooLong()
{
    host_.MessageBox("The instrument sent more than " + SizeText(MaxPrintoutBytes) +
                         " without the closing \"End\". The transfer has been ended; what "
                         "arrived up to then is evaluated.",
                     "", MsgIcon::Exclamation, MsgButtons::Ok);
}

// ------------------------------------------------------------------ menu handlers

bool BatchTransfer::Run(std::string_view menuItem)
{
    const InstrumentFamily* f = FindInstrumentFamily(menuItem);
    return f && Run(*f);
}

void BatchTransfer::mnuKora1_Click() { Run("mnuKora1"); }
void BatchTransfer::mnuKora2Vantage_Click() { Run("mnuKora2Vantage"); }
void BatchTransfer::mnuKora3_Cable_Click() { Run("mnuKora3_Cable"); }
void BatchTransfer::mnuKora3_Radio_Click() { Run("mnuKora3_Radio"); }
void BatchTransfer::mnuKora2FN_Click() { Run("mnuKora2FN"); }
void BatchTransfer::mnuKora2QX_Click() { Run("mnuKora2QX"); }
void BatchTransfer::mnuKora4QX_Click() { Run("mnuKora4QX"); }
void BatchTransfer::mnuFluxio1_Click() { Run("mnuFluxio1"); }
void BatchTransfer::mnuFluxio2_Click() { Run("mnuFluxio2"); }
void BatchTransfer::mnuFluxio3_Click() { Run("mnuFluxio3"); }
void BatchTransfer::Request_Printout()
{
    // Runs with Kora1Flag as it stands; the two request entries set it first.
    Run(session_.OnlineFlags().Kora1Flag == 255 ? "mnuKora1" : "mnuKora2Vantage");
}

}  // namespace kalmio
