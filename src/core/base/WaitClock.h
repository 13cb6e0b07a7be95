// Waiting and time for the long-running commands: sleeping, waiting for serial input, the
// stop token of the running command (Escape, Ctrl+C, END, closing a window) and a
// monotonic clock. The window program's command thread, the command-line tool and the
// tests (on a virtual clock) each implement it once; every bounded wait reads Now() here.
#pragma once

#include <cstdint>

#include "core/base/StopToken.h"

namespace kalmio {

// Something that receives input a procedure can wait for (the serial link).
class InputSource {
public:
    virtual ~InputSource() = default;
    // Characters waiting to be read.
    virtual int InputCount() = 0;
    // Waits up to `ms` milliseconds for input, returning early when some arrives (or is
    // waiting already).
    virtual void WaitForInput(int ms) = 0;
};

class WaitClock {
public:
    virtual ~WaitClock() = default;

    // Milliseconds on a monotonic clock (not the time of day); only differences count.
    virtual std::int64_t Now() = 0;
    // A stop-check point of a long procedure ("let window messages run"): the window
    // program runs its procedures on a thread of their own, so the windows need nothing
    // here; a procedure reads the stop token right after.
    virtual void DoEvents() {}
    // Sleeps `ms` milliseconds (Delay); a stop request does not shorten it.
    virtual void Sleep(int ms) = 0;
    // Waits up to `ms` milliseconds, returning early when input is waiting on `input` or
    // a stop was requested.
    virtual void WaitForInputOrEvent(InputSource& input, int ms) = 0;

    // The one stop token of the running command.
    StopToken& Stop() { return stop_; }
    // True when a stop was requested since the previous call; the request is taken.
    virtual bool StopRequested() { return stop_.Take(); }
    // True while a stop request is pending; it is not taken (a run that ends at its next
    // pass asks this).
    virtual bool StopPending() { return stop_.Requested(); }
    // Asks the running command to stop, as the Escape key does. Safe from a signal
    // handler and from any thread.
    void RequestStop() { stop_.Request(); }

protected:
    StopToken stop_;
};

// Real time on std::chrono::steady_clock. The command-line tool uses it as it is; the
// window program's command thread builds on it.
class SystemWaitClock : public WaitClock {
public:
    std::int64_t Now() override;
    void Sleep(int ms) override;
    // Waits in slices of at most kStopCheckMs, so that a stop request ends the wait soon.
    void WaitForInputOrEvent(InputSource& input, int ms) override;

    static constexpr int kStopCheckMs = 20;
};

}  // namespace kalmio
