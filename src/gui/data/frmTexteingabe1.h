// Report header form "Form input": customer, title, batch number, inspector, date,
// company and the two tolerances. The boxes are the header fields: what is typed is in
// the set at once, and OK re-evaluates the readings against the tolerances.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalmio {
class CommandGuard;
class Workspace;
}  // namespace kalmio

class frmTexteingabe1 : public QDialog {
    Q_OBJECT
public:
    explicit frmTexteingabe1(QWidget* parent = nullptr);

    // `guard` keeps OK and Cancel out while another command runs.
    void Bind(kalmio::Workspace* workspace, kalmio::CommandGuard* guard = nullptr)
    {
        workspace_ = workspace;
        guard_ = guard;
    }
    // Label texts given at start-up.
    void SetLabels(const QStringList& labels);
    // Shows the set's header fields and unit.
    void Sync();

    QLineEdit* Field(int i) const { return fields_[i]; }   // 0..7: txtEingabe1..6, txtTolmin, txtTolmax
    QLabel* Label(int i) const { return labels_[i]; }
    QLabel* lblmicron1(int i) const { return units_[i]; }
    QPushButton* cmdOK() const { return ok_; }
    QPushButton* cmdCancel() const { return cancel_; }

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void reject() override;   // Escape and the close box act as Cancel

private:
    void Store();

    kalmio::Workspace* workspace_ = nullptr;
    kalmio::CommandGuard* guard_ = nullptr;
    QLineEdit* fields_[8] = {};
    QLabel* labels_[8] = {};
    QLabel* units_[2] = {};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
