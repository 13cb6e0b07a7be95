// The four result windows of the frame: data, statistics, line chart and bar chart. Their
// creation in the MDI area, their placement, showing and hiding them together, and
// creating the chart windows anew once the set has been unloaded.
#pragma once

#include <QObject>
#include <QRect>
#include <functional>
#include <memory>

#include "gui/app/Layout.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;
class QtHost;
class frmBar;
class frmLine;
class stat1;
class statistic1;

namespace kalmio {
class ChartFeed;
class Session;
}  // namespace kalmio

namespace kalmio::gui {

class ResultWindows : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> closeRequested;    // the user closed one of the four
        std::function<void()> chartsReset;       // the line chart window cleared the charts
        std::function<double()> layoutFactor;    // the frame's layout factor (bar selection)
    };

    ResultWindows(QMdiArea& area, Session& session, QtHost& host, Hooks hooks);
    ~ResultWindows() override;

    // Places the four windows as the plan says, inside `client` when it is valid.
    void Place(const LayoutPlan& plan, const QRect& client);
    void Show();
    void Hide();
    // After the set was unloaded: the views are emptied and the chart windows created anew.
    void Renew();
    void SetFileToolTip(const QString& path);

    stat1* Data() const { return stat1_; }
    statistic1* Statistics() const { return statistic1_; }
    frmLine* Line() const { return line_; }
    frmBar* Bar() const { return bar_; }
    QMdiSubWindow* DataSub() const { return subStat1_; }
    QMdiSubWindow* StatisticsSub() const { return subStatistic1_; }
    QMdiSubWindow* LineSub() const { return subLine_; }
    QMdiSubWindow* BarSub() const { return subBar_; }
    bool IsResultWindow(const QObject* o) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiSubWindow* AddChild(QWidget* widget);
    void CreateChartWindows();

    QMdiArea& area_;
    Session& session_;
    QtHost& host_;
    Hooks hooks_;
    std::unique_ptr<ChartFeed> feed_;
    std::unique_ptr<ChartFeed> shownFeed_;   // feed_ as the command thread reaches it
    stat1* stat1_ = nullptr;
    statistic1* statistic1_ = nullptr;
    frmLine* line_ = nullptr;
    frmBar* bar_ = nullptr;
    QMdiSubWindow* subStat1_ = nullptr;
    QMdiSubWindow* subStatistic1_ = nullptr;
    QMdiSubWindow* subLine_ = nullptr;
    QMdiSubWindow* subBar_ = nullptr;
};

}  // namespace kalmio::gui
