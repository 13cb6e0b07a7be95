/*
 * Base window for one chart. A subclass constructor creates its graph widget and hands it to
 * SetGraph, and from then on the title and dirty accessors forward to that graph. Titles are
 * converted between QString and the graph's Windows-1252 bytes.
 */
#include "gui/charts/ChartWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "gui/app/Text1252.h"
#include "gui/charts/ChartWidgets.h"

ChartWindow::ChartWindow(QWidget* parent, const QString& caption) : QWidget(parent)
{
    setWindowTitle(caption);
}

// This must run before any accessor below, because they all dereference graph_ without a check.
void ChartWindow::SetGraph(kalmio::gui::ChartBase* graph, const QString& objectName)
{
    graph_ = graph;
    graph_->setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(graph_);
    resize(640, 400);
}

QString ChartWindow::GraphTitle() const { return kalmio::gui::From1252(graph_->TitleText()); }

void ChartWindow::SetGraphTitle(const QString& title) { graph_->SetTitleText(kalmio::gui::To1252(title)); }

bool ChartWindow::Dirty() const { return graph_->Dirty(); }

void ChartWindow::SetDirty(bool dirty) { graph_->SetDirty(dirty); }

void ChartWindow::SetFileName(const QString& name)
{
    fileName_ = name;
    setWindowTitle(name);
}

void ChartWindow::closeEvent(QCloseEvent* event)
{
    // Only a close that comes from outside the program, such as the close box, emits closedByUser;
    // a close() called by the program does not.
    if (event->spontaneous()) emit closedByUser();
    QWidget::closeEvent(event);
}
