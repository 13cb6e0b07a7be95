// Line chart window: the line graph fills its client area.
#pragma once

#include "gui/charts/ChartWindow.h"

namespace kalmio::gui {
class LineGraphWidget;
}

class frmLine : public ChartWindow {
    Q_OBJECT
public:
    explicit frmLine(QWidget* parent = nullptr);

    kalmio::gui::LineGraphWidget* LineGraph1 = nullptr;
};
