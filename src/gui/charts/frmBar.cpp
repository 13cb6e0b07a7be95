#include "gui/charts/frmBar.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "core/data/Encoding.h"
#include "gui/charts/ChartWidgets.h"

frmBar::frmBar(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Bar Chart"));
    BarGraph1 = new kalmio::gui::BarGraphWidget(this);
    BarGraph1->setObjectName(QStringLiteral("BarGraph1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BarGraph1);
    resize(640, 400);
}

QString frmBar::GraphTitle() const
{
    return QString::fromStdString(kalmio::Cp1252ToUtf8(BarGraph1->GraphTitle()));
}

void frmBar::SetGraphTitle(const QString& title)
{
    BarGraph1->SetGraphTitle(kalmio::Utf8ToCp1252(title.toStdString()));
}

bool frmBar::Dirty() const { return BarGraph1->Dirty(); }

void frmBar::SetDirty(bool dirty) { BarGraph1->SetDirty(dirty); }

void frmBar::SetFileName(const QString& name)
{
    fileName_ = name;
    setWindowTitle(name);
}

void frmBar::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) emit closedByUser();
    QWidget::closeEvent(event);
}
