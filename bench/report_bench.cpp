// The CSV export of a large set: the data-window lines taken apart, the file text made and
// written through the file writer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/data/MeasurementSet.h"
#include "core/report/Csv.h"

namespace {

// Builds n data-window lines numbered from 1: reading k gets the value 10 + k % 90 with the one
// decimal k % 10, FE on every third line and the ">" mark on every seventh. For k = 21 that is
// "21: 31.1 " and the kMicron text, then both "  FE" and "     >".
kalmio::MeasurementSet LargeSet(int n)
{
    kalmio::MeasurementSet set;
    set.Lines.reserve(std::size_t(n));
    for (int k = 1; k <= n; ++k) {
        std::string line = std::to_string(k) + ": " + std::to_string(10 + k % 90) + "." + std::to_string(k % 10) + " " +
                           kalmio::kMicron;
        if (k % 3 == 0) line += "  FE";
        if (k % 7 == 0) line += "     >";
        set.Lines.push_back(std::move(line));
    }
    return set;
}

void BM_CsvExport(benchmark::State& state)
{
    // The set is built once, outside the timed loop, so only row parsing, CSV text and the file
    // write are measured.
    const kalmio::MeasurementSet set = LargeSet(int(state.range(0)));
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("kalmio-bench-" + std::to_string(::getpid()) + ".csv");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto rows = kalmio::ReadingRows(set);
        const std::string text = kalmio::CsvText(rows);
        if (!kalmio::WriteFileReplacing(out, text).ok) state.SkipWithError("the CSV could not be written");
        bytes = text.size();
    }
    std::filesystem::remove(out);
    state.counters["bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CsvExport)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
