/*
 * Connects the Help menu's two commands and the transfer window's help request to the help and
 * about windows. The help file's path is rebuilt on every request from the program folder and the
 * file name of the active language. The about window comes from the `info` callback each time it
 * is asked for, so the caller decides when it is made.
 */
#include "gui/help/HelpCommands.h"

#include <QDir>
#include <QFile>

#include "core/ProgramFolder.h"
#include "gui/help/HelpWindow.h"
#include "gui/help/frmInfo1.h"
#include "gui/serial/Start1.h"

namespace kalmio::gui {

QString HelpFilePath()
{
    // QFile::decodeName turns the folder's 8-bit file-system bytes into a QString before the
    // language-dependent file name is joined to it.
    return QDir(QFile::decodeName(kalmio::ProgramFolder().c_str())).filePath(HelpFileName());
}

void ConnectHelpCommands(HelpWindow& help, Start1& transferWindow, std::function<frmInfo1*()> info,
                         const std::function<QAction*(const QString&)>& action,
                         const std::function<void(QAction*, std::function<void()>)>& registerCommand)
{
    HelpWindow* h = &help;
    registerCommand(action(QStringLiteral("mnuHelp1")), [h] { h->ShowFile(HelpFilePath()); });
    // The lambda holds a copy of `info`; showing, raising and activating bring a window that is
    // already open to the front.
    registerCommand(action(QStringLiteral("mnuInfo")), [info] {
        frmInfo1* window = info();
        window->show();
        window->raise();
        window->activateWindow();
    });
    // F1 in the transfer window shows the instructions.
    QObject::connect(&transferWindow, &Start1::helpRequested, h, [h](int) { h->ShowFile(HelpFilePath()); });
}

}  // namespace kalmio::gui
