/*
 * Turns each instrument family into a procedure for the command thread that runs the shared
 * BatchTransfer and records its answer in lastRan_. Start hands one procedure to the launcher;
 * Connect registers one per menu item it finds.
 */
#include "gui/serial/TransferCommands.h"

#include <QAction>

#include "core/app/Session.h"
#include "core/serial/InstrumentFamily.h"
#include "gui/serial/Start1.h"

namespace kalmio::gui {

// shownWindow_ is declared before transfer_, so it is already constructed when transfer_ receives
// it.
TransferCommands::TransferCommands(Session& session, Start1& window, Launcher launch)
    : launch_(std::move(launch)), shownWindow_(window), transfer_(session, shownWindow_)
{
    window.Bind(session);
}

std::function<void()> TransferCommands::Procedure(const InstrumentFamily& family)
{
    // Only a pointer to the family is kept, so the family must outlive the procedure.
    const InstrumentFamily* f = &family;
    return [this, f] { lastRan_ = transfer_.Run(*f); };
}

bool TransferCommands::Start(const QString& menuItem)
{
    const InstrumentFamily* f = FindInstrumentFamily(menuItem.toStdString());
    return f && Start(*f);
}

bool TransferCommands::Start(const InstrumentFamily& family)
{
    return launch_ && launch_(kCommand, Procedure(family), {});
}

int TransferCommands::Connect(const std::function<QAction*(const QString&)>& action, const Registrar& registerCommand)
{
    int connected = 0;
    for (const InstrumentFamily& family : InstrumentFamilies()) {
        QAction* item = action(QString::fromLatin1(family.MenuItem.data(), static_cast<int>(family.MenuItem.size())));
        if (!item) continue;
        registerCommand(item, kCommand, Procedure(family), {});
        ++connected;
    }
    return connected;
}

}  // namespace kalmio::gui
