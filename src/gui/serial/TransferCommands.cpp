#include "gui/serial/TransferCommands.h"

#include <QAction>

#include "core/app/Session.h"
#include "core/serial/InstrumentFamily.h"
#include "gui/app/QtWaitClock.h"
#include "gui/serial/Start1.h"

namespace kalmio::gui {

TransferCommands::TransferCommands(Session& session, Start1& window, QtWaitClock& clock)
    : session_(session), clock_(clock), transfer_(session, window)
{
    window.Bind(session);
}

bool TransferCommands::Run(const QString& menuItem)
{
    const InstrumentFamily* f = FindInstrumentFamily(menuItem.toStdString());
    return f && Run(*f);
}

bool TransferCommands::Run(const InstrumentFamily& family)
{
    if (running_) return false;
    running_ = true;
    CommandGuard::Scope command(session_.Guard());
    clock_.BeginEscapeWatch();
    const bool ok = transfer_.Run(family);
    clock_.EndEscapeWatch();
    running_ = false;
    return ok;
}

int TransferCommands::Connect(const std::function<QAction*(const QString&)>& action,
                              const std::function<void(QAction*, std::function<void()>)>& registerCommand)
{
    int connected = 0;
    for (const InstrumentFamily& family : InstrumentFamilies()) {
        QAction* item = action(QString::fromLatin1(family.MenuItem.data(), static_cast<int>(family.MenuItem.size())));
        if (!item) continue;
        const InstrumentFamily* f = &family;
        registerCommand(item, [this, f] { Run(*f); });
        ++connected;
    }
    return connected;
}

}  // namespace kalmio::gui
