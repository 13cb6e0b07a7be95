// Evaluation of printouts and .mes files of growing size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/data/ChartFeed.h"
#include "core/data/Host.h"
#include "core/data/Workspace.h"

namespace {

class SilentHost : public kalmio::Host {
public:
    kalmio::MsgAnswer MessageBox(const std::string&, const std::string&, kalmio::MsgIcon,
                                 kalmio::MsgButtons) override
    {
        return kalmio::MsgAnswer::No;
    }
    std::optional<std::string> SaveFileDialog(const kalmio::FileDialogRequest&) override { return {}; }
    std::optional<std::string> OpenFileDialog(const kalmio::FileDialogRequest&) override { return {}; }
    void ClipboardClear() override {}
    void ClipboardSetText(const std::string& t) override { benchmark::DoNotOptimize(t.data()); }
    void MenueGesperrt() override {}
    void MenueFrei() override {}
    void Open_Form() override {}
    void Close_Form() override {}
    void DoEvents() override {}
    std::string Today() override { return "12.12.2026"; }
    void SleepMs(int) override {}
};

std::string Printout(int n)
{
    std::string t = "HOLTAR-SENSOR\r\nDate : 12.05.12\r\nLow  : 90\r\nHigh : 130\r\n";
    for (int i = 1; i <= n; ++i)
        t += std::to_string(i) + ":  " + std::to_string(80 + (i * 37) % 60) + "." + std::to_string(i % 10) + " ym FE\r\n";
    return t + "End\r\n";
}

void BM_EvaluatePrintout(benchmark::State& state)
{
    const std::string text = Printout(static_cast<int>(state.range(0)));
    SilentHost host;
    kalmio::NullChartFeed charts;
    kalmio::Workspace ws(host, charts, std::filesystem::temp_directory_path());
    for (auto _ : state) {
        ws.Reset_Statistic();
        ws.Set().TransferBuffer = text;
        ws.Auswerten();
        benchmark::DoNotOptimize(ws.Set().Lines.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvaluatePrintout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

struct MesFixture {
    SilentHost host;
    kalmio::NullChartFeed charts;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kalmio-bench";
    kalmio::Workspace ws{host, charts, dir};
    MesFixture()
    {
        std::filesystem::create_directories(dir);
        ws.Reset_Statistic();
        ws.Set().TransferBuffer = Printout(10000);
        ws.Auswerten();
    }
    ~MesFixture() { std::filesystem::remove_all(dir); }
};

void BM_SaveMes10k(benchmark::State& state)
{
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
    f.ws.SaveToFile(f.dir / "bench.mes");
    for (auto _ : state) {
        auto r = f.ws.OpenFromFile(f.dir / "bench.mes");
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(f.ws.Set().Lines.data());
    }
}
BENCHMARK(BM_OpenMes10k)->Unit(benchmark::kMillisecond);

}  // namespace
