// Bar chart window: the bar graph fills its client area.
#pragma once

#include <QString>
#include <QWidget>

namespace kalmio::gui {
class BarGraphWidget;
}

class frmBar : public QWidget {
    Q_OBJECT
public:
    explicit frmBar(QWidget* parent = nullptr);

    kalmio::gui::BarGraphWidget* BarGraph1 = nullptr;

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString fileName_;
};
