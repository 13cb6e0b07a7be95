// The port chooser "USB+Serial Port Connection": the COM ports that open now, each with
// what is behind it, rescanned while the window is open so that an adapter plugged in
// meanwhile is offered at once and one unplugged goes. The scans (opening each port) run
// on the command thread (PortSurveyor); this window shows them through core's
// PortChooserRun and takes the user's picks and O.K.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/serial/PortScan.h"
#include "platform/ComPortProbe.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStandardItemModel;

// What one scan of COM 1..16 found: the ports that open now (in increasing order) and what
// is behind each of them.
struct PortSurvey {
    std::vector<int> Open;
    std::map<int, QString> Details;
};

// The scanning half of the chooser, used where the chooser's procedure runs: tries COM 1..16
// and asks what is behind a port when it comes (once while it stays).
class PortSurveyor {
public:
    using Probe = std::function<bool(int port)>;
    using Describe = std::function<std::vector<kalmio::ComPortDetails>(const std::vector<int>& ports)>;

    // Without `probe` / `describe` the ports of the system are tried and described.
    explicit PortSurveyor(Probe probe = {}, Describe describe = {});
    PortSurvey Survey();

private:
    Probe probe_;
    Describe describe_;
    std::map<int, QString> details_;   // by port, while it opens
};

class ComboPort1 : public QDialog {
    Q_OBJECT
public:
    // How often the ports are tried again while the chooser is open.
    static constexpr int kRescanMs = 500;

    explicit ComboPort1(QWidget* parent = nullptr);
    ~ComboPort1() override;

    // A new run: the window emptied and shown, waiting for its first scan; O.K. keeps `kept`
    // while no port is shown.
    void Begin(int kept);
    // Shows a scan: the first of the run lists the ports that open (the first selected, none
    // shown), each later one appends and shows a port that came and removes one that went.
    // Nothing once the window has been closed.
    void ShowSurvey(const PortSurvey& survey);
    // The port O.K. took (the one shown, else the one kept), or nothing: the window is still
    // open or was closed without O.K. (its close box, Escape).
    std::optional<int> ChosenPort() const { return chosen_; }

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
    bool Probe(int port) const;

    kalmio::PortChooserRun run_;
    PortSurvey latest_;                // the scan the run is looking at
    QStandardItemModel* model_ = nullptr;
    int kept_ = 0;
    bool open_ = false;                // between Begin and the window's close
    bool scanned_ = false;             // the first scan of the run has been shown
    std::optional<int> chosen_;
};
