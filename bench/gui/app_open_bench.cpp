// The main window: start-up to idle (without the 2.5 s picture) and opening a
// 10000-reading measurement file until the four result windows are drawn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <memory>

#include "core/ProgramFolder.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"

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
