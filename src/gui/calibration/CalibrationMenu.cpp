#include "gui/calibration/CalibrationMenu.h"

#include <QAction>
#include <QPushButton>

#include "core/app/Session.h"
#include "core/calibration/CalibrationCommands.h"
#include "gui/app/MDIMain.h"
#include "gui/app/SavedNotice.h"
#include "gui/calibration/frmKoraCal1.h"

namespace kalmio::gui {

CalibrationMenu::CalibrationMenu(Session& session, MDIMain& main, std::filesystem::path backupFolder)
    : QObject(&main), session_(session), main_(main)
{
    setObjectName(QStringLiteral("CalibrationMenu"));
    dialog_ = new frmKoraCal1(&main);
    // Once the instrument is being read, Escape anywhere stops the reading, as it stops a
    // transfer; while the dialog waits for its fields, Escape is the dialog's.
    shownDialog_ = std::make_unique<WindowThreadCalibrationDialog>(*dialog_, [this] { main_.WatchEscapeFromNow(); });
    commands_ = std::make_unique<CalibrationCommands>(session, *shownDialog_, std::move(backupFolder));
    dialog_->OnOKButton1 = [this] { OKButton1(); };
    dialog_->OnOKButton2 = [this] { OKButton2(); };
    dialog_->OnCancelButton = [this] { CancelButton(); };
    dialog_->OnFrameClosed = [this] { FrameClosed(); };
}

CalibrationMenu::~CalibrationMenu()
{
    dialog_->OnOKButton1 = nullptr;
    dialog_->OnOKButton2 = nullptr;
    dialog_->OnCancelButton = nullptr;
    dialog_->OnFrameClosed = nullptr;
}

int CalibrationMenu::Connect(const std::function<QAction*(const QString&)>& action)
{
    int connected = 0;
    if (QAction* item = action(QStringLiteral("mnuCalMem"))) {
        // Escape is the dialog's: it cancels the dialog, or stops the reading once OK has
        // been given (see FrameClosed).
        main_.RegisterThreadCommand(
            item, CommandInfo{"calibration save", false}, [this] { commands_->mnuCalMem_Click(); },
            [this] {
                dialog_->LockInput(false);
                if (commands_->LastOutcome() == CalibrationOutcome::Done) ShowSaved(commands_->LastFile());
            });
        ++connected;
    }
    if (QAction* item = action(QStringLiteral("mnuCalTrans"))) {
        main_.RegisterThreadCommand(
            item, CommandInfo{"calibration load", false},
            [this] {
                // The dialog takes no input while the load runs.
                Shown([this] { dialog_->LockInput(true); });
                commands_->mnuCalTrans_Click();
            },
            [this] { LoadEnded(); });
        ++connected;
    }
    return connected;
}

void CalibrationMenu::LoadEnded()
{
    dialog_->LockInput(false);
    // Not present: the dialog was not shown.
    if (!dialog_->isVisible()) return;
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
    // The answer the save command waits for: it reads the instrument now, and the dialog
    // takes no input until the command has ended.
    if (dialog_->AnswerSave(SaveAnswer::Save)) dialog_->LockInput(true);
}

void CalibrationMenu::CancelButton() { dialog_->AnswerSave(SaveAnswer::Cancel); }

// After a load has ended: the dialog goes (it touches nothing of the session).
void CalibrationMenu::OKButton2() { commands_->OKButton2_Click(); }

void CalibrationMenu::FrameClosed()
{
    // The save dialog waits for its answer: Cancel.
    if (dialog_->AnswerSave(SaveAnswer::Cancel)) return;
    if (dialog_->OKButton2->isVisible()) {
        // A finished load: as its OK. A running one writes the instrument: the dialog stays
        // until the load has ended.
        if (dialog_->OKButton2->isEnabled()) OKButton2();
        return;
    }
    if (dialog_->OKButton1->isVisible() && !dialog_->OKButton1->isEnabled()) {
        // The instrument is read for a save: as Escape, the reading stops and no file is written.
        session_.Clock().RequestStop();
        return;
    }
    dialog_->hide();
}

CalibrationMenu* ConnectCalibrationCommands(Session& session, MDIMain& main,
                                            const std::function<QAction*(const QString&)>& action)
{
    auto* menu = new CalibrationMenu(session, main, session.ProgramFolder() / "cal");
    menu->Connect(action);
    return menu;
}

}  // namespace kalmio::gui
