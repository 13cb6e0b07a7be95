// Builds the chart steps that drive the two chart windows.
#pragma once

#include <functional>
#include <memory>

#include "core/charts/ChartSteps.h"
#include "core/data/ChartFeed.h"
#include "core/data/Host.h"

class frmLine;
class frmBar;

// The feed is a kalmio::ChartSteps over the windows' graphs. Its bar selection uses the
// layout factor of the desktop work area (width in twips less 100, over 12288) unless
// SetChartLayoutFactor gives the main window's own value. ResetCharts emits
// frmLine::chartsReset so that the main window can check "&Line Chart" and update its menu.
std::unique_ptr<kalmio::ChartFeed> MakeChartFeed(kalmio::Host& host, kalmio::ChartState& state, frmLine& line,
                                                frmBar& bar);

// Makes `feed` (from MakeChartFeed) read the layout factor from `source`.
void SetChartLayoutFactor(kalmio::ChartFeed& feed, std::function<double()> source);

// The layout factor of the primary screen's work area.
double ScreenLayoutFactor();
