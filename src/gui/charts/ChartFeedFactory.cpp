#include "gui/charts/ChartFeedFactory.h"

std::unique_ptr<kalmio::ChartFeed> MakeChartFeed(kalmio::Host&, frmLine&, frmBar&)
{
    return std::make_unique<kalmio::NullChartFeed>();
}
