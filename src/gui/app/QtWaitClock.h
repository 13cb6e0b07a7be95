// Waiting and time in the window program: window messages run while a command waits, a
// wait for serial input also ends on a window event, and the Escape key counts in every
// window of the program (and, on X11, in other applications' windows) while a command
// watches for it.
#pragma once

#include <QObject>
#include <memory>

#include "core/base/WaitClock.h"

namespace kalmio {
class DesktopEscapeKey;
}

class QtWaitClock final : public QObject, public kalmio::SystemWaitClock {
    Q_OBJECT
public:
    QtWaitClock();
    ~QtWaitClock() override;

    void DoEvents() override;
    void WaitForInputOrEvent(kalmio::InputSource& link, int ms) override;
    bool StopRequested() override;
    bool StopPending() override;

    // While watched, Escape pressed anywhere requests a stop; only presses from now on count.
    void BeginEscapeWatch();
    void EndEscapeWatch();
    bool Watching() const { return watching_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks the desktop's Escape key (at most every few milliseconds) into the stop token.
    void PollDesktopEscape();
    std::unique_ptr<kalmio::DesktopEscapeKey> desktopEscape_;
    bool watching_ = false;
};
