/*
 * Bar chart window: it creates a BarGraphWidget, and SetGraph makes it fill the window.
 */
#include "gui/charts/frmBar.h"

#include <QCoreApplication>

#include "gui/charts/ChartWidgets.h"

frmBar::frmBar(QWidget* parent) : ChartWindow(parent, QCoreApplication::translate("ChartWindow", "Bar Chart"))
{
    BarGraph1 = new kalmio::gui::BarGraphWidget(this);
    SetGraph(BarGraph1, QStringLiteral("BarGraph1"));
}
