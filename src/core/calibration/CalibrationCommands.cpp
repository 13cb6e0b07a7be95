/*
 * Runs the instrument's two calibration commands: saving its calibration to a .cal file, and
 * loading a .cal file into it. Both start from a menu entry that locks the menus. Check_Instrument
 * sends ")" and counts waiting bytes, then "*" is sent and the dialog is shown. A save waits for
 * the dialog's answer and runs SaveFile1: read over BinaryProtocol, build the file bytes, ask for
 * a path, write. A load runs OpenFile1: read the current calibration, apply the chosen file onto a
 * copy, keep a backup, write, read back and compare. Each command resets the outcome_ and last*
 * fields it reports, and every failure goes through Fail so LastOutcome and LastError match the
 * message shown.
 */
#include "core/calibration/CalibrationCommands.h"
#include "core/calibration/CalFileText.h"

#include <ctime>
#include <system_error>
#include <vector>

#include "core/files/FileWriter.h"
#include "core/serial/SerialLink.h"

namespace kalmio {

namespace {

// Tip lines the dialog shows at each phase of the commands, and titles of their message boxes.
constexpr const char* kTipEnterData = "Please enter calibration data. Then click OK !";
constexpr const char* kTipRunning = "Transfer is running! - Please wait";
constexpr const char* kTipSelectFile = "Please wait, then select probe file to be transferred !";
constexpr const char* kTipDone = "Data has been successfully transferred !";
constexpr const char* kInterfaceTitle = "INTERFACE ERROR";
constexpr const char* kSaveTitle = "SAVE";
constexpr const char* kOpenTitle = "OPEN";
// A .cal file has twelve short lines; anything much larger is not one.
constexpr std::size_t kMaxCalFileBytes = std::size_t{1} << 20;

// Local time as year-month-day-hourminutesecond for backup names; two backups within one second
// get the same stamp, which WriteBackup resolves with a counter suffix.
std::string BackupStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#if defined(_WIN32)
    // The Windows form takes the result first and the time second; the POSIX form below takes them
    // the other way round.
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    // The stamp is 17 characters, so 32 bytes leave room for the terminator.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M%S", &tm);
    return buf;
}

// A field as it travels: bytes as their low 8 bits, texts fitted to their width.
std::string WireValue(const CalibrationRecord& r, std::size_t n)
{
    // Text fields are quoted after being cut or blank-padded to their width, so a text compares as
    // it travels. Byte fields keep their low 8 bits, so a stored 300 compares as 44.
    switch (kCalibrationFieldKinds[n]) {
    case FieldKind::Text6:
    case FieldKind::Text4: return "\"" + FitText(r.Text[n], TextWidth(kCalibrationFieldKinds[n])) + "\"";
    case FieldKind::Byte: return std::to_string(r.Value[n] & 0xFF);
    case FieldKind::Integer:
    case FieldKind::Long: break;
    }
    // Reached for Integer and Long fields, which compare as their full decimal value.
    return std::to_string(r.Value[n]);
}

}  // namespace

// Slot 0 is compared field by field through WireValue, then slot 1 only when the sent slot 1 is in
// use. The first slot that has any difference gives the message; slot 1 is reported only when slot
// 0 matches. The message quotes the held and the written value of the first differing field. When
// several fields differ, it adds their indices: for differences at 3, 7, 9, 10, 12, 15 and 20 the
// list reads "3, 7, 9, 10, 12 and 2 more".
std::string ReadBackDifference(const CalibrationSlots& sent, const CalibrationSlots& back)
{
    constexpr std::size_t kNamed = 5;  // further differing fields are only counted
    for (int s = 0; s < 2; ++s) {
        // The sent slots decide whether slot 1 counts, not what was read back.
        if (s == 1 && !sent.Slot[1].InUse()) break;
        std::vector<std::size_t> differ;
        for (std::size_t n = 0; n < kCalibrationFields; ++n)
            if (WireValue(sent.Slot[s], n) != WireValue(back.Slot[s], n)) differ.push_back(n);
        if (differ.empty()) continue;
        const std::size_t f = differ.front();
        std::string text = "The KORA-2 QX holds " + WireValue(back.Slot[s], f) + " in field " + std::to_string(f) +
                           " of slot " + std::to_string(s) + ", but " + WireValue(sent.Slot[s], f) +
                           " was written.";
        // The first field, already named in the sentence, heads the list again.
        if (differ.size() > 1) {
            text += " Fields differing in that slot: ";
            for (std::size_t i = 0; i < differ.size() && i < kNamed; ++i)
                text += (i ? ", " : "") + std::to_string(differ[i]);
            if (differ.size() > kNamed) text += " and " + std::to_string(differ.size() - kNamed) + " more";
            text += ".";
        }
        return text;
    }
    return {};
}

