// Waiting and time for the long-running commands: letting window messages run, sleeping,
// waiting for serial input or a window event, the stop test (Escape, Ctrl+C, END, closing
// the main window) and a monotonic clock. The GUI, the command-line tool and the tests
// (on a virtual clock) each implement it once; every bounded wait reads Now() from here.
#pragma once

#include <atomic>
#include <cstdint>

namespace kalmio {

class SerialLink;

class WaitClock {
public:
    virtual ~WaitClock() = default;

    // Milliseconds on a monotonic clock (not the time of day); only differences count.
    virtual std::int64_t Now() = 0;
    // Lets pending window messages run once (nothing to do in a terminal).
    virtual void DoEvents() = 0;
    // Sleeps `ms` milliseconds without letting window messages run (Delay).
    virtual void Sleep(int ms) = 0;
    // Waits up to `ms` milliseconds, returning early when serial input is waiting on
    // `link` or (in a window program) a window event arrived.
    virtual void WaitForInputOrEvent(SerialLink& link, int ms) = 0;
    // True when a stop was requested since the previous call (the Escape key, Ctrl+C or a
    // termination signal, the END button, closing the main window); the request is taken.
    virtual bool StopRequested() = 0;
    // Asks the running command to stop, as the Escape key does. Safe from a signal handler
    // in the terminal implementation.
    virtual void RequestStop() = 0;
};

// Real time on std::chrono::steady_clock; no window messages. The command-line tool uses
// it as it is; the GUI builds on it.
class SystemWaitClock : public WaitClock {
public:
    std::int64_t Now() override;
    void DoEvents() override {}
    void Sleep(int ms) override;
    void WaitForInputOrEvent(SerialLink& link, int ms) override;
    bool StopRequested() override { return stop_.exchange(false); }
    void RequestStop() override { stop_.store(true); }

private:
    std::atomic<bool> stop_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace kalmio
