/*
 * Builds the chart feed that drives the two chart windows and supplies its layout factor.
 * MakeChartFeed creates a ChartSteps over both windows' graphs. It gives the feed
 * ScreenLayoutFactor as its layout source and a reset hook that emits frmLine::chartsReset.
 * SetChartLayoutFactor swaps the source only when the feed really is a ChartSteps.
 */
#include "gui/charts/ChartFeedFactory.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "core/charts/ChartSteps.h"
#include "gui/charts/ChartWidgets.h"
#include "gui/charts/frmBar.h"
#include "gui/charts/frmLine.h"

double ScreenLayoutFactor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 1.0;
    const QRect area = screen->availableGeometry();
    // A logical DPI of 96, also the fallback for a non-positive value, gives 1440 / 96 = 15 twips
    // per pixel.
    const double twipsPerPixel = 1440.0 / (screen->logicalDotsPerInchX() > 0 ? screen->logicalDotsPerInchX() : 96.0);
    const double width = std::round((area.width() - area.left()) * twipsPerPixel - 100);
    // A work area 1920 wide at left 0 and 96 dpi gives round(1920 * 15 - 100) = 28700, and 28700 /
    // 12288 is about 2.34.
    const double f = width / 12288.0;
    // A non-positive result falls back to 1.0.
    return f > 0 ? f : 1.0;
}

std::unique_ptr<kalmio::ChartFeed> MakeChartFeed(kalmio::Host& host, kalmio::ChartState& state, frmLine& line,
                                                frmBar& bar)
{
    auto steps = std::make_unique<kalmio::ChartSteps>(host, state, *line.LineGraph1, *bar.BarGraph1);
    steps->SetLayoutFactorSource([] { return ScreenLayoutFactor(); });
    frmLine* window = &line;
    steps->SetResetHook([window] { emit window->chartsReset(); });
    return steps;
}

void SetChartLayoutFactor(kalmio::ChartFeed& feed, std::function<double()> source)
{
    // A feed of any other type keeps its source unchanged.
    if (auto* steps = dynamic_cast<kalmio::ChartSteps*>(&feed)) steps->SetLayoutFactorSource(std::move(source));
}
