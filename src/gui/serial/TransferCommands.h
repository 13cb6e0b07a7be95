// The ten entries of "Data-&Transfer from..": each runs its transfer procedure on the
// session's serial link, with the transfer window as its view.
#pragma once

#include <QString>
#include <functional>

#include "core/serial/BatchTransfer.h"

class QAction;
class QtWaitClock;
class Start1;

namespace kalmio {
class Session;
struct InstrumentFamily;
}  // namespace kalmio

namespace kalmio::gui {

class TransferCommands {
public:
    TransferCommands(Session& session, Start1& window, QtWaitClock& clock);

    // Runs the procedure of one entry. False when it could not start (another transfer
    // running, or the port could not be opened; the user has been told).
    bool Run(const InstrumentFamily& family);
    // The same by menu-item name, e.g. "mnuKora1".
    bool Run(const QString& menuItem);
    bool Transferring() const { return running_; }
    BatchTransfer& Transfer() { return transfer_; }

    // Gives each entry found by `action` (by object name) its handler through `registerCommand`.
    // Returns the number of entries connected.
    int Connect(const std::function<QAction*(const QString&)>& action,
                const std::function<void(QAction*, std::function<void()>)>& registerCommand);

private:
    Session& session_;
    QtWaitClock& clock_;
    BatchTransfer transfer_;
    bool running_ = false;
};

}  // namespace kalmio::gui
