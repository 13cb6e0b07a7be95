#include "gui/charts/frmBar.h"

#include <QCloseEvent>

frmBar::frmBar(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("Bar Chart")); }

void frmBar::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) emit closedByUser();
    QWidget::closeEvent(event);
}
