#include "gui/serial/PortCommands.h"

#include <QPointer>

#include "gui/app/MDIMain.h"
#include "gui/serial/ComboPort1.h"

namespace kalmio::gui {

void mnuInterface1_Click(MDIMain& main)
{
    kalmio::Session& session = main.Session();
    if (session.Link().IsOpen()) session.Link().Close();
    QPointer<ComboPort1> chooser = new ComboPort1(&main);
    chooser->setWindowFlags(chooser->windowFlags() | Qt::Dialog);
    const std::optional<int> port = chooser->Form_Load(session.ComPortNumber(), session.Clock());
    delete chooser.data();
    if (port) {
        // O.K.: the port shown, or the one kept so far, is stored; the caption names it.
        session.SetComPortNumber(*port);
        main.Speichere_ComPort();
    }
    session.PrepareLink();
    main.FocusMainWindow();
}

void ConnectPortCommands(MDIMain& main, const std::function<QAction*(const QString&)>& action,
                         const std::function<void(QAction*, std::function<void()>)>& registerCommand)
{
    registerCommand(action(QStringLiteral("mnuInterface1")), [&main] { mnuInterface1_Click(main); });
}

}  // namespace kalmio::gui
