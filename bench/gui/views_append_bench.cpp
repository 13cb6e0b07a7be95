// One live reading on screen: with 1 000, 10 000 or 100 000 readings in the set, the time
// from the reading's line to the four result windows drawn with it (the new data row,
// the statistics text, the line chart point, the bars). Flat across the sizes when every
// view follows the reading in constant time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <string>

#include "core/ProgramFolder.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"

namespace {

QString WriteMes(int readings)
{
    QByteArray text = "\r\n\r\n\r\n";
    for (int i = 1; i <= readings; ++i)
        text += QByteArray::number(i) + ": " + QByteArray::number(10 + (i * 37 % 1000) / 100.0, 'f', 1) + " \xB5m\r\n";
    text += "\r\n";
    const QString path = QFile::decodeName(kalmio::ProgramFolder().c_str()) + QStringLiteral("/mes/append.mes");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

void DrawResultWindows(MDIMain& main)
{
    QCoreApplication::processEvents();
    for (QMdiSubWindow* w : {main.DataSub(), main.StatisticsSub(), main.LineSub(), main.BarSub()}) w->repaint();
}

// The steps an online run takes for one reading line: evaluate it, write the row, let the
// bars follow, draw.
void BM_LiveReadingOnScreen(benchmark::State& state)
{
    const auto readings = static_cast<int>(state.range(0));
    KalmioApplication app;
    MDIMain& main = app.Main();
    main.Begin(MDIMain::Options{false});
    kalmio::Workspace& ws = main.Workspace();
    const auto opened = ws.OpenFromFile(QFile::encodeName(WriteMes(readings)).toStdString());
    if (!opened.ok || ws.Set().Lines.size() != static_cast<std::size_t>(readings)) {
        state.SkipWithError("open failed");
        return;
    }
    ws.SetOnlineActive(true);
    DrawResultWindows(main);

    std::int64_t i = 0;
    for (auto _ : state) {
        ++i;
        ws.SetCurrentLine(" " + std::to_string(ws.Set().ReadingNumber + 1) + ":   " +
                          std::to_string(10 + i % 50) + ".4 \xB5m");
        ws.ClearTransferBuffer();
        ws.Evaluate_Line();
        if (!ws.AppendReadingRow()) {
            state.SkipWithError("no reading");
            break;
        }
        main.Session().ChartFeedOfWindows().Zeichne_Toleranz(ws.Set());
        DrawResultWindows(main);
    }
    state.counters["readings"] = static_cast<double>(ws.Set().Lines.size());
}
BENCHMARK(BM_LiveReadingOnScreen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
