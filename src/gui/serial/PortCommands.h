// "&Interface" → "Select interface": the port chooser, and storing the port it gives.
#pragma once

#include <QString>
#include <functional>

class MDIMain;
class QAction;

namespace kalmio::gui {

// Closes the port if it is open, runs the chooser and stores the port it gives (O.K.):
// ComPortNumber, Port.txt and the caption. Closing the chooser without O.K. keeps the port.
void mnuInterface1_Click(MDIMain& main);

// Gives "mnuInterface1", found by `action`, its handler through `registerCommand`.
void ConnectPortCommands(MDIMain& main, const std::function<QAction*(const QString&)>& action,
                         const std::function<void(QAction*, std::function<void()>)>& registerCommand);

}  // namespace kalmio::gui
