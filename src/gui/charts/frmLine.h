// Line chart window.
#pragma once

#include <QWidget>

class frmLine : public QWidget {
    Q_OBJECT
public:
    explicit frmLine(QWidget* parent = nullptr);

signals:
    // The user closed the window through its close box.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
};
