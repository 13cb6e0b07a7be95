/*
 * Builds the Acceptance window, hidden, in the frame's MDI area and gives the "mnuAcceptance"
 * action a command that shows or hides it. The first show places it beside a visible statistics
 * window or at the top right. Two signal connections keep the action's check mark matching the
 * subwindow's visibility. The window is returned even when the action does not exist.
 */
#include "gui/acceptance/AcceptanceCommands.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "gui/acceptance/AcceptanceWindow.h"
#include "gui/app/MDIMain.h"

namespace kalmio::gui {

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
    // Without the action the window still exists, hidden, with no command to show it.
    if (!item) return window;
    MDIMain* frame = &main;
    registerCommand(item, [frame, sub, item] {
        if (sub->isVisible()) {
            sub->hide();
        } else {
            // The first time beside the statistics window, as wide as the frame allows.
            if (!sub->property("kalmioPlaced").toBool()) {
                // The property marks placement as done, so later shows keep wherever the window
                // was left.
                sub->setProperty("kalmioPlaced", true);
                const QRect client = frame->MdiArea()->viewport()->rect();
                // At most 560 by 520, smaller in a small area; the default corner is the top
                // right.
                const QSize size(std::min(560, client.width()), std::min(520, client.height()));
                QPoint at(client.width() - size.width(), 0);
                // Example: with a client 800 wide and a size 560 wide, a statistics window at left
                // 400 is clamped to 240 so that the window fits.
                if (QMdiSubWindow* stats = frame->StatisticsSub(); stats && stats->isVisible())
                    at = QPoint(std::clamp(stats->geometry().left(), 0, std::max(0, client.width() - size.width())),
                                std::clamp(stats->geometry().top(), 0, std::max(0, client.height() - size.height())));
                sub->setGeometry(QRect(at, size));
            }
            sub->show();
            sub->widget()->show();
            frame->MdiArea()->setActiveSubWindow(sub);
        }
        item->setChecked(sub->isVisible());
    });
    // A click refused (menus locked, another command running) leaves the mark as it was;
    // so does closing the window by its frame.
    QObject::connect(item, &QAction::triggered, window, [sub, item] { item->setChecked(sub->isVisible()); });
    // A close by the window's frame clears the mark.
    QObject::connect(window, &AcceptanceWindow::closedByUser, item, [item] { item->setChecked(false); });
    return window;
}

}  // namespace kalmio::gui
