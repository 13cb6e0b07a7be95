/*
 * Line chart window: it creates a LineGraphWidget, and SetGraph makes it fill the window.
 */
#include "gui/charts/frmLine.h"

#include <QCoreApplication>

#include "gui/charts/ChartWidgets.h"

frmLine::frmLine(QWidget* parent) : ChartWindow(parent, QCoreApplication::translate("ChartWindow", "Line Chart"))
{
    LineGraph1 = new kalmio::gui::LineGraphWidget(this);
    SetGraph(LineGraph1, QStringLiteral("LineGraph1"));
}
