// The PDF report of a large set: the report gathered from the set (rows, statistics, both
// charts replayed) and drawn into A4 pages; the size of the file is reported. The file
// report is written as kalmio-cli writes it, page by page into the file; with 10^6
// readings its time and the process's peak resident memory (peak_rss_MB, the set itself
// included) show the bound: at most 8 s and 250 MB.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "core/data/MeasurementSet.h"
#include "core/data/Statistics.h"
#include "core/report/ReportModel.h"
#include "gui/report/ReportPdf.h"

namespace {

kalmio::MeasurementSet LargeSet(int n)
{
    kalmio::MeasurementSet set;
    set.Header.Customer = "ACME GmbH";
    set.Header.BatchNo = "B-17";
    set.Header.TolMin = "20";
    set.Header.TolMax = "95";
    for (int k = 1; k <= n; ++k) {
        const double v = 10 + k % 90 + (k % 10) / 10.0;
        std::string line = std::to_string(k) + ": " + std::to_string(10 + k % 90) + "." + std::to_string(k % 10) + " " +
                           kalmio::kMicron;
        if (k % 3 == 0) line += "  FE";
        if (v < 20) line += "     <";
        set.Lines.push_back(std::move(line));
        kalmio::AddReading(set.Statistics, k, v);
    }
    set.Statistics.n = n;
    kalmio::WriteStatisticsText(set.Statistics, kalmio::kMicron, set.Header.TolMin, set.Header.TolMax);
    return set;
}

void BM_PdfReport(benchmark::State& state)
{
    const kalmio::MeasurementSet set = LargeSet(int(state.range(0)));
    qsizetype size = 0;
    int pages = 0;
    for (auto _ : state) {
        const kalmio::ReportModel model = kalmio::BuildReport(set, "large.mes", "2026-12-13 08:00");
        size = kalmio::report::ReportPdfBytes(model).size();
        pages = kalmio::report::ReportPageCount(model);
    }
    state.counters["bytes"] = double(size);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PdfReport)->Arg(10000)->Unit(benchmark::kMillisecond);

double PeakRssMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_PdfReportFile(benchmark::State& state)
{
    const kalmio::MeasurementSet set = LargeSet(int(state.range(0)));
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("kalmio-bench-" + std::to_string(::getpid()) + ".pdf");
    for (auto _ : state) {
        const kalmio::ReportModel model = kalmio::BuildReport(set, "large.mes", "2026-12-13 08:00");
        if (!kalmio::report::WriteReportPdf(model, out).ok) state.SkipWithError("the report could not be written");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(out));
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
    std::filesystem::remove(out);
}
BENCHMARK(BM_PdfReportFile)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
