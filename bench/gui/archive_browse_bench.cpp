// The archive's browse window with 10,000 batches: one key typed into the search field,
// until the table shows the batches that hold the text.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QSortFilterProxyModel>

#include "gui/archive/ArchiveBrowser.h"

namespace {

// Builds `n` summaries in memory, with no archive, and shows them once. Each iteration then
// changes only the search text.
void BM_BrowseFilterAsYouType(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<kalmio::archive::BatchSummary> rows;
    for (int i = 0; i < n; ++i) {
        kalmio::archive::BatchSummary r;
        r.Id = i + 1;
        r.Date = "2026-05-" + std::to_string(10 + i % 20);
        r.Project = "Project " + std::to_string(i % 20);
        r.Structure = "Structure " + std::to_string(i % 7);
        r.Batch = "B-" + std::to_string(i);
        r.Inspector = i % 3 ? "J. Doe" : "K. Berg";
        r.Count = 100;
        r.Mean = 100 + i % 50;
        rows.push_back(r);
    }
    kalmio::gui::ArchiveBrowser browser;
    browser.ShowRows(rows);
    // Six prefixes in a cycle: after "b-1234" the next iteration goes back to "b", so the text
    // changes in every iteration.
    const char* texts[] = {"b", "b-", "b-1", "b-12", "b-123", "b-1234"};
    std::size_t k = 0;
    int shown = 0;
    for (auto _ : state) {
        browser.Search()->setText(QString::fromLatin1(texts[k++ % 6]));
        // The count is read right after setText, so the time covers only the work done before
        // setText returns.
        shown = browser.Filtered()->rowCount();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["batches"] = n;
}
BENCHMARK(BM_BrowseFilterAsYouType)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
