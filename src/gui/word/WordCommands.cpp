#include "gui/word/WordCommands.h"

#include <QCoreApplication>
#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>

#include "core/data/Workspace.h"
#include "gui/app/Layout.h"
#include "gui/app/MDIMain.h"
#include "gui/app/Text1252.h"
#include "gui/word/WordForm1.h"

namespace kalmio::gui {

namespace {

// The first time it is shown the preview takes the place of the data and statistics
// windows (it shows what they show), at the right of the main window's client area and
// clear of the charts, as high as the two together; later it stays where the user put it.
void PlaceOnce(MDIMain& main, WordForm1& form)
{
    if (form.property("kalmioPlaced").toBool()) return;
    form.setProperty("kalmioPlaced", true);
    const double dpi = main.logicalDpiX() > 0 ? main.logicalDpiX() : 96;
    const QRect rect = PlanLayout(main.Layout(), 1440.0 / dpi).WordForm1;
    // The client area begins below the menu bar and the toolbars, whether or not a running
    // command has hidden the toolbars for the moment.
    int top = main.menuBar()->sizeHint().height();
    for (QToolBar* bar : {main.Toolbar1(), main.Toolbar2()})
        if (bar) top += bar->sizeHint().height();
    const QPoint corner = main.mapToGlobal(QPoint(0, top));
    form.resize(rect.size());
    form.move(corner + rect.topLeft());
}

}  // namespace

void mnuWord_Click(MDIMain& main, WordForm1& form)
{
    Workspace& work = main.Workspace();
    const auto& lines = work.Set().Lines;
    if (lines.empty() || lines.front().empty()) {
        main.Host().ShowBox(QCoreApplication::translate("WordForm1", "No data file opened !"), MDIMain::AppTitle(), MsgIcon::Information,
                            MsgButtons::Ok);
        form.SetPreviewText(QString());
        return;
    }
    // The evaluation puts the whole text (header, statistics, readings) on the clipboard.
    work.Reevaluate();
    work.SetModified(true);
    form.SetPreviewText(From1252(main.Host().ClipboardGetText()));
    PlaceOnce(main, form);
    form.show();
    form.raise();
    form.activateWindow();
}

WordForm1* ConnectWordCommands(MDIMain& main, const std::function<QAction*(const QString&)>& action,
                               const std::function<void(QAction*, std::function<void()>)>& registerCommand)
{
    auto* form = new WordForm1(main, &main);
    form->hide();
    MDIMain* m = &main;
    registerCommand(action(QStringLiteral("mnuWord")), [m, form] { mnuWord_Click(*m, *form); });
    return form;
}

}  // namespace kalmio::gui
