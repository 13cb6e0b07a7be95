// The port chooser "USB+Serial Port Connection": the COM ports that open now, each with
// what is behind it, rescanned while the window is open so that an adapter plugged in
// meanwhile is offered at once and one unplugged goes. The run itself is core's
// PortChooserRun; this window shows it and feeds it the probes and the user's picks.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

#include "core/serial/PortScan.h"
#include "platform/ComPortProbe.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStandardItemModel;

namespace kalmio {
class WaitClock;
}

class ComboPort1 : public QDialog {
    Q_OBJECT
public:
    using Probe = std::function<bool(int port)>;
    using Describe = std::function<std::vector<kalmio::ComPortDetails>(const std::vector<int>& ports)>;

    // How often the ports are tried again while the chooser is open.
    static constexpr int kRescanMs = 500;

    // Without `probe` / `describe` the ports of the system are tried and described.
    explicit ComboPort1(QWidget* parent = nullptr, Probe probe = {}, Describe describe = {});
    ~ComboPort1() override;

    // The whole chooser run: shows the window, scans, rescans every kRescanMs until O.K. or
    // until the window is closed (its close box, Escape, or a stop requested on `clock`, as
    // when the main window closes). Returns the port O.K. takes — the one shown in
    // PortText, else `kept` — or nothing when the window was closed without O.K.
    std::optional<int> Form_Load(int kept, kalmio::WaitClock& clock);

    // True when COM `port` opens now.
    bool Test_ComPort(int port);
    // One rescan now (the timer runs it while the chooser is open).
    void Rescan();

    QComboBox* ComboPort = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* PortDetails = nullptr;   // what is behind the selected entry
    QGroupBox* Logging = nullptr;
    QLabel* PortText = nullptr;
    QPushButton* OK1 = nullptr;
    QLabel* Picture1 = nullptr;
    QLabel* Picture2 = nullptr;
    QLabel* Logo1 = nullptr;

private:
    void ComboPort_Click(int position);
    void OK1_Click();
    void ShowRun();
    void ShowDetails();

    Probe probe_;
    Describe describe_;
    kalmio::PortChooserRun run_;
    QStandardItemModel* model_ = nullptr;
    std::map<int, QString> details_;   // by port, while it is listed
    QTimer rescan_;
    bool portChosen_ = false;
};
