// "&Interface" → "Select interface": the port chooser, and storing the port it gives.
#pragma once

#include <QString>
#include <functional>

#include "core/base/CommandRunner.h"

class MDIMain;
class QAction;

namespace kalmio::gui {

// The chooser is a command of its own: nothing else starts while it is open. Escape is
// the chooser's own key (it closes the window).
inline constexpr CommandInfo kPortChooserCommand{"port chooser", false};

// Starts "Select interface": closes the port if it is open, runs the chooser and stores the
// port it gives (O.K.): ComPortNumber, Port.txt and the caption. Closing the chooser without
// O.K., or a stop request (the main window closing), keeps the port. The scans run on the
// command thread; this returns at once. False when another command runs.
bool mnuInterface1_Click(MDIMain& main);

// Gives "mnuInterface1", found by `action`, its command.
void ConnectPortCommands(MDIMain& main, const std::function<QAction*(const QString&)>& action);

}  // namespace kalmio::gui
