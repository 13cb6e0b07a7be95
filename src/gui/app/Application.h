// The program's one object graph: the user interface over Qt, the wait clock, the session
// that owns all state of the run, and the main window that shows it. main() creates one;
// tests create as many as they need, one after the other.
#pragma once

#include <memory>

#include "core/app/Session.h"
#include "gui/app/MDIMain.h"
#include "gui/app/QtHost.h"
#include "gui/app/QtWaitClock.h"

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
    QtWaitClock& Clock() { return clock_; }

private:
    QtHost host_;
    QtWaitClock clock_;
    kalmio::Session session_;
    std::unique_ptr<MDIMain> main_;
};
