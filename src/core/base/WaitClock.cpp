/*
 * Real time for the commands on std::chrono::steady_clock. Sleeps run to their end; input waits
 * run in slices of at most kStopCheckMs, so a stop request ends them within one slice.
 */
#include "core/base/WaitClock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kalmio {

std::int64_t SystemWaitClock::Now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemWaitClock::Sleep(int ms)
{
    if (ms <= 0) return;
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(ms);
    // sleep_until may wake early on a signal; keep sleeping until the end is reached.
    while (clock::now() < end) std::this_thread::sleep_until(end);
}

void SystemWaitClock::WaitForInputOrEvent(InputSource& input, int ms)
{
    const std::int64_t end = Now() + std::max(ms, 0);
    for (;;) {
        const std::int64_t left = end - Now();
        input.WaitForInput(static_cast<int>(std::clamp<std::int64_t>(left, 0, kStopCheckMs)));
        // When the time left fit in the slice just waited, the wait is over. Example: ms = 50
        // waits 20, 20, then 10 ms.
        if (left <= kStopCheckMs || input.InputCount() > 0 || stop_.Requested()) return;
    }
}

}  // namespace kalmio
