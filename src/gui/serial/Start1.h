// Transfer window "K A L M I O Data-Transfer": instruction text, progress bar, pictures.
// Also shows the start-up picture. A view: the transfers that drive it and the serial port
// they use belong to the session.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/serial/TransferHost.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace kalmio {
class Session;
}  // namespace kalmio

class Start1 : public QWidget, public kalmio::TransferHost {
    Q_OBJECT
public:
    explicit Start1(QWidget* parent = nullptr);
    ~Start1() override;
    // The start-up picture phase: shown for kStartupPictureMs, then hidden, and `shown` runs.
    // The program runs on meanwhile but takes no input: key presses and clicks reach it
    // after `shown`.
    void Starten(std::function<void()> shown = {});
    bool ShowingStartupPicture() const;
    static constexpr int kStartupPictureMs = 2500;

    // Closing the window while a command runs asks that command to stop, as Escape does.
    void Bind(kalmio::Session& session) { session_ = &session; }
    // The help topic the message carries (F1).
    int TransferHelpTopic() const { return helpTopic_; }

    // TransferHost
    void ShowTransferWindow() override;
    void HideTransferWindow() override;
    void SetInstruction(const std::string& text) override;
    void SetInstructionVisible(bool visible) override;
    void SetHelpTopic(int topic) override;
    void ShowProgress(bool visible) override;
    void ShowPicture(bool visible) override;
    void SetProgress(float value, float maximum) override;
    void ShowReceived(std::int64_t readings, std::int64_t elapsedMs) override;
    // "Received: 437 readings   Time: 0:10"
    static QString ReceivedText(std::int64_t readings, std::int64_t elapsedMs);

    QPlainTextEdit* WarnText2 = nullptr;
    QProgressBar* DatenScroll1 = nullptr;
    QLabel* Picture2 = nullptr;
    QLabel* Picture3 = nullptr;
    QLabel* EscHint = nullptr;   // "Esc cancels the transfer"
    QLabel* Received = nullptr;  // the readings received and the time, while a reception runs

signals:
    // F1 on the transfer window: the help topic its message carries.
    void helpRequested(int topic);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class HeldInput;
    // Sized to what it shows and placed fully on the screen.
    void FitOnScreen();

    std::unique_ptr<HeldInput> held_;   // while the start-up picture is shown

    kalmio::Session* session_ = nullptr;
    int helpTopic_ = 1;
};
