// Statistics window "Statistics": the evaluation's statistics text.
#pragma once

#include <QWidget>

#include "gui/app/DeferredSync.h"

class QPlainTextEdit;

namespace kalmio { class Workspace; }

class statistic1 : public QWidget {
    Q_OBJECT
public:
    explicit statistic1(QWidget* parent = nullptr);

    void Bind(kalmio::Workspace* workspace) { workspace_ = workspace; }
    void MarkDirty();
    void Sync();
    QPlainTextEdit* zeige_stat() const { return text_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text's size follows the window: the longest statistics text shows whole, without
    // scrolling, down to a smallest readable size.
    void FitText();

    kalmio::Workspace* workspace_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QFont baseFont_;
    DeferredSync sync_{this, [this] { Sync(); }};
};
