/*
 * Connects each instrument family's menu item, found by object name, to a handler. The handler
 * sets the window's serial port from portNumber while the port is closed, then runs that family's
 * transfer in the window. Items that are not found are skipped and not counted.
 */
#include "gui/serial/TransferMenu.h"

#include <QAction>

#include "core/serial/InstrumentFamily.h"
#include "gui/serial/Start1.h"

namespace kalmio::gui {

int ConnectTransferMenu(Start1& window, const TransferMenuHooks& hooks)
{
    int connected = 0;
    for (const InstrumentFamily& family : InstrumentFamilies()) {
        // Without an action hook, every item counts as missing and nothing is connected.
        QAction* item = hooks.action ? hooks.action(QString::fromLatin1(family.MenuItem.data(),
                                                                        static_cast<int>(family.MenuItem.size())))
                                     : nullptr;
        if (!item) continue;
        const InstrumentFamily* f = &family;
        auto portNumber = hooks.portNumber;
        hooks.registerCommand(item, [&window, f, portNumber] {
            // The port number changes only while the port is closed.
            if (portNumber && !window.Link().IsOpen()) window.Link().SetPort(portNumber());
            window.RunTransfer(*f);
        });
        ++connected;
    }
    return connected;
}

}  // namespace kalmio::gui
