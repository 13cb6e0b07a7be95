// The menu "&Calibration Data-Transfer": "&1 Save calibration data from KORA-2 QX"
// (mnuCalMem) and "&2 Load calibration data into KORA-2 QX" (mnuCalTrans), each one command
// of the main window run by the session's calibration commands on the command thread, with
// frmKoraCal1 as their view (reached on the window thread).
//
// The save command waits for the dialog's answer with the menus locked: OK, Cancel, Escape
// in the dialog, its close box and the main window's close are answers to it (requests to
// the running command), not commands. While the instrument is read for a save, Escape in
// the dialog, its close box or closing the main window stops the reading; a load runs to its
// end once started, so its dialog cannot be closed until it has.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "gui/app/WindowThreadSeams.h"

class MDIMain;
class QAction;
class frmKoraCal1;

namespace kalmio {
class CalibrationCommands;
class Session;
}  // namespace kalmio

namespace kalmio::gui {

class CalibrationMenu : public QObject {
    Q_OBJECT
public:
    // The dialog belongs to `main`; backups go to `backupFolder`.
    CalibrationMenu(Session& session, MDIMain& main, std::filesystem::path backupFolder);
    ~CalibrationMenu() override;

    // Makes mnuCalMem and mnuCalTrans, found by `action`, commands of the main window: a
    // click starts the command on the command thread and returns at once. Returns the number
    // connected.
    int Connect(const std::function<QAction*(const QString&)>& action);

    frmKoraCal1& Dialog() { return *dialog_; }
    CalibrationCommands& Commands() { return *commands_; }

private:
    // The buttons and the frame of the dialog (window thread).
    void OKButton1();
    void OKButton2();
    void CancelButton();
    void FrameClosed();
    // What the window shows once a load has ended.
    void LoadEnded();

    Session& session_;
    MDIMain& main_;
    frmKoraCal1* dialog_ = nullptr;
    std::unique_ptr<WindowThreadCalibrationDialog> shownDialog_;   // the dialog as the commands reach it
    std::unique_ptr<CalibrationCommands> commands_;
};

// Makes the calibration menu for the main window `main` (which owns it) and connects its two
// entries; backups go to the program folder's cal/.
CalibrationMenu* ConnectCalibrationCommands(Session& session, MDIMain& main,
                                            const std::function<QAction*(const QString&)>& action);

}  // namespace kalmio::gui
