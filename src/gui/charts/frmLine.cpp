#include "gui/charts/frmLine.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "core/data/Encoding.h"
#include "gui/charts/ChartWidgets.h"

frmLine::frmLine(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Line Chart"));
    LineGraph1 = new kalmio::gui::LineGraphWidget(this);
    LineGraph1->setObjectName(QStringLiteral("LineGraph1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LineGraph1);
    resize(640, 400);
}

QString frmLine::GraphTitle() const
{
    return QString::fromStdString(kalmio::Cp1252ToUtf8(LineGraph1->GraphTitle()));
}

void frmLine::SetGraphTitle(const QString& title)
{
    LineGraph1->SetGraphTitle(kalmio::Utf8ToCp1252(title.toStdString()));
}

bool frmLine::Dirty() const { return LineGraph1->Dirty(); }

void frmLine::SetDirty(bool dirty) { LineGraph1->SetDirty(dirty); }

void frmLine::SetFileName(const QString& name)
{
    fileName_ = name;
    setWindowTitle(name);
}

void frmLine::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) emit closedByUser();
    QWidget::closeEvent(event);
}
