// The command runner, the stop token and the system clock's stoppable wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/base/CommandRunner.h"
#include "core/base/WaitClock.h"

namespace kalmio {
namespace {

struct RecordingSurroundings final : CommandSurroundings {
    std::vector<std::string> calls;
    void CommandStarted(const CommandInfo& info) override
    {
        // Records each call in order, adding escape when the command watches for Escape.
        calls.push_back(std::string("start ") + std::string(info.Name) + (info.WatchEscape ? " escape" : ""));
    }
    void CommandEnded(const CommandInfo& info) override { calls.push_back("end " + std::string(info.Name)); }
};

TEST(CommandRunner, HoldsTheGuardRefusesASecondCommandAndSwitchesTheSurroundingsOnAndOff)
{
    CommandGuard guard;
    StopToken stop;
    RecordingSurroundings around;
    int idle = 0;
    guard.SetIdleHook([&] {
        ++idle;
        around.calls.push_back("idle");
    });
    // TryStart must clear this request, or the new command would see a stop at once.
    stop.Request();  // left over from an earlier command
    {
        auto first = RunningCommand::TryStart(guard, stop, &around, {"transfer", true});
        ASSERT_TRUE(first);
        EXPECT_FALSE(stop.Requested()) << "an old request must not end the new command";
        EXPECT_TRUE(guard.Running());
        // While first is alive, the guard refuses a second command and RunExclusive does not run
        // its function.
        EXPECT_FALSE(RunningCommand::TryStart(guard, stop, &around, {"online", false}));
        EXPECT_FALSE(guard.RunExclusive([] { FAIL() << "a menu command ran during a command"; }));
        // Stop() hands back the shared token, so the request shows on stop.
        first->Stop().Request();
        EXPECT_TRUE(stop.Requested());
    }
    // Destroying first at the end of the block ended the command: CommandEnded ran, then the idle
    // hook once, and the guard is free again.
    EXPECT_FALSE(guard.Running());
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(around.calls, (std::vector<std::string>{"start transfer escape", "end transfer", "idle"}));
    // The surroundings may be null.
    EXPECT_TRUE(RunningCommand::TryStart(guard, stop, nullptr, {"print", false}));
}

TEST(StopToken, TakeReadsOnceRequestedStaysUntilCleared)
{
    StopToken stop;
    EXPECT_FALSE(stop.Take());
    stop.Request();
    EXPECT_TRUE(stop.Requested());
    EXPECT_TRUE(stop.Requested());
    // Take returns a pending request and clears it, while Requested only reads it.
    EXPECT_TRUE(stop.Take());
    EXPECT_FALSE(stop.Requested());
    stop.Request();
    stop.Clear();
    EXPECT_FALSE(stop.Take());
}

// Input that never comes.
struct SilentInput final : InputSource {
    int InputCount() override { return 0; }
    // No input ever arrives and each wait sleeps its full time, so only the stop request can end
    // the 60'000 wait early.
    void WaitForInput(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST(SystemWaitClock, AStopRequestFromAnotherThreadEndsALongWaitSoon)
{
    SystemWaitClock clock;
    SilentInput input;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        clock.RequestStop();
    });
    const std::int64_t start = clock.Now();
    clock.WaitForInputOrEvent(input, 60'000);
    const std::int64_t waited = clock.Now() - start;
    stopper.join();
    EXPECT_LT(waited, 10'000) << "the wait ran on past the stop request";
    // StopPending reads the request without clearing it and StopRequested takes it, so the next
    // StopPending is false.
    EXPECT_TRUE(clock.StopPending());
    EXPECT_TRUE(clock.StopRequested());
    EXPECT_FALSE(clock.StopPending());
}

}  // namespace
}  // namespace kalmio
