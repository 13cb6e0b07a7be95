#include "gui/charts/frmLine.h"

#include <QCloseEvent>

frmLine::frmLine(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("Line Chart")); }

void frmLine::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) emit closedByUser();
    QWidget::closeEvent(event);
}