// Only references are kept, so the session and dialog must outlive this object.
CalibrationCommands::CalibrationCommands(CalibrationSession& session, CalibrationDialog& dialog,
                                         std::filesystem::path backupFolder)
    : session_(session), dialog_(dialog), backupFolder_(std::move(backupFolder))
{
}

CalibrationCommands::~CalibrationCommands() = default;

// The cal subfolder of the program folder. It is created when missing; a creation error is ignored
// and the path is returned anyway.
std::string CalibrationCommands::CalFolder() const
{
    const std::filesystem::path folder = session_.ProgramFolder() / "cal";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // the dialog then starts there
    return folder.string();
}

// Outcome and message are stored before the box is shown, so LastOutcome and LastError already
// describe the failure while it is up.
void CalibrationCommands::Fail(CalibrationOutcome outcome, const std::string& message,
                               const std::string& title)
{
    outcome_ = outcome;
    lastError_ = message;
    session_.UI().MessageBox(message, title, MsgIcon::Exclamation, MsgButtons::Ok);
}

void CalibrationCommands::ReportNotPresent()
{
    outcome_ = CalibrationOutcome::NotPresent;
    lastError_ = kNoInstrumentText;
    // The port is closed (and its lock released) before the message, which may stay up
    // for long: meanwhile another program may use the port.
    if (session_.Link().IsOpen()) session_.Link().Close();
    session_.UI().MessageBox(kNoInstrumentText, kInstrumentErrorTitle, MsgIcon::Exclamation, MsgButtons::Ok);
    // A one-second wait on the session clock follows the message. Only then are the menus freed,
    // so callers of Check_Instrument return without freeing them.
    Delay(session_.Clock(), 1000);
    session_.UI().MenueFrei();
}

// Returns false after the user has been told in both failure cases. When the port cannot be
// opened, the menus are freed here. When no answer comes, ReportNotPresent frees them.
bool CalibrationCommands::Check_Instrument()
{
    SerialLink& link = session_.Link();
    session_.PrepareLink();
    BinaryProtocol protocol(link, session_.Clock());
    if (!protocol.Open_BinaryLink()) {
        Fail(CalibrationOutcome::PortError, protocol.Error(), kInterfaceTitle);
        session_.UI().MenueFrei();
        return false;
    }
    protocol.Send_Command(')');
    Delay(session_.Clock(), 500);
    session_.Clock().DoEvents();
    // The link is switched to text reception with nulls discarded, so the answer is read as text.
    link.SetReceiveMode(ReceiveMode::Text);
    link.SetDiscardNulls(true);
    link.SetSendThreshold(25);
    link.SetReceiveThreshold(1);
    link.SetStopAtEof(false);
    if (!link.IsOpen()) (void)link.Open();  // a port that does not open has no answer waiting
    // Any byte at all is an answer, a 0 included.
    const int waiting = link.IsOpen() ? link.InputCount() : 0;
    std::string answer;
    // The waiting bytes are taken off the link; their content is not examined.
    if (waiting > 0) (void)link.ReadAtMost(static_cast<std::size_t>(waiting), answer);
    if (waiting == 0) ReportNotPresent();
    return waiting > 0;
}

// On a failed check Check_Instrument has already freed the menus. Otherwise both dialog answers
// free them, through OKButton1_Click or CancelButton_Click.
void CalibrationCommands::mnuCalMem_Click()
{
    outcome_ = CalibrationOutcome::None;
    lastError_.clear();
    session_.UI().MenueGesperrt();
    if (!Check_Instrument()) return;
    BinaryProtocol protocol(session_.Link(), session_.Clock());
    protocol.Send_Command('*');
    Delay(session_.Clock(), 500);
    // The port is closed while the dialog waits for the user; SaveFile1 opens it again.
    session_.Link().Close();
    dialog_.ShowForSave();
    dialog_.SetHeading(kCalibrationHeading);
    dialog_.SetTip(kTipEnterData);
    dialog_.SetCalText2({});
    dialog_.SetCalText3({});
    dialog_.SetCalText4(session_.UI().Today());
    session_.Clock().DoEvents();
    // The menus stay locked until the dialog is answered.
    if (dialog_.WaitForSaveAnswer(session_.Clock().Stop()) == SaveAnswer::Save) OKButton1_Click();
    else CancelButton_Click();
}

