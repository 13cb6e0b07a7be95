#include "core/app/WaitClock.h"

#include <chrono>
#include <thread>

#include "core/serial/SerialLink.h"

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

void SystemWaitClock::WaitForInputOrEvent(SerialLink& link, int ms)
{
    link.WaitForInput(ms);
}

}  // namespace kalmio
