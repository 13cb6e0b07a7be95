// Receive loop throughput on an in-memory link, and the processor time kalmio-cli spends
// while a transfer waits on a silent instrument (needs the serial build).
#include "ReceiveOnlyLink.h"
#include "FakeHost.h"
#include "Process.h"
#include "VirtualClock.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/app/Session.h"
#include "core/serial/BatchTransfer.h"

#if defined(KALMIO_CLI_PATH) && defined(KALMIO_SIM_PATH)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#endif

namespace {

using namespace kalmio;

// Everything waiting at once; one character per Read as on the wire.
class MemoryLink final : public kalmio::test::ReceiveOnlyLink {
public:
    // All the characters the link will ever deliver; pos counts those already read, so InputCount
    // is the unread rest.
    std::string input;
    std::size_t pos = 0;
    int InputCount() override { return static_cast<int>(input.size() - pos); }
    void ClearInput() override { pos = input.size(); }
    // Hands out at most max of the unread characters and returns a default status whether or not
    // any were left, so a drained link reads as a quiet one.
    LinkStatus ReadAtMost(std::size_t max, std::string& into) override
    {
        const std::size_t n = std::min(max, input.size() - pos);
        into.append(input, pos, n);
        pos += n;
        return {};
    }
};


// A transfer window that does nothing, so drawing and progress updates add no time to the receive
// loop.
class QuietWindow final : public TransferHost {
public:
    void ShowTransferWindow() override {}
    void HideTransferWindow() override {}
    void SetInstruction(const std::string&) override {}
    void SetInstructionVisible(bool) override {}
    void ShowProgress(bool) override {}
    void ShowPicture(bool) override {}
    void SetProgress(float, float) override {}
};

void BM_ReceivePrintout10k(benchmark::State& state)
{
    // A header, 10000 reading lines and an End line, each ending in CRLF as a printout; built
    // once, outside the timed loop.
    std::string printout = "HOLTAR-SENSOR\r\nDate : 12.05.26\r\n";
    for (int i = 1; i <= 10000; ++i) printout += "  " + std::to_string(i) + ":     125.5 ym FE\r\n";
    printout += "End\r\n";
    for (auto _ : state) {
        // Each iteration needs a fresh link and session, because receiving consumes the link's
        // input.
        auto link = std::make_unique<MemoryLink>();
        link->input = printout;
        kalmio::test::FakeHost host;
        kalmio::test::VirtualClock clock;
        Session session(host, clock, std::move(link), "/nonexistent-kalmio");
        QuietWindow window;
        BatchTransfer transfer(session, window);
        transfer.ProgressMaximum = 300;
        transfer.Receive_Printout(0);
        // Keeps the received buffer in use so the receive work is not optimised away.
        benchmark::DoNotOptimize(session.Work().Parser().TransferBuffer.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(printout.size()));
}
BENCHMARK(BM_ReceivePrintout10k)->Unit(benchmark::kMillisecond);

#if defined(KALMIO_CLI_PATH) && defined(KALMIO_SIM_PATH)
// A program in the background with its output thrown away.
kalmio::test::Command Quiet(std::vector<std::string> args)
{
    kalmio::test::Command command(std::move(args));
    command.out = command.err = kalmio::test::Stream::Null();
    return command;
}

// kalmio-cli waits 10 s for a KORA-2 FE-S / FN that never sends; Ctrl+C then ends it.
void BM_SilentInstrumentCpu(benchmark::State& state)
{
    namespace fs = std::filesystem;
    // One directory per process id holds the home folder and the link path; the two environment
    // variables point kalmio-cli at them, and the port 3 given on its command line pairs with
    // KALMIO_COM3.
    const fs::path dir = fs::temp_directory_path() / ("kalmio-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "home");
    const std::string link = (dir / "ttyA").string();
    setenv("KALMIO_HOME", (dir / "home").c_str(), 1);
    setenv("KALMIO_COM3", link.c_str(), 1);
    for (auto _ : state) {
        kalmio::test::Process sim(Quiet({KALMIO_SIM_PATH, "kora2-fn", "--link", link, "--silent"}));
        // The timer starts only after the simulator has created its link path, so the simulator's
        // start-up is not measured.
        sim.WaitUntil([&] { return fs::is_symlink(link); }, 10000);
        const auto start = std::chrono::steady_clock::now();
        kalmio::test::Process cli(Quiet({KALMIO_CLI_PATH, "transfer", "kora2-fn", "--port", "3"}));
        std::this_thread::sleep_for(std::chrono::seconds(10));  // the wait being measured
        cli.Signal(SIGINT);
        // Processor time is read from the ended process, so it covers the whole wait and the
        // shutdown after SIGINT.
        const double cpu = cli.Wait().cpuSeconds;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sim.Signal(SIGTERM);
        sim.Wait();
        // Manual time makes the reported time the wall span from starting kalmio-cli until it has
        // ended.
        state.SetIterationTime(wall);
        state.counters["cpu_seconds"] = cpu;
        state.counters["wall_seconds"] = wall;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SilentInstrumentCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
#endif

}  // namespace
