// The inspection archive at scale, on an SQLite file: the list with a search over 100, 1,000
// and 10,000 batches of 100 readings (in the library, and as `kalmio-cli archive list
// --search` with the program's start), a set of 10,000 readings stored, and 1,000 files
// imported by `kalmio-cli archive import`.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Process.h"
#include "archive/Archive.h"

namespace fs = std::filesystem;
using kalmio::archive::Archive;
using kalmio::archive::BatchRecord;

namespace {

// Returns one scratch folder per process: the lambda runs only on the first call, and the process
// id in the name keeps two runs at once from sharing files. main removes the folder after all
// benchmarks, so filled archives are rebuilt in each new process.
fs::path Scratch()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("kalmio-archive-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Builds batch `i` with `readings` readings, the same for the same arguments. Fields repeat in
// cycles: 20 projects, 7 structures, and J. Doe for two of every three batches (K. Berg when i % 3
// == 0).
BatchRecord Batch(int i, int readings)
{
    BatchRecord r;
    r.Project = "Project " + std::to_string(i % 20);
    r.Structure = "Structure " + std::to_string(i % 7);
    r.Batch = "B-" + std::to_string(i);
    r.Inspector = i % 3 ? "J. Doe" : "K. Berg";
    r.Customer = r.Project;
    // Month is i % 12 + 1, padded with a zero below 10: i = 8 gives "2026-09-15" and i = 9 gives
    // "2026-10-15".
    r.Date = "2026-" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "-15";
    r.SourceName = "set" + std::to_string(i) + ".mes";
    r.Family = "mes";
    r.Unit = "\xC2\xB5m";
    r.Count = readings;
    r.StoredAt = "2026-12-13T12:00:00Z";
    r.StoredBy = "bench";
    r.MesText = "Customer :" + r.Project + "\r\nBatch No.:" + r.Batch + "\r\n";
    for (int k = 1; k <= readings; ++k) {
        // The % applies before the division by 10.0, so values run from 100.0 to 129.9; i = 0, k =
        // 1 gives 100 + 17 / 10.0 = 101.7.
        const double v = 100 + (i * 31 + k * 17) % 300 / 10.0;
        // The reading's text comes from std::to_string, which uses six decimals, e.g.
        // "101.700000".
        r.Readings.push_back({k, v, std::to_string(v), r.Unit, "", ""});
        r.MesText += std::to_string(k) + ": " + std::to_string(v) + " \xB5m\r\n";
    }
    return r;
}

// On failure it prints the archive's error to stderr and returns null.
std::unique_ptr<Archive> Open(const fs::path& file)
{
    kalmio::archive::Location l;
    l.path = file.string();
    std::string error;
    auto a = Archive::Open(l, error);
    if (!a) std::fprintf(stderr, "%s\n", error.c_str());
    return a;
}

// An archive of `n` batches of 100 readings, made once per size.
fs::path Filled(int n)
{
    const fs::path file = Scratch() / ("filled-" + std::to_string(n) + ".sqlite");
    // An archive of this size made earlier in the same process is reused, so BM_CliListSearch
    // times only the search, not the filling.
    if (fs::exists(file)) return file;
    auto a = Open(file);
    // `a` is destroyed on return, before callers open the file again.
    for (int i = 0; i < n; ++i) a->Add(Batch(i, 100));
    return file;
}

void BM_ListSearch(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto a = Open(Filled(n));
    kalmio::archive::ListFilter f;
    // The batches are named "B-<i>" with i below n, so only the 10,000 archive has a batch B-1234.
    // The "found" counter reports whatever List returned for this lower-case text.
    f.Search = "b-1234";
    std::vector<kalmio::archive::BatchSummary> rows;
    std::string error;
    // `rows` is reused across iterations. DoNotOptimize keeps the result from being discarded.
    for (auto _ : state) {
        if (!a->List(f, rows, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["batches"] = n;
    // Counts the rows of the last iteration only.
    state.counters["found"] = double(rows.size());
}
BENCHMARK(BM_ListSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole command as a user runs it: the program's start, the archive opened, the search.
void BM_CliListSearch(benchmark::State& state)
{
    const int n = int(state.range(0));
    // The archive is filled before the loop, so no iteration pays for building it.
    const fs::path file = Filled(n);
    for (auto _ : state) {
        // Each iteration starts a new kalmio-cli process, so the time includes program start and
        // opening the archive.
        kalmio::test::Command c({KALMIO_CLI_PATH, "archive", "list", "--database", file.string(), "--search", "b-1234"});
        c.out = kalmio::test::Stream::Null();
        const auto r = kalmio::test::Run(c);
        if (r.status != 0) state.SkipWithError("archive list failed");
    }
    state.counters["batches"] = n;
}
// The work runs in a child process. Real time is used because the benchmark thread's CPU time
// would leave that work out.
BENCHMARK(BM_CliListSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddLargeSet(benchmark::State& state)
{
    // The same add.sqlite is used by every run in this process, so the archive grows with each
    // stored set.
    auto a = Open(Scratch() / "add.sqlite");
    static int i = 0;  // the benchmark is run more than once on the same archive
    // The 10,000-reading base is built once. Each copy is made while timing is paused, so only Add
    // is measured.
    BatchRecord base = Batch(0, 10000);
    for (auto _ : state) {
        state.PauseTiming();
        BatchRecord r = base;
        r.MesText += std::to_string(++i);  // another set each time
        state.ResumeTiming();
        const auto o = a->Add(std::move(r));
        if (o.Kind != kalmio::archive::AddOutcome::Kind::Stored) {
            state.SkipWithError(("not stored: " + o.Error).c_str());
            // Stops at the first record that is not stored, instead of timing more failures.
            break;
        }
    }
}
BENCHMARK(BM_AddLargeSet)->Unit(benchmark::kMillisecond)->UseRealTime();

// `kalmio-cli archive add` of a .mes file of 10,000 readings: evaluation and store.
void BM_CliAddLargeSet(benchmark::State& state)
{
    // cli-add.sqlite is reused, so each iteration adds to a growing archive.
    const fs::path db = Scratch() / "cli-add.sqlite";
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The file is rewritten with timing paused, so only the kalmio-cli run is measured.
        const fs::path file = Scratch() / "large.mes";
        {
            std::ofstream out(file, std::ios::binary);
            out << "Customer :Bench\r\nTitel    :Large\r\nBatch No.:L" << ++i
                << "\r\nInspector:X\r\nDate     :01.02.2026\r\nCompany  :Y\r\nTolerance < :\r\nTolerance > :\r\n\r\n\r\n\r\n\r\n\r\n";
            // Values are 100 + (k * 17) % 300 / 10.0, between 100.0 and 129.9; k = 1 writes "1:
            // 101.7 µm".
            for (int k = 1; k <= 10000; ++k) out << k << ": " << 100 + (k * 17) % 300 / 10.0 << " \xB5m\r\n";
            out << "\r\n";
        }
        state.ResumeTiming();
        kalmio::test::Command c({KALMIO_CLI_PATH, "archive", "add", "--database", db.string(), file.string()});
        c.out = kalmio::test::Stream::Null();
        if (kalmio::test::Run(c).status != 0) state.SkipWithError("archive add failed");
    }
}
BENCHMARK(BM_CliAddLargeSet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CliImport1000(benchmark::State& state)
{
    const fs::path sets = Scratch() / "import";
    // Spreads 1,000 files over 10 subfolders by i % 10, 100 per folder. They are written before
    // the timed loop.
    for (int i = 0; i < 1000; ++i) {
        fs::create_directories(sets / std::to_string(i % 10));
        std::ofstream out(sets / std::to_string(i % 10) / ("s" + std::to_string(i) + ".mes"), std::ios::binary);
        out << Batch(i, 100).MesText << "\r\n";
    }
    int run = 0;
    for (auto _ : state) {
        // Each iteration imports into a new database, so every import starts from an empty
        // archive.
        const fs::path db = Scratch() / ("import-" + std::to_string(++run) + ".sqlite");
        kalmio::test::Command c({KALMIO_CLI_PATH, "archive", "import", "--database", db.string(), sets.string()});
        c.out = kalmio::test::Stream::Null();
        const auto r = kalmio::test::Run(c);
        if (r.status != 0) state.SkipWithError("archive import failed");
    }
}
BENCHMARK(BM_CliImport1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);  // Qt SQL finds its drivers through it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the scratch folder with every archive, the import sets and the .mes files.
    fs::remove_all(Scratch());
    return 0;
}
