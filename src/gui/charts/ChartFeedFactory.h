// Builds the chart steps that drive the two chart windows.
#pragma once

#include <memory>

#include "core/data/ChartFeed.h"
#include "core/data/Host.h"

class frmLine;
class frmBar;

std::unique_ptr<kalmio::ChartFeed> MakeChartFeed(kalmio::Host& host, frmLine& line, frmBar& bar);
