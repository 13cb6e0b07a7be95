// The window "Acceptance": the rule the contract names with its parameters, the verdict
// over the readings of the set in large type with the sampling-plan warning beside it, the
// reasons, and a histogram of the readings with the rule's lines and the failing readings
// coloured. It follows the set: change notices only mark it out of date, and it judges the
// set again at most every 100 ms, only while it is shown, and only where the set is the
// window thread's (not while a procedure on the command thread has it).
#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>

#include "core/acceptance/Acceptance.h"

class QAreaSeries;
class QChart;
class QChartView;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineSeries;
class QListWidget;
class QMdiSubWindow;
class QSpinBox;
class QStackedWidget;
class QValueAxis;

namespace kalmio {
class Workspace;
}

namespace kalmio::gui {

class AcceptanceWindow : public QWidget {
    Q_OBJECT
public:
    explicit AcceptanceWindow(QWidget* parent = nullptr);

    void Bind(const Workspace* workspace);
    // The set changed: judge it again within the next 100 ms (at once when shown next).
    void MarkDirty();
    // Judges the set by the form's rule now.
    void Recompute();

    // The form's rule, or nothing (and `problem`) when its figures make no valid rule.
    std::optional<AcceptanceRule> FormRule(std::string* problem = nullptr) const;
    // Fills the form from a rule (the other rules' parameters stay).
    void SetFormRule(const AcceptanceRule& rule);
    // The rule a report of the set is judged by: the form's, while the window is open.
    std::optional<AcceptanceRule> ReportRule() const;
    const AcceptanceResult& Result() const { return result_; }
    int RecomputeCount() const { return recomputes_; }

    // The form's pieces, by name for the tests.
    QComboBox* RuleChoice() const { return choice_; }
    QLabel* VerdictLabel() const { return verdict_; }
    QLabel* WarningLabel() const { return warning_; }
    QListWidget* ReasonList() const { return reasons_; }
    QChart* Histogram() const { return chart_; }

    static constexpr int kDelayMs = 100;
    // The smallest histogram whose axis labels and titles can be read.
    static constexpr QSize kChartMinimum{300, 240};

signals:
    // The user closed the window by its frame's close box.
    void closedByUser();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void BuildChart();
    void FormChanged();
    // Recompute, where the set may be read now; else again after kDelayMs.
    void RecomputeWhereReadable();
    void LoadSettings();
    void SaveSettings() const;
    void ShowResult();
    void ShowHistogram();

    const Workspace* workspace_ = nullptr;
    QTimer timer_;
    bool dirty_ = true;
    bool loading_ = false;
    int recomputes_ = 0;
    AcceptanceResult result_;
    bool judged_ = false;

    QComboBox* choice_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QDoubleSpinBox *isoNdft_ = nullptr, *isoMax_ = nullptr, *isoArea_ = nullptr;
    QComboBox* isoRough_ = nullptr;
    QDoubleSpinBox* imoNdft_ = nullptr;
    QDoubleSpinBox *sspcMin_ = nullptr, *sspcMax_ = nullptr;
    QSpinBox *sspcLevel_ = nullptr, *sspcSpot_ = nullptr;
    QLabel* verdict_ = nullptr;
    QLabel* warning_ = nullptr;
    QListWidget* reasons_ = nullptr;

    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QValueAxis *axisX_ = nullptr, *axisY_ = nullptr;
    QLineSeries *passTop_ = nullptr, *failTop_ = nullptr;
    QAreaSeries *passArea_ = nullptr, *failArea_ = nullptr;
    std::vector<QLineSeries*> lines_;
};

}  // namespace kalmio::gui
