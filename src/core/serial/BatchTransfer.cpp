#include "core/serial/BatchTransfer.h"

#include <chrono>
#include <cmath>

namespace kalmio {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

BatchTransfer::BatchTransfer(SerialLink& link, Host& host, TransferHost& window,
                             EvaluationTarget& target)
    : link_(link), host_(host), window_(window), target_(target)
{
}

void BatchTransfer::Prepare_TextPort()
{
    link_.SetReceiveMode(ReceiveMode::Text);
    link_.SetDiscardNulls(true);
    link_.SetSendThreshold(25);
    link_.SetReceiveThreshold(1);
    link_.SetStopAtEof(false);
    target_.Set().CurrentLine.clear();
}

void BatchTransfer::ReleasePort()
{
    link_.SetRts(false);
    link_.SetDtr(false);
    link_.Close();
    window_.SetInstruction({});
    SetHelpTopic(1);
    window_.ShowProgress(false);
    window_.ShowPicture(false);
}

void BatchTransfer::Finish_Transfer()
{
    host_.MenueFrei();
    ReleasePort();
    host_.FocusMainWindow();
    host_.DoEvents();
    target_.Auswerten();
    target_.Set().Unit.clear();
    target_.Set().Modified = true;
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
    target_.Set().Lines.clear();
    host_.LinesChanged();
}

bool BatchTransfer::LinkLost()
{
    const std::string error = link_.TakeLinkError();
    if (error.empty()) return false;
    host_.MessageBox(error, kInterfaceErrorTitle, MsgIcon::Exclamation, MsgButtons::Ok);
    return true;
}

bool BatchTransfer::SilenceExceeded(double silentSeconds)
{
    if (SilenceLimitSeconds <= 0 || silentSeconds < SilenceLimitSeconds) return false;
    silenceTimedOut_ = true;
    const long minutes = std::lround(SilenceLimitSeconds / 60);
    const std::string span = minutes >= 1 ? std::to_string(minutes) + " minutes"
                                          : std::to_string(std::lround(SilenceLimitSeconds)) +
                                                " seconds";
    host_.MessageBox("No data arrived from the instrument for " + span +
                         ". The transfer has been ended.",
                     "", MsgIcon::Exclamation, MsgButtons::Ok);
    return true;
}

void BatchTransfer::Receive_Printout(int pauseMs)
{
    window_.ShowProgress(true);
    std::string& buffer = target_.Set().TransferBuffer;
    bool wholeBufferTested = false;
    auto lastData = Clock::now();
    silenceTimedOut_ = false;

    for (;;) {
        if (window_.EscapePressed()) break;
        host_.DoEvents();
        if (link_.LastEvent() != kEventReceive) {
            if (LinkLost() || SilenceExceeded(SecondsSince(lastData))) break;
            window_.WaitForInputOrEvent(link_, PollWaitMs);
            continue;
        }
        const std::string read = link_.Read();
        // A read is accepted or dropped as a whole by its first character: codes of 127
        // and above (line noise, 8-bit characters such as the byte of "µ") are dropped.
        const bool accept = read.empty() || static_cast<unsigned char>(read[0]) < 127;
        const std::size_t before = buffer.size();
        if (accept) buffer += read;
        // "End" can only be completed by the appended text and the two characters before
        // it; the whole buffer is looked at once, after the first append of the call.
        const std::size_t from = !wholeBufferTested ? 0 : (before >= 2 ? before - 2 : 0);
        wholeBufferTested = true;
        if (buffer.find("End", from) != std::string::npos) break;
        float value = ProgressValue;
        if (accept && read.find('\r') != std::string::npos) value += 1;
        if (value > ProgressMaximum - 1) value = 0;
        if (value != ProgressValue) SetProgress(value, ProgressMaximum);
        if (read.empty()) {
            if (LinkLost() || SilenceExceeded(SecondsSince(lastData))) break;
            window_.WaitForInputOrEvent(link_, PollWaitMs);
        } else {
            lastData = Clock::now();
        }
    }
    Delay(host_, pauseMs);
}

bool BatchTransfer::CommonStart(const InstrumentFamily& f)
{
    MeasurementSet& set = target_.Set();
    const bool previousMillimetreMode = set.MillimetreMode;
    set.MillimetreMode = f.MillimetreMode;
    Prepare_TextPort();
    if (!link_.IsOpen()) {
        std::string error;
        if (!link_.Open(&error)) {
            // Nothing has been discarded yet: the open readings stay as they were.
            set.MillimetreMode = previousMillimetreMode;
            link_.Close();
            window_.HideTransferWindow();
            host_.MenueFrei();
            host_.MessageBox(error, kInterfaceErrorTitle, MsgIcon::Exclamation, MsgButtons::Ok);
            return false;
        }
    }
    // Try the instrument's frame before anything is discarded: a real port that refuses
    // it is reported while the open readings are still there.
    link_.SetSettings(std::string(f.Settings));
    if (std::string error = link_.TakeConfigurationError(); !error.empty()) {
        set.MillimetreMode = previousMillimetreMode;
        link_.Close();
        window_.HideTransferWindow();
        host_.MenueFrei();
        host_.MessageBox(error, kInterfaceErrorTitle, MsgIcon::Exclamation, MsgButtons::Ok);
        return false;
    }
    host_.Close_Form();
    host_.MenueGesperrt();
    target_.Reset_Statistic();
    // A batch transfer starts from an empty text, whatever an online run left in it.
    set.TransferBuffer.clear();
    link_.SetReceiveThreshold(25);
    return true;
}

void BatchTransfer::AbortAfterConfigurationError(const std::string& error)
{
    window_.HideTransferWindow();
    host_.MenueFrei();
    ReleasePort();
    host_.MessageBox(error, kInterfaceErrorTitle, MsgIcon::Exclamation, MsgButtons::Ok);
}

void BatchTransfer::CommonEnd()
{
    window_.HideTransferWindow();
    host_.MenueFrei();
    Finish_Transfer();
}

bool BatchTransfer::ConfigurePort(const InstrumentFamily& f)
{
    link_.SetSettings(std::string(f.Settings));
    SetLines(f);
    if (std::string error = link_.TakeConfigurationError(); !error.empty()) {
        AbortAfterConfigurationError(error);
        return false;
    }
    return true;
}

void BatchTransfer::StartReception(const InstrumentFamily& f)
{
    window_.ShowProgress(true);
    window_.ShowPicture(true);
    host_.DoEvents();
    SetProgress(0, f.ProgressMaximum);
    ClearDataList();
}

void BatchTransfer::SetLines(const InstrumentFamily& f)
{
    if (!f.Lines) return;
    link_.SetRts(*f.Lines);
    link_.SetDtr(*f.Lines);
}

bool BatchTransfer::Wait_For_Start()
{
    std::string start;
    for (int pass = 1;; ++pass) {
        if (start.find(kStartMessage) != std::string::npos) return true;
        start += link_.Read();
        Delay(host_, 10);
        if (pass == 1101) return false;
        host_.DoEvents();
    }
}

void BatchTransfer::RunRequest(const InstrumentFamily& f, bool handshake, bool kora1Texts)
{
    link_.SetDiscardNulls(true);
    if (!ConfigurePort(f)) return;
    window_.SetInstruction(std::string(f.Instruction));
    SetHelpTopic(f.HelpTopic);
    window_.SetInstructionVisible(true);
    window_.ShowTransferWindow();
    link_.SetReceiveMode(ReceiveMode::Text);
    link_.ClearOutput();
    link_.ClearInput();
    if (!handshake || Wait_For_Start()) {
        window_.SetInstruction({});
        window_.SetInstruction(std::string(kora1Texts ? kTextKora1After : kTextHandshakeAfter));
        StartReception(f);
        link_.ClearInput();
        link_.ClearOutput();
        link_.Write(std::string(kRequestCommand));
        Receive_Printout(f.PauseMs);
    }
    CommonEnd();
}

void BatchTransfer::RunKey(const InstrumentFamily& f)
{
    if (!ConfigurePort(f)) return;
    if (f.ClearInputAfterSettings) link_.ClearInput();
    Delay(host_, f.SettleDelayMs);
    if (!f.StartCommandT4) link_.SetReceiveMode(ReceiveMode::Text);
    if (f.HelpTopicIfIdle) window_.SetInstruction({});
    window_.SetInstruction(std::string(f.Instruction));
    if (!f.HelpTopicIfIdle || TransferHelpTopic == 1) SetHelpTopic(f.HelpTopic);
    window_.SetInstructionVisible(true);
    if (f.StartCommandT4) {
        window_.ShowTransferWindow();
        host_.DoEvents();
        Delay(host_, 3000);
        link_.Write(std::string(kStartCommandT4));
        link_.ClearOutput();
        link_.SetReceiveMode(ReceiveMode::Text);
        window_.ShowProgress(true);
        window_.ShowPicture(true);
    } else {
        window_.ShowProgress(true);
        window_.ShowPicture(true);
        window_.ShowTransferWindow();
    }
    if (f.ClearInputBeforeReceive) link_.ClearInput();
    host_.DoEvents();
    SetProgress(0, f.ProgressMaximum);
    ClearDataList();
    Receive_Printout(0);
    window_.HideTransferWindow();
    if (f.ClearInputAtEnd) link_.ClearInput();
    link_.ClearOutput();
    if (f.ClosingCommand) {
        link_.Write(std::string(kClosingCommand));
        link_.ClearOutput();
    }
    host_.MenueFrei();
    Finish_Transfer();
}

void BatchTransfer::RunPolled(const InstrumentFamily& f)
{
    if (!ConfigurePort(f)) return;
    window_.SetInstruction(std::string(f.Instruction));
    SetHelpTopic(f.HelpTopic);
    window_.SetInstructionVisible(true);
    window_.ShowTransferWindow();
    host_.DoEvents();
    link_.SetReceiveMode(ReceiveMode::Text);
    link_.ClearOutput();
    silenceTimedOut_ = false;
    const auto started = Clock::now();
    for (;;) {
        if (!link_.Read().empty()) {
            // The instrument has answered: the answer and whatever came with it are dropped.
            link_.ClearOutput();
            link_.ClearInput();
            StartReception(f);
            Receive_Printout(0);
            break;
        }
        if (window_.EscapePressed()) break;
        if (LinkLost() || SilenceExceeded(SecondsSince(started))) break;
        link_.Write(std::string(kPollCommand));
        link_.ClearOutput();
        host_.DoEvents();
        Delay(host_, 500);
    }
    window_.HideTransferWindow();
    link_.ClearInput();
    link_.ClearOutput();
    CommonEnd();
}

bool BatchTransfer::Run(const InstrumentFamily& f)
{
    if (!CommonStart(f)) return false;
    switch (f.Kind) {
    case TransferKind::Request: {
        bool handshake = true;
        if (f.Request == RequestVariant::Kora1) Kora1Flag = 255;
        if (f.Request == RequestVariant::Vantage) Kora1Flag = 0;
        if (f.Request != RequestVariant::HandshakeOnly) handshake = Kora1Flag == 0;
        const bool kora1Texts = f.Request != RequestVariant::HandshakeOnly && Kora1Flag == 255;
        RunRequest(f, handshake, kora1Texts);
        break;
    }
    case TransferKind::Key:
        RunKey(f);
        break;
    case TransferKind::Polled:
        RunPolled(f);
        break;
    }
    return true;
}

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
    // Runs with the Kora1Flag as it stands; the two request entries set it first.
    Run(Kora1Flag == 255 ? "mnuKora1" : "mnuKora2Vantage");
}

}  // namespace kalmio

