// The main window: start-up to idle (without the 2.5 s picture) and opening a
// 10000-reading and a 10^6-reading measurement file until the four result windows are
// drawn. The large one reports the process's peak memory (the most it held resident from
// just before the opening) and what the data window holds per reading.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <malloc.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/ProgramFolder.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"
#include "gui/data/ReadingList.h"
#include "gui/data/stat1.h"

namespace {

QString WriteMes(const QString& folder, int readings)
{
    QByteArray text = "\r\n\r\n\r\n";
    for (int i = 1; i <= readings; ++i)
        text += QByteArray::number(i) + ": " + QByteArray::number(10 + (i * 37 % 1000) / 100.0, 'f', 1) + " \xB5m\r\n";
    text += "\r\n";
    const QString path = folder + QStringLiteral("/mes/bench.mes");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

void DrawResultWindows(MDIMain& main)
{
    for (QMdiSubWindow* w : {main.DataSub(), main.StatisticsSub(), main.LineSub(), main.BarSub()}) w->repaint();
    QCoreApplication::processEvents();
}

// The most this process has held resident since the last ResetPeakResident, in bytes.
double PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
    return 0;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_Open1MReadings(benchmark::State& state)
{
    constexpr int kReadings = 1000000;
    const QString path = WriteMes(QFile::decodeName(kalmio::ProgramFolder().c_str()), kReadings);
    double peak = 0, windowBytes = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        ResetPeakResident();
        state.ResumeTiming();
        {
            KalmioApplication app;
            MDIMain& main = app.Main();
            main.Begin(MDIMain::Options{false});
            main.show();
            auto r = main.Workspace().OpenFromFile(QFile::encodeName(path).toStdString());
            DrawResultWindows(main);
            if (!r.ok || main.DataWindow()->stat1Mess()->model()->rowCount() != kReadings)
                state.SkipWithError("open failed");
            state.PauseTiming();
            peak = PeakResidentBytes();
            // What the data window holds: the heap in use with its rows, less without them.
            held = static_cast<double>(main.DataWindow()->stat1Mess()->Rows()->HeldBytes());
            QAbstractItemModel* rows = main.DataWindow()->stat1Mess()->model();
            // (Small blocks in the heap and large ones mapped on their own, both.)
            const auto inUse = [] {
                const struct mallinfo2 m = mallinfo2();
                return static_cast<double>(m.uordblks + m.hblkhd);
            };
            const double withRows = inUse();
            rows->removeRows(0, rows->rowCount());
            QCoreApplication::processEvents();
            windowBytes = withRows - inUse();
            main.Workspace().SetModified(false);
            state.ResumeTiming();
        }
    }
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["data_window_bytes_per_reading"] = windowBytes / kReadings;
    // What the list's rows hold by their own count (their bytes and where each ends).
    state.counters["rows_held_bytes_per_reading"] = held / kReadings;
}
BENCHMARK(BM_Open1MReadings)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StartupToIdle(benchmark::State& state)
{
    for (auto _ : state) {
        auto app = std::make_unique<KalmioApplication>();
        app->Main().Begin(MDIMain::Options{false});
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(app.get());
    }
}
BENCHMARK(BM_StartupToIdle)->Unit(benchmark::kMillisecond);

void BM_Open10kReadings(benchmark::State& state)
{
    const QString path = WriteMes(QFile::decodeName(kalmio::ProgramFolder().c_str()), 10000);
    KalmioApplication app;
    MDIMain& main = app.Main();
    main.Begin(MDIMain::Options{false});
    for (auto _ : state) {
        auto r = main.Workspace().OpenFromFile(QFile::encodeName(path).toStdString());
        DrawResultWindows(main);
        if (!r.ok || main.Workspace().Set().Lines.size() != 10000) state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_Open10kReadings)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("KALMIO_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    kalmio::gui::SetUpProgramFolder(kalmio::ProgramFolder(), nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
