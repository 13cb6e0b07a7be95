// The ten entries of "Data-&Transfer from.." connected to the transfer window.
#pragma once

#include <QString>
#include <functional>

class QAction;
class Start1;

namespace kalmio::gui {

struct TransferMenuHooks {
    // The menu item with this object name (e.g. "mnuKora1"); null when there is none.
    std::function<QAction*(const QString&)> action;
    // Gives the item its handler and enables it.
    std::function<void(QAction*, std::function<void()>)> registerCommand;
    // The COM port the program works with (ComPortNumber).
    std::function<int()> portNumber;
};

// Each entry runs its transfer procedure in `window` on the port of the moment.
// Returns the number of entries connected.
int ConnectTransferMenu(Start1& window, const TransferMenuHooks& hooks);

}  // namespace kalmio::gui