// The menus are freed and the dialog unloaded whatever SaveFile1's outcome; its failures were
// already reported through Fail.
void CalibrationCommands::OKButton1_Click()
{
    SaveFile1();
    session_.UI().MenueFrei();
    dialog_.Unload();
    session_.UI().FocusMainWindow();
}

// The dialog is only hidden, so its texts are kept.
void CalibrationCommands::CancelButton_Click()
{
    outcome_ = CalibrationOutcome::Cancelled;
    dialog_.Hide();
    session_.UI().MenueFrei();
    session_.UI().FocusMainWindow();
}

// lastFile_ is not cleared here because OpenFile1 clears it, together with the others, before it
// starts.
void CalibrationCommands::mnuCalTrans_Click()
{
    outcome_ = CalibrationOutcome::None;
    lastError_.clear();
    lastBackup_.clear();
    lastClamped_.clear();
    session_.UI().MenueGesperrt();
    if (!Check_Instrument()) {
        dialog_.Hide();
        return;  // reported, menus free
    }
    BinaryProtocol protocol(session_.Link(), session_.Clock());
    protocol.Send_Command('*');
    Delay(session_.Clock(), 500);
    dialog_.ShowForLoad();
    dialog_.SetHeading(kCalibrationHeading);
    dialog_.SetCalText2({});
    dialog_.SetCalText3({});
    // Unlike the save, the date starts empty: OpenFile1 fills all three header fields from the
    // file.
    dialog_.SetCalText4({});
    OpenFile1();
    session_.Clock().DoEvents();
    session_.UI().MenueFrei();
}

void CalibrationCommands::OKButton2_Click()
{
    session_.UI().MenueFrei();
    dialog_.Unload();
    session_.UI().FocusMainWindow();
}

// Ends a protocol session: the closing exchange, half a second, text reception, then the port
// closed. SaveFile1 calls it on every exit after the link has opened; OpenFile1 calls it through
// its end lambda.
void CalibrationCommands::ClosingSteps(BinaryProtocol& protocol, bool afterLoad)
{
    SerialLink& link = session_.Link();
    // After a load, the closing is also sent in text reception; after a save, it is sent in
    // whatever mode the protocol left.
    if (afterLoad) link.SetReceiveMode(ReceiveMode::Text);
    protocol.Send_Closing();
    Delay(session_.Clock(), 500);
    link.SetReceiveMode(ReceiveMode::Text);
    if (link.IsOpen()) link.Close();
}

