// A wait clock on virtual time for tests: sleeping and waiting move the clock forward at
// once, so bounds of minutes are tested in microseconds.
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/WaitClock.h"
#include "core/serial/SerialLink.h"

namespace kalmio::test {

class VirtualClock : public WaitClock {
public:
    std::int64_t now = 0;       // virtual milliseconds
    std::int64_t slept = 0;     // total of Sleep
    int doEvents = 0;
    int waits = 0;              // WaitForInputOrEvent calls
    // Runs after every step of the clock with the milliseconds it moved (0 for DoEvents):
    // scripted instruments and windows act here.
    std::function<void(std::int64_t)> onAdvance;
    // Asked at every stop test after a pending request; true requests a stop then.
    std::function<bool()> stopTest;

    std::int64_t Now() override { return now; }
    void DoEvents() override
    {
        ++doEvents;
        Step(0);
    }
    void Sleep(int ms) override
    {
        if (ms <= 0) return;
        slept += ms;
        Step(ms);
    }
    // Moves on a millisecond at a time and returns early, as a real link does, once new
    // input has arrived (input that was already waiting does not end the wait).
    void WaitForInputOrEvent(InputSource& link, int ms) override
    {
        ++waits;
        const int before = link.InputCount();
        for (int i = 0; i < ms; ++i) {
            link.WaitForInput(0);
            Step(1);
            if (link.InputCount() > before) return;
        }
    }
    bool StopRequested() override
    {
        if (stopTest && stopTest()) stop_.Request();
        return stop_.Take();
    }
    bool StopPending() override
    {
        if (stopTest && stopTest()) stop_.Request();
        return stop_.Requested();
    }

private:
    void Step(std::int64_t ms)
    {
        now += ms;
        if (onAdvance) onAdvance(ms);
    }
};

}  // namespace kalmio::test
