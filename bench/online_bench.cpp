// Online measurement: the cost of one reading in the run (in memory, with the journal on
// the disk), the latency of kalmio-cli online from the carriage return on the line to the
// row on its stdout (over a pseudo-terminal), and the processor time of a 10 s run on a
// silent instrument. The two kalmio-cli figures need kalmio-cli and kalmio-sim built in
// the same build folder (with the serial link).
#include "FakeHost.h"
#include "Process.h"
#include "VirtualClock.h"
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app/Session.h"
#include "core/online/OnlineMeasurement.h"

namespace {

using namespace kalmio;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

class MemoryLink final : public SerialLink {
public:
    std::string input;
    std::size_t pos = 0;
    void SetPort(int) override {}
    int Port() const override { return 1; }
    LinkStatus SetSettings(const std::string&) override { return {}; }
    std::string Settings() const override { return {}; }
    LinkStatus Open() override { return {}; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    void SetReceiveMode(ReceiveMode) override {}
    void SetReadLength(int) override {}
    void SetDiscardNulls(bool) override {}
    void SetStopAtEof(bool) override {}
    void SetReceiveThreshold(int) override {}
    void SetSendThreshold(int) override {}
    LinkStatus SetRts(bool) override { return {}; }
    LinkStatus SetDtr(bool) override { return {}; }
    int InputCount() override { return static_cast<int>(input.size() - pos); }
    void ClearInput() override { pos = input.size(); }
    void ClearOutput() override {}
    LinkStatus Read(std::string& into) override { return ReadAtMost(1, into); }
    LinkStatus ReadAtMost(std::size_t max, std::string& into) override
    {
        // One line per read, as an instrument's lines arrive one by one.
        const std::size_t cr = input.find('\r', pos);
        const std::size_t n = std::min({max, input.size() - pos, cr == std::string::npos ? max : cr + 1 - pos});
        into.append(input, pos, n);
        pos += n;
        return {};
    }
    LinkStatus Write(const std::string&) override { return {}; }
    int LastEvent() override { return kEventReceive; }
    LinkStatus LineStatus() override { return {}; }
    void WaitForInput(int) override {}
};

struct NullView final : OnlineView {
    void ShowOnline() override {}
    void HideOnline() override {}
    void SetValueText(const std::string&) override {}
    void SetUnitText(const std::string&) override {}
};

fs::path TempFolder(const char* what)
{
    const fs::path dir = fs::temp_directory_path() / (std::string("kalmio-bench-") + what + "-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

// A whole run of N readings in memory: the time per reading shows whether it grows with
// the set (the views are the core's; the windows' own cost is measured with the GUI).
void BM_OnlineRunPerReading(benchmark::State& state)
{
    const auto readings = static_cast<int>(state.range(0));
    std::string lines;
    for (int i = 0; i < readings; ++i) lines += "    " + std::to_string(100 + i % 50) + ".5 ym FE\r\n";
    const fs::path dir = TempFolder("run");
    for (auto _ : state) {
        auto owned = std::make_unique<MemoryLink>();
        MemoryLink& link = *owned;
        link.input = lines;
        kalmio::test::FakeHost host;
        kalmio::test::VirtualClock clock;
        clock.stopTest = [&] { return link.pos >= link.input.size(); };
        Session session(host, clock, std::move(owned), dir);
        NullView view;
        OnlineMeasurement online(session, view);
        online.StartDelayMs = 0;
        online.AskSaveAtEnd = false;
        online.mnuOnlineKora2Vantage_Click();
        if (online.ReadingsTaken() != readings) state.SkipWithError("readings were lost");
    }
    state.SetItemsProcessed(state.iterations() * readings);
    fs::remove_all(dir);
}
BENCHMARK(BM_OnlineRunPerReading)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

fs::path BuildFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

bool HaveTools()
{
    return fs::exists(BuildFolder() / "kalmio-cli") && fs::exists(BuildFolder() / "kalmio-sim");
}

// A program in the background; its standard output captured or thrown away.
kalmio::test::Command Program(std::vector<std::string> args, bool captureOutput)
{
    kalmio::test::Command command(std::move(args));
    if (!captureOutput) command.out = kalmio::test::Stream::Null();
    command.err = kalmio::test::Stream::Null();
    return command;
}

// From the carriage return written on the line to the row on kalmio-cli's stdout.
void BM_CliLatencyCrToRow(benchmark::State& state)
{
    if (!HaveTools()) {
        state.SkipWithError("kalmio-cli and kalmio-sim are not built beside the benchmark");
        return;
    }
    const fs::path dir = TempFolder("latency");
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    const fs::path tty = dir / "tty";
    fs::create_symlink(ptsname(master), tty);
    setenv("KALMIO_HOME", dir.c_str(), 1);
    setenv("KALMIO_COM3", tty.c_str(), 1);
    kalmio::test::Process cli(
        Program({(BuildFolder() / "kalmio-cli").string(), "online", "kora2-vantage", "--port", "3"}, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the run listens after 1 s

    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        const std::string line = "    " + std::to_string(100 + n++ % 50) + ".5 ym FE";
        if (write(master, line.data(), line.size()) < 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::size_t shown = cli.Out().size();
        const auto start = SteadyClock::now();
        if (write(master, "\r\n", 2) != 2) break;
        const bool row = cli.WaitForOutput(
            [&](const std::string& out) { return out.find('\n', shown) != std::string::npos; }, 2000);
        const double took = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        if (!row) {
            state.SkipWithError("no row arrived");
            break;
        }
        ms.push_back(took);
        state.SetIterationTime(took / 1000);
    }
    cli.Signal(SIGINT);
    cli.Wait();
    close(master);
    fs::remove_all(dir);
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_CliLatencyCrToRow)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// kalmio-cli online waits 10 s on a KORA-2 Vantage that never sends; Ctrl+C then ends it.
void BM_SilentRunCpu(benchmark::State& state)
{
    if (!HaveTools()) {
        state.SkipWithError("kalmio-cli and kalmio-sim are not built beside the benchmark");
        return;
    }
    const fs::path dir = TempFolder("silent");
    const std::string link = (dir / "ttyA").string();
    setenv("KALMIO_HOME", dir.c_str(), 1);
    setenv("KALMIO_COM3", link.c_str(), 1);
    for (auto _ : state) {
        kalmio::test::Process sim(
            Program({(BuildFolder() / "kalmio-sim").string(), "kora2-vantage", "--link", link, "--silent"}, false));
        sim.WaitUntil([&] { return fs::is_symlink(link); }, 10000);
        const auto start = SteadyClock::now();
        kalmio::test::Process cli(
            Program({(BuildFolder() / "kalmio-cli").string(), "online", "kora2-vantage", "--port", "3"}, false));
        std::this_thread::sleep_for(std::chrono::seconds(10));  // the wait being measured
        cli.Signal(SIGINT);
        const double cpu = cli.Wait().cpuSeconds;
        const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
        sim.Signal(SIGTERM);
        sim.Wait();
        state.SetIterationTime(wall);
        state.counters["cpu_seconds"] = cpu;
        state.counters["wall_seconds"] = wall;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SilentRunCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
