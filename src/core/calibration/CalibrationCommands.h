// The two calibration commands of the KORA-2 QX ("&1 Save calibration data from KORA-2 QX",
// "&2 Load calibration data into KORA-2 QX") with their dialog frmKoraCal1, as core
// operations over the session: its serial link, clock and host.
//
// How a program drives it:
//  - Each menu command is one entry that runs it whole: start mnuCalMem_Click /
//    mnuCalTrans_Click as a command (no other command starts while it runs). The window
//    program runs them on its command thread; the command-line tool on its main thread.
//  - The dialog is modeless and a view only: implement CalibrationDialog over it. Its text
//    fields are read and set through CalText2..4; it keeps no state of its own.
//  - Save: mnuCalMem_Click locks the menus, checks the instrument, shows the dialog for
//    saving (OKButton1 and CancelButton) and waits for its answer
//    (CalibrationDialog::WaitForSaveAnswer): OK reads the instrument, asks for the file and
//    writes it; Cancel (the button, Escape, the frame closed, the main window closed: a
//    stop request) writes nothing. Either way the menus are free and the dialog gone when
//    it returns. The dialog's buttons are answers to the running command, not commands.
//  - Load: mnuCalTrans_Click locks the menus, checks the instrument, shows the dialog for
//    loading (OKButton2 only) and runs the whole load; the menus are free again afterwards
//    and the dialog stays showing the file's header and the outcome in Tip until its OK
//    (OKButton2_Click; the frame closed, Escape) closes it.
//  - Focus: after OK/Cancel the commands call Host::FocusMainWindow().
//  - Messages and file dialogs go through the session's Host; waits through its WaitClock.
//  - Text handed to and from the dialog is Windows-1252.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/base/StopToken.h"
#include "core/calibration/BinaryProtocol.h"
#include "core/calibration/CalibrationRecord.h"
#include "core/calibration/CalibrationSession.h"

namespace kalmio {

// What the user answered the save dialog.
enum class SaveAnswer {
    Save,    // OKButton1: read the instrument and write the file
    Cancel,  // CancelButton, Escape, the frame closed, the main window closed
};

// The view of frmKoraCal1 ("KORA-2 QX Calibration").
class CalibrationDialog {
public:
    virtual ~CalibrationDialog() = default;

    // Shows the dialog modeless: with OKButton1 and CancelButton visible and OKButton2
    // hidden (save), or with OKButton2 only (load).
    virtual void ShowForSave() = 0;
    virtual void ShowForLoad() = 0;
    // Hides the dialog (it keeps its texts).
    virtual void Hide() = 0;
    // Closes the dialog; next time it is shown it starts afresh.
    virtual void Unload() = 0;

    // CalText1, the heading.
    virtual void SetHeading(const std::string& text) = 0;
    // Tip, the hint and progress line. The view shows it at once (the commands let window
    // messages run right after setting it).
    virtual void SetTip(const std::string& text) = 0;
    virtual std::string Tip() const = 0;
    // CalText2 "Cal.- Master:", CalText3 "Master - No.:", CalText4 "Date:".
    virtual std::string CalText2() const = 0;
    virtual std::string CalText3() const = 0;
    virtual std::string CalText4() const = 0;
    virtual void SetCalText2(const std::string& text) = 0;
    virtual void SetCalText3(const std::string& text) = 0;
    virtual void SetCalText4(const std::string& text) = 0;

