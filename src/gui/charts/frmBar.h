// Bar chart window: the bar graph fills its client area.
#pragma once

#include "gui/charts/ChartWindow.h"

namespace kalmio::gui {
class BarGraphWidget;
}

class frmBar : public ChartWindow {
    Q_OBJECT
public:
    explicit frmBar(QWidget* parent = nullptr);

    kalmio::gui::BarGraphWidget* BarGraph1 = nullptr;
};
