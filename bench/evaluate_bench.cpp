// Evaluation of printouts and .mes files of growing size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FakeHost.h"
#include "Process.h"
#include "VirtualClock.h"
#include "core/data/ChartFeed.h"
#include "core/data/Host.h"
#include "core/data/Workspace.h"

namespace {


std::string Printout(int n)
{
    std::string t = "HOLTAR-SENSOR\r\nDate : 12.05.12\r\nLow  : 90\r\nHigh : 130\r\n";
    for (int i = 1; i <= n; ++i)
        t += std::to_string(i) + ":  " + std::to_string(80 + (i * 37) % 60) + "." + std::to_string(i % 10) + " ym FE\r\n";
    return t + "End\r\n";
}

void BM_EvaluatePrintout(benchmark::State& state)
{
    // The printout is built once, outside the timed loop.
    const std::string text = Printout(static_cast<int>(state.range(0)));
    kalmio::test::FakeHost host;
    kalmio::NullChartFeed charts;
    kalmio::test::VirtualClock clock;
    kalmio::Workspace ws(host, clock, charts, std::filesystem::temp_directory_path());
    for (auto _ : state) {
        // Every iteration resets, loads the same text and evaluates it again, so each one starts
        // from the same state.
        ws.Reset_Statistic();
        ws.SetTransferText(text);
        ws.Auswerten();
        benchmark::DoNotOptimize(ws.Set().Lines.data());
    }
    // With Complexity(oN) the library fits a linear cost over 1,000, 10,000 and 100,000 readings.
    // Items processed gives readings per second.
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvaluatePrintout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Members are built in declaration order, so host, charts, dir and clock all exist before ws takes
// references to them. The constructor evaluates a 10,000-reading printout so that ws holds a set
// to save or reopen.
struct MesFixture {
    kalmio::test::FakeHost host;
    kalmio::NullChartFeed charts;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kalmio-bench";
    kalmio::test::VirtualClock clock;
    kalmio::Workspace ws{host, clock, charts, dir};
    MesFixture()
    {
        std::filesystem::create_directories(dir);
        ws.Reset_Statistic();
        ws.SetTransferText(Printout(10000));
        ws.Auswerten();
    }
    // Removes the shared "kalmio-bench" folder with the saved file.
    ~MesFixture() { std::filesystem::remove_all(dir); }
};

void BM_SaveMes10k(benchmark::State& state)
{
    // The fixture is built outside the loop. Each iteration overwrites the same bench.mes.
    MesFixture f;
    for (auto _ : state) {
        auto r = f.ws.SaveToFile(f.dir / "bench.mes");
        if (!r.ok) state.SkipWithError(r.error.c_str());
    }
}
BENCHMARK(BM_SaveMes10k)->Unit(benchmark::kMillisecond);

void BM_OpenMes10k(benchmark::State& state)
{
    MesFixture f;
    // Saved once before the loop, so every iteration opens the same file.
    f.ws.SaveToFile(f.dir / "bench.mes");
    for (auto _ : state) {
        auto r = f.ws.OpenFromFile(f.dir / "bench.mes");
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(f.ws.Set().Lines.data());
    }
}
BENCHMARK(BM_OpenMes10k)->Unit(benchmark::kMillisecond);

#ifdef KALMIO_CLI_PATH
// kalmio-cli evaluate --printout of a 10^6-reading device printout (about 30 MB), from a
// file and through a pipe (the standard input, of no known size): the most memory the
// program held, and that per byte of the printout.
void BM_CliEvaluatePrintout(benchmark::State& state)
{
    // Argument 0 passes the file path. Argument 1 passes "-" and feeds the text on standard input.
    const bool piped = state.range(0) != 0;
    const std::string text = Printout(1000000);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kalmio-bench-printout.txt";
    // The unnamed stream writes the file and closes it at the end of this statement, before the
    // CLI reads it.
    std::ofstream(file, std::ios::binary) << text;
    long maxRssKb = 0;
    for (auto _ : state) {
        kalmio::test::Command cli({KALMIO_CLI_PATH, "evaluate", "--printout", piped ? "-" : file.string()});
        if (piped) {
            cli.in = kalmio::test::Stream::Capture();
            cli.input = text;
        }
        cli.out = kalmio::test::Stream::Null();
        cli.env["KALMIO_HOME"] = std::filesystem::temp_directory_path().string();
        const kalmio::test::ProcessResult r = kalmio::test::Run(std::move(cli));
        if (!r.Exited(0)) state.SkipWithError(r.err.c_str());
        maxRssKb = r.maxRssKb;
    }
    std::filesystem::remove(file);
    state.counters["peak_MB"] = static_cast<double>(maxRssKb) / 1000.0;
    // Turns kB into bytes and divides by the printout's size. A peak of 100,000 kB over 30,000,000
    // bytes gives about 3.4.
    state.counters["peak_bytes_per_printout_byte"] = static_cast<double>(maxRssKb) * 1024.0 / static_cast<double>(text.size());
}
BENCHMARK(BM_CliEvaluatePrintout)->Arg(0)->Arg(1)->ArgNames({"piped"})->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
