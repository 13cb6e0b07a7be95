// The menu "&Calibration Data-Transfer": "&1 Save calibration data from KORA-2 QX"
// (mnuCalMem) and "&2 Load calibration data into KORA-2 QX" (mnuCalTrans), run by the
// session's calibration commands with frmKoraCal1 as their view.
//
// The menus stay locked while the save dialog waits for its input. While the instrument is
// read for a save, Escape (or closing the dialog or the main window) stops the reading as
// it stops a transfer; a load runs to its end once started, so its dialog cannot be closed
// until it has.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

class QAction;
class QWidget;
class QtWaitClock;
class frmKoraCal1;

namespace kalmio {
class CalibrationCommands;
class Session;
}  // namespace kalmio

namespace kalmio::gui {

class CalibrationMenu : public QObject {
    Q_OBJECT
public:
    // The dialog belongs to `mainWindow`; backups go to `backupFolder`.
    CalibrationMenu(Session& session, QtWaitClock& clock, QWidget& mainWindow, std::filesystem::path backupFolder);
    ~CalibrationMenu() override;

    // Gives mnuCalMem and mnuCalTrans, found by `action`, their handlers through
    // `registerCommand`. Returns the number connected.
    int Connect(const std::function<QAction*(const QString&)>& action,
                const std::function<void(QAction*, std::function<void()>)>& registerCommand);

    // The menu commands (run inside the command guard, as the menu runs them).
    void mnuCalMem_Click();
    void mnuCalTrans_Click();

    frmKoraCal1& Dialog() { return *dialog_; }
    CalibrationCommands& Commands() { return *commands_; }
    // A save is reading the instrument or a load is running.
    bool Transferring() const { return transferring_ != Transfer::None; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Transfer { None, Save, Load };
    void OKButton1();
    void OKButton2();
    void CancelButton();
    void FrameClosed();

    Session& session_;
    QtWaitClock& clock_;
    QWidget& main_;
    frmKoraCal1* dialog_ = nullptr;
    std::unique_ptr<CalibrationCommands> commands_;
    Transfer transferring_ = Transfer::None;
};

// Makes the calibration menu for the main window `mainWindow` (which owns it) and connects
// its two entries; backups go to the program folder's cal/.
CalibrationMenu* ConnectCalibrationCommands(Session& session, QtWaitClock& clock, QWidget& mainWindow,
                                            const std::function<QAction*(const QString&)>& action,
                                            const std::function<void(QAction*, std::function<void()>)>& registerCommand);

}  // namespace kalmio::gui