void CalibrationCommands::SaveFile1()
{
    outcome_ = CalibrationOutcome::None;
    lastError_.clear();
    lastFile_.clear();
    WaitClock& clock = session_.Clock();
    session_.PrepareLink();
    BinaryProtocol protocol(session_.Link(), clock);
    protocol.ExchangeLimitMs = ExchangeLimitMs;
    protocol.ReadyLimitMs = ReadyLimitMs;
    protocol.Stoppable = true;  // nothing is written into the instrument by a save
    protocol.SetActivity("the reading of the calibration");
    if (!protocol.Open_BinaryLink()) {
        Fail(CalibrationOutcome::PortError, protocol.Error(), kInterfaceTitle);
        return;
    }
    dialog_.SetTip({});
    dialog_.SetTip(kTipRunning);
    clock.DoEvents();

    protocol.Send_Command('-');
    // The delays are skipped once the protocol has failed, so a failure reaches the check below
    // without waiting.
    if (!protocol.Failed()) Delay(clock, 1000);
    protocol.Wait_Ready();
    if (!protocol.Failed()) Delay(clock, 500);
    protocol.Read_Calibration(session_.CalibrationMemory());
    if (protocol.Failed()) {
        ClosingSteps(protocol, false);
        dialog_.SetTip({});
        // A stop request ends a save as Stopped; this is possible because Stoppable is set above.
        // Every other protocol failure is InstrumentFailed.
        Fail(protocol.Status() == ProtocolStatus::Stopped ? CalibrationOutcome::Stopped
                                                           : CalibrationOutcome::InstrumentFailed,
             protocol.Error() + " No file has been written.", kInstrumentErrorTitle);
        return;
    }
    // The bytes are built before the path is asked for, from the header fields as the user left
    // them in the dialog.
    const std::string content = CalFileBytes({dialog_.CalText2(), dialog_.CalText3(), dialog_.CalText4()},
                                             session_.CalibrationMemory());

    const std::optional<std::string> chosen =
        session_.UI().SaveFileDialog({kCalibrationFilter, CalFolder(), ProposedFileName});
    // A closed dialog and an empty path both count as a cancel. The proposed name then returns to
    // its default.
    if (!chosen || chosen->empty()) {
        ProposedFileName = "MasterTest1.cal";
        ClosingSteps(protocol, false);
        outcome_ = CalibrationOutcome::Cancelled;
        return;
    }
    // Only the file name is kept; the next dialog starts in CalFolder again.
    ProposedFileName = std::filesystem::path(*chosen).filename().string();
    const FileResult written = WriteFileReplacing(*chosen, content);
    // The link is closed before the write result is checked, so it closes whether or not the write
    // worked.
    ClosingSteps(protocol, false);
    if (!written.ok) {
        Fail(CalibrationOutcome::FileError, written.error, kSaveTitle);
        return;
    }
    lastFile_ = *chosen;
    outcome_ = CalibrationOutcome::Done;
}

// Writes slots to backup-<stamp>.cal in the backup folder. When that name exists it tries -2, -3
// and so on, e.g. backup-<stamp>-2.cal. A folder that cannot be created shows up as a failed write
// here. lastBackup_ is set only when the write worked.
bool CalibrationCommands::WriteBackup(const CalibrationSlots& slots, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(backupFolder_, ec);
    const std::string stamp = BackupStamp();
    std::filesystem::path path = backupFolder_ / ("backup-" + stamp + ".cal");
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = backupFolder_ / ("backup-" + stamp + "-" + std::to_string(n) + ".cal");
    const CalibrationHeader header{"Backup", "", session_.UI().Today()};
    const FileResult r = WriteFileReplacing(path, CalFileBytes(header, slots));
    if (!r.ok) {
        error = r.error;
        return false;
    }
    lastBackup_ = path;
    return true;
}

