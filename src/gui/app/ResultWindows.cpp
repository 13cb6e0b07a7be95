/*
 * Creates the four result windows as hidden MDI subwindows, binds the two data views to the
 * session, and connects the chart windows to the session through a chart feed. The session reaches
 * that feed only through the window-thread wrapper shownFeed_, and it holds that wrapper as its
 * target, so the target is cleared before either feed is destroyed, both in Renew and in the
 * destructor. The frame calls Place, Show, Hide and, after unloading, Renew. A close of any of the
 * four goes to hooks_.closeRequested instead of closing the window.
 */
#include "gui/app/ResultWindows.h"

#include <QCloseEvent>
#include "gui/data/ReadingList.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTimer>

#include "core/app/Session.h"
#include "gui/app/QtHost.h"
#include "gui/app/WindowThreadSeams.h"
#include "gui/charts/ChartFeedFactory.h"
#include "gui/charts/frmBar.h"
#include "gui/charts/frmLine.h"
#include "gui/data/stat1.h"
#include "gui/data/statistic1.h"

namespace kalmio::gui {

namespace {

// Where the line chart window reports that the charts were cleared, `onReset` runs.
template <typename L, typename F>
void ConnectChartsReset(L* line, QObject* receiver, F onReset)
{
    // The connection is made only when the chart window type has a chartsReset member; otherwise
    // nothing is connected.
    if constexpr (requires { &L::chartsReset; }) QObject::connect(line, &L::chartsReset, receiver, onReset);
}

}  // namespace

ResultWindows::ResultWindows(QMdiArea& area, Session& session, QtHost& host, Hooks hooks)
    : QObject(&area), area_(area), session_(session), host_(host), hooks_(std::move(hooks))
{
    // The data view is bound to both the workspace and the guard; the statistics view is bound to
    // the workspace only.
    stat1_ = new stat1;
    stat1_->Bind(&session_.Work(), &session_.Guard());
    subStat1_ = AddChild(stat1_);
    statistic1_ = new statistic1;
    statistic1_->Bind(&session_.Work());
    subStatistic1_ = AddChild(statistic1_);
    CreateChartWindows();
}

ResultWindows::~ResultWindows()
{
    // The windows belong to the MDI area, not to this object, so their signals are cut before this
    // object goes.
    if (line_) QObject::disconnect(line_, nullptr, this, nullptr);
    if (bar_) QObject::disconnect(bar_, nullptr, this, nullptr);
    // The session must not keep a target whose feeds are about to be destroyed.
    session_.ChartFeedOfWindows().SetTarget(nullptr);
}

QMdiSubWindow* ResultWindows::AddChild(QWidget* widget)
{
    QMdiSubWindow* sub = area_.addSubWindow(widget);
    // For example, a widget named "frmLine" gives a subwindow named "frmLineWindow".
    sub->setObjectName(widget->objectName() + QStringLiteral("Window"));
    sub->setWindowTitle(widget->windowTitle());
    if (QWidget* frame = area_.window()) sub->setWindowIcon(frame->windowIcon());
    // Every window stays hidden until Show; the filter routes its close events to eventFilter.
    sub->hide();
    sub->installEventFilter(this);
    return sub;
}

void ResultWindows::CreateChartWindows()
{
    line_ = new frmLine;
    // A name is set only when the form has none, so AddChild can derive the subwindow's name from
    // it.
    if (line_->objectName().isEmpty()) line_->setObjectName(QStringLiteral("frmLine"));
    bar_ = new frmBar;
    if (bar_->objectName().isEmpty()) bar_->setObjectName(QStringLiteral("frmBar"));
    // The close box of a chart window itself asks as the frame's close box does.
    auto closed = [this] { QTimer::singleShot(0, this, [this] { if (hooks_.closeRequested) hooks_.closeRequested(); }); };
    connect(line_, &frmLine::closedByUser, this, closed);
    connect(bar_, &frmBar::closedByUser, this, closed);
    ConnectChartsReset(line_, this, [this] { if (hooks_.chartsReset) hooks_.chartsReset(); });
    subLine_ = AddChild(line_);
    subBar_ = AddChild(bar_);
    feed_ = MakeChartFeed(host_, session_.Charts(), *line_, *bar_);
    // The bar selection follows the main window's own layout factor.
    SetChartLayoutFactor(*feed_, [this] { return hooks_.layoutFactor ? hooks_.layoutFactor() : 1.0; });
    shownFeed_ = std::make_unique<WindowThreadChartFeed>(*feed_);
    // The target is set only once the wrapper exists.
    session_.ChartFeedOfWindows().SetTarget(shownFeed_.get());
}

void ResultWindows::Place(const LayoutPlan& plan, const QRect& client)
{
    auto place = [&client](QMdiSubWindow* w, const QRect& r) {
        // Whole pixels may add up to one more than the client area holds.
        w->setGeometry(client.isValid() ? r.intersected(client) : r);
    };
    place(subStat1_, plan.stat1);
    place(subStatistic1_, plan.statistic1);
    place(subLine_, plan.frmLine);
    place(subBar_, plan.frmBar);
}

void ResultWindows::Show()
{
    // The inner widget is shown as well, because showing a subwindow leaves an explicitly hidden
    // child hidden.
    stat1_->SyncIfTouched();
    statistic1_->Sync();
    for (QMdiSubWindow* w : {subStat1_, subStatistic1_, subLine_, subBar_}) {
        w->show();
        w->widget()->show();
    }
}

void ResultWindows::Hide()
{
    for (QMdiSubWindow* w : {subStat1_, subStatistic1_, subLine_, subBar_}) w->hide();
    SetFileToolTip(QString());
}

void ResultWindows::Renew()
{
    Hide();
    stat1_->Sync();
    statistic1_->Sync();
    // The chart windows are created again, empty, for their next use.
    QMdiSubWindow* oldLine = subLine_;
    QMdiSubWindow* oldBar = subBar_;
    // The target is cleared and the feeds are destroyed before the windows they refer to are
    // released.
    session_.ChartFeedOfWindows().SetTarget(nullptr);
    shownFeed_.reset();
    feed_.reset();
    QObject::disconnect(line_, nullptr, this, nullptr);
    QObject::disconnect(bar_, nullptr, this, nullptr);
    oldLine->removeEventFilter(this);
    oldBar->removeEventFilter(this);
    area_.removeSubWindow(oldLine);
    area_.removeSubWindow(oldBar);
    // deleteLater lets events already queued for the old windows be handled first.
    oldLine->deleteLater();
    oldBar->deleteLater();
    CreateChartWindows();
}

void ResultWindows::SetFileToolTip(const QString& path)
{
    stat1_->stat1Mess()->setToolTip(path);
    statistic1_->zeige_stat()->setToolTip(path);
}

bool ResultWindows::IsResultWindow(const QObject* o) const
{
    // A null object never matches any of the four.
    for (const QObject* w : std::initializer_list<const QObject*>{subStat1_, subStatistic1_, subLine_, subBar_})
        if (o && o == w) return true;
    return false;
}

bool ResultWindows::eventFilter(QObject* watched, QEvent* event)
{
    // The close is ignored and consumed; whether the windows go is left to the hook.
    if (event->type() == QEvent::Close && IsResultWindow(watched)) {
        // The close box of a result window unloads all four, once the user has agreed.
        event->ignore();
        if (hooks_.closeRequested) hooks_.closeRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kalmio::gui
