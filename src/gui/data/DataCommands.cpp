/*
 * Connects three File menu actions, looked up by object name, to handlers that call the workspace
 * or open the header form.
 */
#include "gui/data/DataCommands.h"

#include "core/data/Workspace.h"
#include "gui/data/frmTexteingabe1.h"

namespace kalmio::gui {

void ConnectDataCommands(Workspace& workspace, frmTexteingabe1& form,
                         const std::function<QAction*(const QString&)>& action,
                         const std::function<void(QAction*, std::function<void()>)>& registerCommand)
{
    // The lambdas keep raw pointers, so the workspace and the form must outlive the registered
    // commands.
    Workspace* ws = &workspace;
    frmTexteingabe1* f = &form;
    registerCommand(action(QStringLiteral("mnuOpen")), [ws] { ws->mnuOpen_Click(); });
    registerCommand(action(QStringLiteral("mnuSpeichern")), [ws] { ws->mnuSpeichern_Click(); });
    registerCommand(action(QStringLiteral("mnuFormular")), [f] {
        // The form is filled from the set before it shows, then raised and activated, so a form
        // that is already open comes to the front.
        f->Sync();
        f->show();
        f->raise();
        f->activateWindow();
    });
}

}  // namespace kalmio::gui