void CalibrationCommands::OpenFile1()
{
    outcome_ = CalibrationOutcome::None;
    lastError_.clear();
    lastFile_.clear();
    lastBackup_.clear();
    lastClamped_.clear();
    WaitClock& clock = session_.Clock();
    session_.PrepareLink();
    BinaryProtocol protocol(session_.Link(), clock);
    protocol.ExchangeLimitMs = ExchangeLimitMs;
    protocol.ReadyLimitMs = ReadyLimitMs;
    protocol.Stoppable = false;  // a load runs to its end once the instrument is touched
    protocol.SetActivity("the reading of the calibration");
    if (!protocol.Open_BinaryLink()) {
        Fail(CalibrationOutcome::PortError, protocol.Error(), kInterfaceTitle);
        return;
    }
    dialog_.SetTip({});
    dialog_.SetTip(kTipSelectFile);
    clock.DoEvents();

    // Ends the command: the closing steps, then the message (nothing more is sent).
    auto end = [&](CalibrationOutcome outcome, const std::string& message, const std::string& title) {
        ClosingSteps(protocol, true);
        dialog_.SetTip({});
        // The outcome stays readable: the success line and the backup that undoes the load.
        std::string tip = outcome == CalibrationOutcome::Done ? kTipDone : "";
        if (!lastBackup_.empty())
            tip += (tip.empty() ? "" : "\n") + std::string("Backup of the former calibration: ") + lastBackup_.string();
        if (!tip.empty()) dialog_.SetTip(tip);
        if (outcome == CalibrationOutcome::Cancelled) outcome_ = outcome;
        else if (outcome != CalibrationOutcome::Done) Fail(outcome, message, title);
        else outcome_ = outcome;
    };

    // The current calibration is read before a file is chosen. The file replaces only its own
    // fields of this copy, and the backup below keeps it unchanged.
    protocol.Read_Calibration(session_.CalibrationMemory());
    if (!protocol.Failed()) Delay(clock, 500);
    if (protocol.Failed())
        return end(CalibrationOutcome::InstrumentFailed,
                   protocol.Error() + " Nothing has been written into the KORA-2 QX.", kInstrumentErrorTitle);

    const std::optional<std::string> chosen =
        session_.UI().OpenFileDialog({kCalibrationFilter, CalFolder(), {}});
    // A cancel still runs the closing steps through end, with no message.
    if (!chosen || chosen->empty()) return end(CalibrationOutcome::Cancelled, {}, {});
    dialog_.SetTip({});
    dialog_.SetTip(kTipRunning);
    clock.DoEvents();

    const std::string nothing = " Nothing has been written into the KORA-2 QX.";
    std::string bytes;
    const FileResult read = ReadFileLimited(*chosen, bytes, kMaxCalFileBytes, false, true);
    if (!read.ok) return end(CalibrationOutcome::FileError, read.error + nothing, kOpenTitle);
    CalibrationHeader header{dialog_.CalText2(), dialog_.CalText3(), dialog_.CalText4()};
    // A copy is loaded, so session memory keeps the calibration as read until the write has
    // worked.
    CalibrationSlots load = session_.CalibrationMemory();
    const CalFileApplyResult applied = ApplyCalFile(SplitCalFile(bytes), header, load);
    if (!applied.ok)
        return end(CalibrationOutcome::FileError,
                   "The calibration file " + *chosen + " cannot be loaded: " + applied.error + "." + nothing,
                   kOpenTitle);
    lastFile_ = *chosen;
    dialog_.SetCalText2(header.Master);
    dialog_.SetCalText3(header.Number);
    dialog_.SetCalText4(header.Date);

    // The backup comes after the file is validated and before anything is written; when it fails,
    // the load stops with nothing written.
    std::string backupError;
    if (!WriteBackup(session_.CalibrationMemory(), backupError))
        return end(CalibrationOutcome::FileError,
                   "The backup of the KORA-2 QX's calibration could not be kept: " + backupError + nothing,
                   kSaveTitle);
    // Every failure after this point adds this hint, except a refused write.
    const std::string restore =
        " The former calibration is kept in " + lastBackup_.string() + "; load that file to restore it.";

    protocol.SetActivity("the writing of the calibration");
    CalibrationSlots sent;
    if (!protocol.Write_Calibration(load, &sent)) {
        const bool refused = protocol.Status() == ProtocolStatus::Refused;
        return end(CalibrationOutcome::InstrumentFailed, protocol.Error() + (refused ? "" : restore),
                   kInstrumentErrorTitle);
    }
    // Session memory takes the loaded values only after the write succeeded, and then the
    // read-back values.
    session_.CalibrationMemory() = load;

    // The instrument is read back: what it holds now must be what went on the wire.
    protocol.SetActivity("the reading back of the calibration");
    CalibrationSlots back = session_.CalibrationMemory();
    if (!protocol.Read_Calibration(back))
        return end(CalibrationOutcome::InstrumentFailed, protocol.Error() + restore, kInstrumentErrorTitle);
    session_.CalibrationMemory() = back;
    // The read-back is compared with the values as sent, after clamping, so clamped values are not
    // reported as differences.
    if (const std::string differs = ReadBackDifference(sent, back); !differs.empty())
        return end(CalibrationOutcome::InstrumentFailed, differs + restore, kInstrumentErrorTitle);

    // Values beyond the instrument's range went on the wire clamped to it: the load has
    // worked, and says which lines of the file were not written as they stand.
    lastClamped_ = ClampedFileFields(load, sent);

    dialog_.SetTip({});
    dialog_.SetTip(kTipDone);
    clock.DoEvents();
    // The success tip stays up for 1.5 s before end closes the link and rewrites the tip with the
    // backup path.
    Delay(clock, 1500);
    end(CalibrationOutcome::Done, {}, {});
    // The clamp notice comes after end, so the port is closed and the outcome is already Done.
    if (!lastClamped_.empty())
        session_.UI().MessageBox("The calibration has been transferred; values outside the KORA-2 QX's range 0 ... "
                                 "65535 were clamped to it: " +
                                     lastClamped_ + ".",
                                 kOpenTitle, MsgIcon::Exclamation, MsgButtons::Ok);
}

}  // namespace kalmio
