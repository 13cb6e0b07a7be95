// Transfer window "K A L M I O Data-Transfer": instruction text, progress bar, pictures.
// Also shows the start-up picture. It owns the program's serial port and runs the batch
// transfers of the "Data-&Transfer from.." menu.
#pragma once

#include <QWidget>
#include <memory>

#include "core/serial/TransferHost.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace kalmio {
class BatchTransfer;
class DesktopEscapeKey;
class Host;
class QtSerialLink;
class Workspace;
struct InstrumentFamily;
}  // namespace kalmio

class Start1 : public QWidget, public kalmio::TransferHost {
    Q_OBJECT
public:
    explicit Start1(QWidget* parent = nullptr);
    ~Start1() override;
    // The start-up picture phase: shown for 2.5 s, then hidden.
    void Starten();

    // The serial port of the program (SerialLink).
    kalmio::SerialLink& Link();
    // The measurement set and the user interface the transfers work with.
    void Attach(kalmio::Workspace& workspace, kalmio::Host& host);
    // Runs the procedure of one menu entry. False when it could not start (not attached,
    // another transfer running, or the port could not be opened; the user has been told).
    bool RunTransfer(const kalmio::InstrumentFamily& family);
    // The same by menu-item name, e.g. "mnuKora1".
    bool RunTransfer(const QString& menuItem);
    bool Transferring() const { return running_; }
    // Kora1Flag and TransferHelpTopic live here; null before Attach.
    kalmio::BatchTransfer* Transfer() { return transfer_.get(); }
    int TransferHelpTopic() const;

    // TransferHost
    void ShowTransferWindow() override;
    void HideTransferWindow() override;
    void SetInstruction(const std::string& text) override;
    void SetInstructionVisible(bool visible) override;
    void SetHelpTopic(int topic) override;
    void ShowProgress(bool visible) override;
    void ShowPicture(bool visible) override;
    void SetProgress(float value, float maximum) override;
    bool EscapePressed() override;
    void WaitForInputOrEvent(kalmio::SerialLink& link, int ms) override;

    QPlainTextEdit* WarnText2 = nullptr;
    QProgressBar* DatenScroll1 = nullptr;
    QLabel* Picture2 = nullptr;
    QLabel* Picture3 = nullptr;

signals:
    // F1 on the transfer window: the help topic its message carries.
    void helpRequested(int topic);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<kalmio::QtSerialLink> link_;
    std::unique_ptr<kalmio::EvaluationTarget> target_;
    std::unique_ptr<kalmio::BatchTransfer> transfer_;
    std::unique_ptr<kalmio::DesktopEscapeKey> desktopEscape_;
    kalmio::Host* host_ = nullptr;
    bool running_ = false;
    bool escapeLatched_ = false;
    int helpTopic_ = 1;
};
