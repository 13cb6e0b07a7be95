// The data commands of the File menu: "&Open", "&Save as..." and "&Form input".
#pragma once

#include <QString>
#include <functional>

class QAction;
class frmTexteingabe1;

namespace kalmio {
class Workspace;
}

namespace kalmio::gui {

// Gives "mnuOpen", "mnuSpeichern" and "mnuFormular", found by `action`, their handlers
// through `registerCommand`.
void ConnectDataCommands(Workspace& workspace, frmTexteingabe1& form,
                         const std::function<QAction*(const QString&)>& action,
                         const std::function<void(QAction*, std::function<void()>)>& registerCommand);

}  // namespace kalmio::gui
