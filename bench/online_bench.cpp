// Online measurement: the cost of one reading in the run (in memory, with the journal on
// the disk), the latency of kalmio-cli online from the carriage return on the line to the
// row on its stdout (over a pseudo-terminal), the processor time of a 10 s run on a
// silent instrument, a burst of 1000 readings at 38400 baud with the program folder on the
// disk, a run on a slow disk (each sync 50 ms) with a reading every 20 ms, and the memory
// of restoring a journal of 2.8 million readings. The kalmio-cli figures need kalmio-cli
// and kalmio-sim built in the same build folder (with the serial link).
#include "ReceiveOnlyLink.h"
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
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app/Session.h"
#include "core/base/WaitClock.h"
#include "core/online/Journal.h"
#include "core/online/OnlineMeasurement.h"

namespace {

using namespace kalmio;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

class MemoryLink final : public kalmio::test::ReceiveOnlyLink {
public:
    std::string input;
    std::size_t pos = 0;
    int InputCount() override { return static_cast<int>(input.size() - pos); }
    void ClearInput() override { pos = input.size(); }
    LinkStatus ReadAtMost(std::size_t max, std::string& into) override
    {
        // One line per read, as an instrument's lines arrive one by one.
        const std::size_t cr = input.find('\r', pos);
        const std::size_t n = std::min({max, input.size() - pos, cr == std::string::npos ? max : cr + 1 - pos});
        into.append(input, pos, n);
        pos += n;
        return {};
    }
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

// 1000 readings back to back at 38400 baud (each line's bytes at the line's pace), the
// program folder on the disk: how long after the instrument's last carriage return the
// last row is on kalmio-cli's stdout.
void BM_CliBurstAt38400OnDisk(benchmark::State& state)
{
    if (!HaveTools()) {
        state.SkipWithError("kalmio-cli and kalmio-sim are not built beside the benchmark");
        return;
    }
    constexpr int kReadings = 1000;
    constexpr double kBytesPerSecond = 38400.0 / 10;  // 8 data bits, a start and a stop bit
    const fs::path dir = fs::path("/var/tmp") / ("kalmio-bench-burst-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (auto _ : state) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        const fs::path tty = dir / "tty";
        fs::remove(tty);
        fs::create_symlink(ptsname(master), tty);
        setenv("KALMIO_HOME", dir.c_str(), 1);
        setenv("KALMIO_COM3", tty.c_str(), 1);
        kalmio::test::Process cli(
            Program({(BuildFolder() / "kalmio-cli").string(), "online", "kora2-vantage", "--port", "3"}, true));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the run listens after 1 s
        const auto start = SteadyClock::now();
        std::size_t sent = 0;
        SteadyClock::time_point lastCr{};
        for (int i = 1; i <= kReadings; ++i) {
            const std::string line = "    " + std::to_string(i) + ".5 ym FE\r\n";
            sent += line.size();
            std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>(sent * 1e6 / kBytesPerSecond)));
            if (write(master, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
            lastCr = SteadyClock::now();
        }
        const std::string last = "\n" + std::to_string(kReadings) + ": ";
        const bool all = cli.WaitForOutput([&](const std::string& out) { return out.find(last) != std::string::npos; },
                                           20000);
        const double after = std::chrono::duration<double, std::milli>(SteadyClock::now() - lastCr).count();
        cli.Signal(SIGINT);
        cli.Wait();
        close(master);
        if (!all) {
            state.SkipWithError("not every row arrived");
            break;
        }
        state.SetIterationTime(after / 1000);
        state.counters["last_row_after_last_cr_ms"] = after;
        state.counters["line_seconds"] = sent / kBytesPerSecond;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_CliBurstAt38400OnDisk)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A line that brings a reading every `gapMs` on the real clock.
class PacedLink final : public kalmio::test::ReceiveOnlyLink {
public:
    std::vector<std::pair<SteadyClock::time_point, std::string>> lines;
    std::size_t next = 0;
    int InputCount() override { return next < lines.size() && lines[next].first <= SteadyClock::now() ? 1 : 0; }
    void ClearInput() override {}
    LinkStatus ReadAtMost(std::size_t, std::string& into) override
    {
        while (next < lines.size() && lines[next].first <= SteadyClock::now()) into += lines[next++].second;
        return {};
    }
    void WaitForInput(int ms) override
    {
        auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
        if (next < lines.size()) until = std::min(until, lines[next].first);
        std::this_thread::sleep_until(until);
    }
};

struct TimedView final : OnlineView {
    std::vector<SteadyClock::time_point> shown;
    void ShowOnline() override {}
    void HideOnline() override {}
    void SetValueText(const std::string&) override {}
    void SetUnitText(const std::string&) override {}
    void RowAppended(std::size_t, const std::string&) override { shown.push_back(SteadyClock::now()); }
};

// A slow disk (each sync takes 50 ms, through the journal's sync seam) and a reading every
// 20 ms: how late a row is shown after its reading arrived, and how long a row shown waits
// until it is on the disk.
void BM_SlowSyncReadingEvery20ms(benchmark::State& state)
{
    constexpr int kReadings = 150;
    const fs::path dir = TempFolder("slowsync");
    for (auto _ : state) {
        auto owned = std::make_unique<PacedLink>();
        PacedLink& link = *owned;
        kalmio::test::FakeHost host;
        SystemWaitClock clock;
        Session session(host, clock, std::move(owned), dir);
        TimedView view;
        std::vector<std::pair<SteadyClock::time_point, std::size_t>> syncs;  // done, rows shown before it began
        session.OnlineJournal().SyncFile = [&](int fd) {
            const std::size_t rows = view.shown.size();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int r = ::fdatasync(fd);
            syncs.emplace_back(SteadyClock::now(), rows);
            return r;
        };
        OnlineMeasurement online(session, view);
        online.StartDelayMs = 0;
        online.AskSaveAtEnd = false;
        const auto start = SteadyClock::now() + std::chrono::milliseconds(100);
        for (int i = 0; i < kReadings; ++i)
            link.lines.emplace_back(start + std::chrono::milliseconds(20 * i), "    " + std::to_string(100 + i % 50) + ".5 ym FE\r\n");
        std::atomic<bool> done{false};
        std::thread stopper([&] {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * kReadings + 500));
            clock.RequestStop();
            done = true;
        });
        online.mnuOnlineKora2Vantage_Click();
        stopper.join();
        if (view.shown.size() != static_cast<std::size_t>(kReadings)) {
            state.SkipWithError("readings were lost");
            break;
        }
        double maxLag = 0, maxToDisk = 0;
        std::size_t s = 0;
        for (std::size_t i = 0; i < view.shown.size(); ++i) {
            maxLag = std::max(maxLag, std::chrono::duration<double, std::milli>(view.shown[i] - link.lines[i].first).count());
            while (s < syncs.size() && syncs[s].second <= i) ++s;
            if (s < syncs.size())
                maxToDisk = std::max(maxToDisk, std::chrono::duration<double, std::milli>(syncs[s].first - view.shown[i]).count());
        }
        state.counters["max_row_lag_ms"] = maxLag;
        state.counters["max_shown_to_disk_ms"] = maxToDisk;
        state.counters["syncs"] = static_cast<double>(syncs.size());
        state.counters["run_seconds"] = kReadings * 0.02;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_SlowSyncReadingEvery20ms)->Iterations(1)->Unit(benchmark::kSecond);

// A journal of 2.8 million readings (a run of about 4 hours at 200 readings a second),
// restored: `kalmio-cli online --restore --save` (the restore the window program does at
// start-up, then the save), in a process of its own: its peak memory.
void BM_RestoreJournalOf2_8MillionReadings(benchmark::State& state)
{
    if (!HaveTools()) {
        state.SkipWithError("kalmio-cli is not built beside the benchmark");
        return;
    }
    constexpr int kRows = 2'800'000;
    const fs::path dir = TempFolder("restore");
    {
        std::ofstream out(Journal::PathIn(dir), std::ios::binary);
        out << "KALMIO ONLINE JOURNAL 1\r\nU \xB5m\r\nM 0\r\n";
        for (int i = 1; i <= kRows; ++i) out << "R " << i << ": " << 100 + i % 900 << ".5 \xB5m  FE\r\n";
    }
    const double journalMb = static_cast<double>(fs::file_size(Journal::PathIn(dir))) / (1 << 20);
    setenv("KALMIO_HOME", dir.c_str(), 1);
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        kalmio::test::Process cli(Program(
            {(BuildFolder() / "kalmio-cli").string(), "online", "--restore", "--save", (dir / "back.mes").string()}, false));
        const kalmio::test::ProcessResult r = cli.Wait();
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        if (r.status != 0) {
            state.SkipWithError("the restore failed");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["peak_mb"] = static_cast<double>(r.maxRssKb) / 1024;
        state.counters["journal_mb"] = journalMb;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_RestoreJournalOf2_8MillionReadings)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
