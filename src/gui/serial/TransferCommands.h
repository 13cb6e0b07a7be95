// The ten entries of "Data-&Transfer from..": each starts its transfer procedure as a
// command whose procedure runs on the command thread, on the session's serial link, with
// the transfer window as its view (every call on it carried out on the window thread).
#pragma once

#include <QString>
#include <functional>

#include "core/base/CommandRunner.h"
#include "core/serial/BatchTransfer.h"
#include "gui/app/WindowThreadSeams.h"

class QAction;
class Start1;

namespace kalmio {
class Session;
struct InstrumentFamily;
}  // namespace kalmio

namespace kalmio::gui {

class TransferCommands {
public:
    // Starts a command whose procedure runs on the command thread, and `finished` on the
    // window thread after it (MDIMain::StartThreadCommand); false when another command runs.
    using Launcher = std::function<bool(CommandInfo, std::function<void()> procedure, std::function<void()> finished)>;
    // Gives a menu item such a command (MDIMain::RegisterThreadCommand).
    using Registrar =
        std::function<void(QAction*, CommandInfo, std::function<void()> procedure, std::function<void()> finished)>;

    // A transfer stops on Escape anywhere (and on END, closing its window or the main window).
    static constexpr CommandInfo kCommand{"transfer", true};

    TransferCommands(Session& session, Start1& window, Launcher launch);

    // Starts the procedure of one entry; it runs on the command thread and this returns at
    // once. False when it did not start (another command runs).
    bool Start(const InstrumentFamily& family);
    // The same by menu-item name, e.g. "mnuKora1"; false for an unknown name.
    bool Start(const QString& menuItem);
    // What the procedure of the last transfer that ended answered: false when the user
    // cancelled the save question, or the port could not be opened or configured (the user
    // has been told). Read it once that command has ended.
    bool LastTransferRan() const { return lastRan_; }
    BatchTransfer& Transfer() { return transfer_; }

    // Gives each entry found by `action` (by object name) its command through
    // `registerCommand`. Returns the number of entries connected.
    int Connect(const std::function<QAction*(const QString&)>& action, const Registrar& registerCommand);

private:
    // The procedure of one entry, as it runs on the command thread.
    std::function<void()> Procedure(const InstrumentFamily& family);

    Launcher launch_;
    WindowThreadTransferHost shownWindow_;   // the transfer window as the procedure reaches it
    BatchTransfer transfer_;
    bool lastRan_ = false;
};

}  // namespace kalmio::gui
