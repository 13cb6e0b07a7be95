// The program's one object graph: the user interface over Qt, the wait clock, the command
// thread and what a running command switches on, the session that owns all state of the
// run, and the main window that shows it. main() creates one;
// tests create as many as they need, one after the other.
#pragma once

#include <memory>

#include "core/app/Session.h"
#include "gui/app/CommandSurroundings.h"
#include "gui/app/CommandThread.h"
#include "gui/app/MDIMain.h"
#include "gui/app/QtHost.h"
#include "gui/app/WindowThreadSeams.h"

namespace kalmio {
class SerialLink;
}

class KalmioApplication {
public:
    // `link` is the serial link of the session; the serial port over QSerialPort when none.
    explicit KalmioApplication(std::unique_ptr<kalmio::SerialLink> link = nullptr);
    ~KalmioApplication();
    KalmioApplication(const KalmioApplication&) = delete;
    KalmioApplication& operator=(const KalmioApplication&) = delete;

    MDIMain& Main() { return *main_; }
    kalmio::Session& Session() { return session_; }
    QtHost& Host() { return host_; }
    kalmio::SystemWaitClock& Clock() { return clock_; }
    kalmio::gui::CommandThread& Commands() { return commands_; }
    kalmio::gui::QtCommandSurroundings& Surroundings() { return surroundings_; }

private:
    QtHost host_;
    kalmio::gui::WindowThreadHost shownHost_{host_};   // host_ as the command thread reaches it
    // The procedures wait on it on the command thread (waits end early on a stop request).
    kalmio::SystemWaitClock clock_;
    kalmio::gui::QtCommandSurroundings surroundings_{clock_.Stop()};
    kalmio::Session session_;
    // Declared after the session: a procedure still running ends before the session goes.
    kalmio::gui::CommandThread commands_;
    std::unique_ptr<MDIMain> main_;
};
