#include "gui/calibration/CalibrationMenu.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "core/app/Session.h"
#include "core/calibration/CalibrationCommands.h"
#include "gui/app/QtWaitClock.h"
#include "gui/calibration/frmKoraCal1.h"

namespace kalmio::gui {

CalibrationMenu::CalibrationMenu(Session& session, QtWaitClock& clock, QWidget& mainWindow,
                                 std::filesystem::path backupFolder)
    : QObject(&mainWindow), session_(session), clock_(clock), main_(mainWindow)
{
    setObjectName(QStringLiteral("CalibrationMenu"));
    dialog_ = new frmKoraCal1(&mainWindow);
    commands_ = std::make_unique<CalibrationCommands>(session, *dialog_, std::move(backupFolder));
    dialog_->OnOKButton1 = [this] { OKButton1(); };
    dialog_->OnOKButton2 = [this] { OKButton2(); };
    dialog_->OnCancelButton = [this] { CancelButton(); };
    dialog_->OnFrameClosed = [this] { FrameClosed(); };
    // Closing the main window while the save dialog waits ends the wait as Cancel does.
    main_.installEventFilter(this);
}

CalibrationMenu::~CalibrationMenu()
{
    main_.removeEventFilter(this);
    dialog_->OnOKButton1 = nullptr;
    dialog_->OnOKButton2 = nullptr;
    dialog_->OnCancelButton = nullptr;
    dialog_->OnFrameClosed = nullptr;
}

int CalibrationMenu::Connect(const std::function<QAction*(const QString&)>& action,
                             const std::function<void(QAction*, std::function<void()>)>& registerCommand)
{
    int connected = 0;
    if (QAction* item = action(QStringLiteral("mnuCalMem"))) {
        registerCommand(item, [this] { mnuCalMem_Click(); });
        ++connected;
    }
    if (QAction* item = action(QStringLiteral("mnuCalTrans"))) {
        registerCommand(item, [this] { mnuCalTrans_Click(); });
        ++connected;
    }
    return connected;
}

void CalibrationMenu::mnuCalMem_Click()
{
    if (Transferring()) return;
    // Returns with the dialog waiting for its input; the commands hold the guard (and the
    // menus locked) until OK or Cancel.
    commands_->mnuCalMem_Click();
}

void CalibrationMenu::mnuCalTrans_Click()
{
    if (Transferring()) return;
    transferring_ = Transfer::Load;
    dialog_->SetBusy(true);
    commands_->mnuCalTrans_Click();
    transferring_ = Transfer::None;
    dialog_->SetBusy(false);
    if (!commands_->LoadDialogShowing()) return;
    // A load that failed leaves the dialog saying why (the message box has gone by then),
    // and the dialog keeps the keyboard: Enter closes it.
    switch (commands_->LastOutcome()) {
    case CalibrationOutcome::FileError:
    case CalibrationOutcome::PortError:
    case CalibrationOutcome::InstrumentFailed:
        dialog_->SetTip(commands_->LastError());
        break;
    case CalibrationOutcome::None:
    case CalibrationOutcome::Done:
    case CalibrationOutcome::Cancelled:
    case CalibrationOutcome::NotPresent:
    case CalibrationOutcome::Stopped:
        break;
    }
    dialog_->TakeFocus();
}

void CalibrationMenu::OKButton1()
{
    if (Transferring() || !commands_->WaitingForSave()) return;
    transferring_ = Transfer::Save;
    dialog_->SetBusy(true);
    clock_.BeginEscapeWatch();
    // The file dialog and the messages come once the reading is over: Escape is theirs then.
    qApp->installEventFilter(this);
    commands_->OKButton1_Click();
    qApp->removeEventFilter(this);
    clock_.EndEscapeWatch();
    transferring_ = Transfer::None;
    dialog_->SetBusy(false);
}

void CalibrationMenu::OKButton2()
{
    if (Transferring()) return;
    commands_->OKButton2_Click();
}

void CalibrationMenu::CancelButton()
{
    if (Transferring()) return;
    commands_->CancelButton_Click();
}

void CalibrationMenu::FrameClosed()
{
    switch (transferring_) {
    case Transfer::Save:
        // As Escape: the reading stops, no file is written.
        session_.Clock().RequestStop();
        return;
    case Transfer::Load:
        return;   // the instrument is being written: the dialog stays until the load has ended
    case Transfer::None:
        break;
    }
    if (commands_->WaitingForSave() || commands_->LoadDialogShowing()) commands_->FrameClosed();
    else dialog_->hide();
}

bool CalibrationMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (transferring_ == Transfer::Save && event->type() == QEvent::Show && watched->isWidgetType()) {
        const auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window->isModal()) clock_.EndEscapeWatch();
    }
    if (watched == &main_ && event->type() == QEvent::Close && !Transferring() && commands_->WaitingForSave())
        commands_->CancelButton_Click();
    return QObject::eventFilter(watched, event);
}

CalibrationMenu* ConnectCalibrationCommands(Session& session, QtWaitClock& clock, QWidget& mainWindow,
                                            const std::function<QAction*(const QString&)>& action,
                                            const std::function<void(QAction*, std::function<void()>)>& registerCommand)
{
    auto* menu = new CalibrationMenu(session, clock, mainWindow, session.ProgramFolder() / "cal");
    menu->Connect(action, registerCommand);
    return menu;
}

}  // namespace kalmio::gui
