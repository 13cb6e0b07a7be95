// The Help menu: "&Instructions" (also F1 in the transfer window) and "I&nfo".
#pragma once

#include <QString>
#include <functional>

class QAction;
class HelpWindow;
class Start1;
class frmInfo1;

namespace kalmio::gui {

// The instructions file in the program folder.
QString HelpFilePath();

// Gives "mnuHelp1" and "mnuInfo", found by `action`, their handlers through
// `registerCommand`; `info` gives the about window (made on first use).
void ConnectHelpCommands(HelpWindow& help, Start1& transferWindow, std::function<frmInfo1*()> info,
                         const std::function<QAction*(const QString&)>& action,
                         const std::function<void(QAction*, std::function<void()>)>& registerCommand);

}  // namespace kalmio::gui
