// Feeding a whole evaluation into both chart windows and drawing them once.
#include "FakeHost.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>

#include "core/data/MeasurementSet.h"
#include "gui/charts/ChartFeedFactory.h"
#include "gui/charts/ChartWidgets.h"
#include "gui/charts/frmBar.h"
#include "gui/charts/frmLine.h"

namespace {


// Reset, n readings, finish; then the line and bar charts are drawn into an image of
// the windows' size.
void BM_ChartsFeedAndDraw(benchmark::State& state)
{
    // Both windows are sized and shown before the feed is made. The images match that size and are
    // allocated once, outside the loop.
    const auto n = static_cast<int>(state.range(0));
    kalmio::test::FakeHost host;
    frmLine line;
    frmBar bar;
    line.resize(900, 450);
    bar.resize(900, 450);
    line.show();
    bar.show();
    kalmio::ChartState chartState;
    auto feed = MakeChartFeed(host, chartState, line, bar);
    // Fixes the layout factor at 1.0, so the drawing does not depend on the screen.
    SetChartLayoutFactor(*feed, [] { return 1.0; });
    kalmio::MeasurementSet set;
    set.Unit = kalmio::kMicron;
    // Readings are 50 + 25·sin(i·0.01) + i % 7, so they lie between 25 and 81. Nearly all fall
    // inside this 20–80 tolerance.
    set.Header.TolMin = "20";
    set.Header.TolMax = "80";
    QImage lineImage(line.size(), QImage::Format_RGB32);
    QImage barImage(bar.size(), QImage::Format_RGB32);

    for (auto _ : state) {
        feed->ResetCharts();
        // Each pass restarts the count together with the charts. Both counters then go up by one
        // before each reading is fed.
        set.ReadingNumber = set.ReadingCount = 0;
        for (int i = 1; i <= n; ++i) {
            ++set.ReadingNumber;
            ++set.ReadingCount;
            set.CurrentValue = 50.0 + 25.0 * std::sin(i * 0.01) + (i % 7);
            feed->Linien_diagramm(set);
        }
        // The tolerance is drawn once, after all n readings.
        feed->Zeichne_Toleranz(set);
        line.render(&lineImage);
        bar.render(&barImage);
        benchmark::DoNotOptimize(lineImage.bits());
    }
    // Items are readings, so the result is given in readings per second.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ChartsFeedAndDraw)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Chooses the offscreen platform only when none is set, so a platform chosen in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
