// A chart window: its graph fills the client area.
#pragma once

#include <QString>
#include <QWidget>

namespace kalmio::gui {
class ChartBase;
}

class ChartWindow : public QWidget {
    Q_OBJECT
public:
    QString GraphTitle() const;
    void SetGraphTitle(const QString& title);
    bool Dirty() const;
    void SetDirty(bool dirty);
    QString FileName() const { return fileName_; }
    // Stores the name and makes it the window caption.
    void SetFileName(const QString& name);

signals:
    // The user closed the window through its close box.
    void closedByUser();
    // The chart steps emptied both charts.
    void chartsReset();

protected:
    ChartWindow(QWidget* parent, const QString& caption);
    // Puts the graph into the window; called once by the window's constructor.
    void SetGraph(kalmio::gui::ChartBase* graph, const QString& objectName);
    void closeEvent(QCloseEvent* event) override;

private:
    kalmio::gui::ChartBase* graph_ = nullptr;
    QString fileName_;
};
