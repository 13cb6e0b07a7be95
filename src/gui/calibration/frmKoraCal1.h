// Calibration dialog "KORA-2 QX Calibration": the heading, the hint and progress line Tip,
// the three header texts of a .cal file (master text, master number, date) and the buttons
// of the save (OKButton1, CancelButton) or the load (OKButton2) command. Modeless; a view:
// the commands that drive it belong to the session. Escape and the frame's close box are
// handed to whoever drives the dialog (Cancel when saving, OK when loading).
//
// The save command waits for the dialog's answer on the command thread
// (WaitForSaveAnswer); the window thread gives it (AnswerSave). Every other call is the
// window thread's.
#pragma once

#include <QDialog>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/calibration/CalibrationCommands.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmKoraCal1 : public QDialog, public kalmio::CalibrationDialog {
    Q_OBJECT
public:
    explicit frmKoraCal1(QWidget* parent = nullptr);

    static QString Caption();   // "KORA-2 QX Calibration"
    static QString Heading();   // the text of CalText1

    // Which buttons show: OKButton1 and CancelButton for saving, OKButton2 for loading.
    void ShowSaveButtons();
    void ShowLoadButtons();
    // Shows the dialog without blocking and gives it the keyboard.
    void ShowModeless();

    // The hint and progress text: a few lines high, wrapped (a backup's path wraps where
    // it must), shown from its start; it can be selected and copied but not typed into.
    void SetTip(const QString& text);
    // Raises the dialog and gives the keyboard back to it (its visible OK or the texts),
    // e.g. after a message box over it has closed.
    void TakeFocus();

    // While a transfer runs the buttons are disabled and the texts cannot be changed.
    void LockInput(bool locked);

    // The answer to the save dialog, from the time it is shown for saving until it is
    // answered once: false (nothing given) when no save waits for one. Window thread.
    bool AnswerSave(kalmio::SaveAnswer answer);
    // The save command is waiting for the answer (the dialog is set up and shown).
    bool AwaitingSaveAnswer() const;

    // CalibrationDialog
    void ShowForSave() override;
    void ShowForLoad() override;
    void Hide() override { hide(); }
    void Unload() override;
    void SetHeading(const std::string& text) override;
    void SetTip(const std::string& text) override;
    std::string Tip() const override;
    std::string CalText2() const override;
    std::string CalText3() const override;
    std::string CalText4() const override;
    void SetCalText2(const std::string& text) override;
    void SetCalText3(const std::string& text) override;
    void SetCalText4(const std::string& text) override;
    // Blocks the calling command (never the window thread) until AnswerSave gives the
    // answer or a stop is requested on `stop` (Cancel).
    kalmio::SaveAnswer WaitForSaveAnswer(kalmio::StopToken& stop) override;

    // Handlers of the buttons and of a close by Escape or the frame. Without a close handler
    // the dialog just hides.
    std::function<void()> OnOKButton1;
    std::function<void()> OnOKButton2;
    std::function<void()> OnCancelButton;
    std::function<void()> OnFrameClosed;

    QLineEdit* CalText1 = nullptr;
    QPlainTextEdit* TipBox = nullptr;   // the control Tip
    QLabel* CalLabel2 = nullptr;
    QLineEdit* CalText2Box = nullptr;
    QLabel* CalLabel3 = nullptr;
    QLineEdit* CalText3Box = nullptr;
    QLabel* CalLabel4 = nullptr;
    QLineEdit* CalText4Box = nullptr;
    QPushButton* OKButton1 = nullptr;
    QPushButton* OKButton2 = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void reject() override;   // Escape
    void closeEvent(QCloseEvent* event) override;

private:
    void FrameClosed();

    // The answer the save command waits for: open from ShowForSave until answered.
    mutable std::mutex answerMutex_;
    std::condition_variable answerGiven_;
    bool answerOpen_ = false;
    bool answerAwaited_ = false;
    std::optional<kalmio::SaveAnswer> answer_;
};