    // Waits for the answer to the save dialog shown by ShowForSave, the fields as the user
    // left them. A stop request on `stop` (the main window closed, a termination signal)
    // ends the wait as Cancel. The window program blocks the command here until the user
    // answers; the terminal answers at once.
    virtual SaveAnswer WaitForSaveAnswer(StopToken& stop) = 0;
};

// The heading CalText1 shows.
inline constexpr const char* kCalibrationHeading = "        C A L I B R A T I O N  D A T A :";
inline constexpr const char* kCalibrationCaption = "KORA-2 QX Calibration";
inline constexpr const char* kCalibrationFilter = "Calibration Files (*.cal)|*.cal|";
inline constexpr const char* kNoInstrumentText =
    "No KORA-2 QX connected or instrument not switched on !";
inline constexpr const char* kInstrumentErrorTitle = "INSTRUMENT ERROR";

// How the last command ended (the command-line tool turns it into its exit status).
enum class CalibrationOutcome {
    None,          // nothing has run yet, or a command is running
    Done,          // saved, or loaded and verified
    Cancelled,     // the user cancelled (dialog, Cancel button); nothing written
    FileError,     // a file could not be read or written, or its content is not valid
    PortError,     // the port could not be opened
    NotPresent,    // no answer to the instrument check
    InstrumentFailed,  // stopped answering, lost link, a refused value, or the read-back differs
    Stopped,       // a stop request ended a save
};

// After a load the instrument is read back: every field of each slot in use must hold
// what went on the wire (long fields after their clamping). Empty when they all do;
// otherwise a message naming the first differing field and listing the others.
std::string ReadBackDifference(const CalibrationSlots& sent, const CalibrationSlots& back);

class CalibrationCommands {
public:
    // `backupFolder`: where the calibration read before a load is kept (the program
    // folder's cal/). The .cal file dialogs start in the program folder's cal/.
    CalibrationCommands(CalibrationSession& session, CalibrationDialog& dialog,
                        std::filesystem::path backupFolder);
    ~CalibrationCommands();
    CalibrationCommands(const CalibrationCommands&) = delete;
    CalibrationCommands& operator=(const CalibrationCommands&) = delete;

    // The menu commands, each run whole (see above).
    void mnuCalMem_Click();
    void mnuCalTrans_Click();
    // The load dialog's OK after a load (also its frame closed): closes the dialog.
    void OKButton2_Click();

    // Is a KORA-2 QX connected and switched on (it answers ")" within 500 ms)? False also
    // when the port cannot be opened (the user has been told).
    bool Check_Instrument();

    // The transfers behind the buttons: read the instrument and write a .cal file; read the
    // instrument, take a .cal file, keep a backup, write and verify.
    void SaveFile1();
    void OpenFile1();

    // How the last command ended (None while it runs).
    CalibrationOutcome LastOutcome() const { return outcome_; }
    // The message of the last failure (empty after success or a cancel).
    const std::string& LastError() const { return lastError_; }
    // The backup written by the last load (empty when none was written).
    const std::filesystem::path& LastBackup() const { return lastBackup_; }
    // The .cal values the last load wrote clamped to the instrument's range, as
    // ClampedFileFields names them (empty when it wrote every value as the file has it).
    const std::string& LastClamped() const { return lastClamped_; }
    // The .cal file written or read by the last command.
    const std::filesystem::path& LastFile() const { return lastFile_; }

    // The save dialog's proposed file name (the one it last held).
    std::string ProposedFileName;
    // Bounds of the protocol waits (tests shorten nothing: they run on virtual time).
    int ExchangeLimitMs = kExchangeLimitMs;
    int ReadyLimitMs = kReadyLimitMs;

private:
    // The save dialog's answers.
    void OKButton1_Click();
    void CancelButton_Click();
    void ReportNotPresent();
    void Fail(CalibrationOutcome outcome, const std::string& message, const std::string& title);
    void ClosingSteps(BinaryProtocol& protocol, bool afterLoad);
    bool WriteBackup(const CalibrationSlots& slots, std::string& error);
    std::string CalFolder() const;

    CalibrationSession& session_;
    CalibrationDialog& dialog_;
    std::filesystem::path backupFolder_;
    CalibrationOutcome outcome_ = CalibrationOutcome::None;
    std::string lastError_;
    std::filesystem::path lastBackup_;
    std::string lastClamped_;
    std::filesystem::path lastFile_;
};

}  // namespace kalmio
