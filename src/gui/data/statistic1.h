// Statistics window "Statistics": the evaluation's statistics text.
#pragma once

#include <QWidget>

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

private:
    kalmio::Workspace* workspace_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    bool dirty_ = false;
    bool pending_ = false;
};
