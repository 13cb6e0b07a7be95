// The wait clock of the whole test tree, on virtual time: sleeping and waiting move the
// clock forward at once, so bounds of minutes are tested in microseconds.
//
// A wait for input (WaitForInputOrEvent) passes in one of three ways:
//  - InputWait::NewInput (the default): a millisecond at a time, returning early, as a
//    real link does, once new input has arrived (input that was already waiting does not
//    end the wait). Instruments in the test drive the input from onAdvance or by the time.
//  - InputWait::AnyInput: a millisecond at a time, returning at once while any input is
//    waiting (a wait that lasts exactly until the next byte is there).
//  - InputWait::BySource: the whole wait is handed to the input source, which keeps the
//    line's time itself and moves it on (the scripted line of the unit tests); the clock's
//    time moves with it. Sleeping and letting events run still go through onAdvance, where
//    the test moves the line on.
// A stop is requested at a chosen stop test (stopAtTest), or whenever stopTest says so.
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/WaitClock.h"

namespace kalmio::test {

class VirtualClock : public WaitClock {
public:
    enum class InputWait { NewInput, AnyInput, BySource };
    InputWait inputWait = InputWait::NewInput;

    std::int64_t now = 0;       // virtual milliseconds
    std::int64_t slept = 0;     // total of Sleep
    int doEvents = 0;
    int waits = 0;              // WaitForInputOrEvent calls
    // Runs after every step of the clock with the milliseconds it moved (0 for DoEvents):
    // scripted instruments and windows act here.
    std::function<void(std::int64_t)> onAdvance;
    // Asked at every stop test; true requests a stop then.
    std::function<bool()> stopTest;
    int stopAtTest = -1;        // a stop is requested at this stop test (0 = the first); -1: none
    int stopTests = 0;          // stop tests so far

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
    void WaitForInputOrEvent(InputSource& input, int ms) override
    {
        ++waits;
        if (inputWait == InputWait::BySource) {
            input.WaitForInput(ms);
            now += ms;
            return;
        }
        const int before = inputWait == InputWait::AnyInput ? 0 : input.InputCount();
        if (inputWait == InputWait::AnyInput && input.InputCount() > 0) return;
        for (int i = 0; i < ms; ++i) {
            input.WaitForInput(0);
            Step(1);
            if (input.InputCount() > before) return;
        }
    }
    bool StopRequested() override
    {
        if (StopNow()) stop_.Request();
        return stop_.Take();
    }
    bool StopPending() override
    {
        if (StopNow()) stop_.Request();
        return stop_.Requested();
    }

private:
    bool StopNow()
    {
        const int test = stopTests++;
        return test == stopAtTest || (stopTest && stopTest());
    }
    void Step(std::int64_t ms)
    {
        now += ms;
        if (onAdvance) onAdvance(ms);
    }
};

}  // namespace kalmio::test
