// Bar chart window.
#pragma once

#include <QWidget>

class frmBar : public QWidget {
    Q_OBJECT
public:
    explicit frmBar(QWidget* parent = nullptr);

signals:
    // The user closed the window through its close box.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
};
