// View > "Acceptance": the Acceptance window as a child of the frame, opened on demand.
#pragma once

#include <QString>
#include <functional>

class MDIMain;
class QAction;

namespace kalmio::gui {

class AcceptanceWindow;

// Creates the window (hidden) in the frame's MDI area, bound to the frame's set, and gives
// the switch "mnuAcceptance" its command: it shows the window or hides it again.
AcceptanceWindow* ConnectAcceptanceCommands(MDIMain& main, const std::function<QAction*(const QString&)>& action,
                                            const std::function<void(QAction*, std::function<void()>)>& registerCommand);

}  // namespace kalmio::gui
