#include "gui/acceptance/AcceptanceCommands.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "gui/acceptance/AcceptanceWindow.h"
#include "gui/app/MDIMain.h"

namespace kalmio::gui {

namespace {

// The first place of the window: the client area's full height, left of the data and
// statistics windows so that it covers the charts and not the figures; on a screen too narrow
// for that, at the client area's left edge.
QRect AcceptancePlace(MDIMain& frame, const QMdiSubWindow& sub)
{
    const QRect client = frame.MdiArea()->viewport()->rect();
    const int wanted = std::max(560, sub.minimumSizeHint().width());
    const QSize size(std::min(wanted, client.width()), client.height());
    int right = client.width();
    for (QMdiSubWindow* figures : {frame.DataSub(), frame.StatisticsSub()})
        if (figures && figures->isVisible()) right = std::min(right, figures->geometry().left());
    return QRect(QPoint(std::max(0, right - size.width()), 0), size);
}

}  // namespace

AcceptanceWindow* ConnectAcceptanceCommands(MDIMain& main, const std::function<QAction*(const QString&)>& action,
                                            const std::function<void(QAction*, std::function<void()>)>& registerCommand)
{
    auto* window = new AcceptanceWindow;
    window->Bind(&main.Workspace());
    QMdiSubWindow* sub = main.MdiArea()->addSubWindow(window);
    sub->setObjectName(QStringLiteral("AcceptanceSub"));
    sub->installEventFilter(window);
    sub->hide();

    QAction* item = action(QStringLiteral("mnuAcceptance"));
    if (!item) return window;
    MDIMain* frame = &main;
    registerCommand(item, [frame, sub, item] {
        // Only the window in front is put away; one hidden or behind others comes forward.
        if (sub->isVisible() && frame->MdiArea()->currentSubWindow() == sub) {
            sub->hide();
        } else {
            if (!sub->property("kalmioPlaced").toBool()) {
                sub->setProperty("kalmioPlaced", true);
                sub->setGeometry(AcceptancePlace(*frame, *sub));
            }
            sub->show();
            sub->widget()->show();
            sub->raise();
            frame->MdiArea()->setActiveSubWindow(sub);
        }
        item->setChecked(sub->isVisible());
    });
    // A click refused (menus locked, another command running) leaves the mark as it was;
    // so does closing the window by its frame.
    QObject::connect(item, &QAction::triggered, window, [sub, item] { item->setChecked(sub->isVisible()); });
    QObject::connect(window, &AcceptanceWindow::closedByUser, item, [item] { item->setChecked(false); });
    return window;
}

}  // namespace kalmio::gui
