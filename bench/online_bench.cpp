// Online measurement: the cost of one reading in the run (in memory, with the journal on
// the disk), the latency of kalmio-cli online from the carriage return on the line to the
// row on its stdout (over a pseudo-terminal), and the processor time of a 10 s run on a
// silent instrument. The two kalmio-cli figures need kalmio-cli and kalmio-sim built in
// the same build folder (with the serial link).
#include "FakeHost.h"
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

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (stdoutFd >= 0) dup2(stdoutFd, 1);
        else freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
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
    int out[2];
    if (pipe(out) != 0) return;
    const pid_t cli = Spawn({(BuildFolder() / "kalmio-cli").string(), "online", "kora2-vantage", "--port", "3"}, out[1]);
    close(out[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the run listens after 1 s

    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        const std::string line = "    " + std::to_string(100 + n++ % 50) + ".5 ym FE";
        if (write(master, line.data(), line.size()) < 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = SteadyClock::now();
        if (write(master, "\r\n", 2) != 2) break;
        char buf[256];
        bool row = false;
        while (!row) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            const ssize_t got = read(out[0], buf, sizeof buf);
            if (got <= 0) break;
            row = std::find(buf, buf + got, '\n') != buf + got;
        }
        const double took = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        if (!row) {
            state.SkipWithError("no row arrived");
            break;
        }
        ms.push_back(took);
        state.SetIterationTime(took / 1000);
    }
    kill(cli, SIGINT);
    waitpid(cli, nullptr, 0);
    close(out[0]);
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
        const pid_t sim = Spawn({(BuildFolder() / "kalmio-sim").string(), "kora2-vantage", "--link", link, "--silent"}, -1);
        while (!fs::is_symlink(link)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto start = SteadyClock::now();
        const pid_t cli =
            Spawn({(BuildFolder() / "kalmio-cli").string(), "online", "kora2-vantage", "--port", "3"}, -1);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        kill(cli, SIGINT);
        int status = 0;
        rusage usage{};
        wait4(cli, &status, 0, &usage);
        const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
        kill(sim, SIGTERM);
        waitpid(sim, &status, 0);
        const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(wall);
        state.counters["cpu_seconds"] = cpu;
        state.counters["wall_seconds"] = wall;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SilentRunCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
