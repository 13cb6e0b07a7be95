// The one place where a stop of the running command is asked for and read: the Escape
// key, the END button, closing a window, Ctrl+C and the termination signals all end in
// Request(); the procedures read it at their stop-check points.
#pragma once

#include <atomic>

namespace kalmio {

class StopToken {
public:
    // Asks the running command to stop. Lock-free: safe from a signal handler and from
    // any thread.
    void Request() noexcept { requested_.store(true, std::memory_order_release); }
    // True while a request is pending; it stays until taken or cleared.
    bool Requested() const noexcept { return requested_.load(std::memory_order_acquire); }
    // True when a request was pending; the request is taken.
    bool Take() noexcept { return requested_.exchange(false, std::memory_order_acq_rel); }
    // Forgets a request (a new command starts: an old request does not end it).
    void Clear() noexcept { requested_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> requested_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace kalmio
