#include "gui/data/statistic1.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/data/Workspace.h"
#include "gui/app/Text1252.h"

statistic1::statistic1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statistic1"));
    setWindowTitle(QStringLiteral("Statistics"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("zeige_stat"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(text_);
}

void statistic1::MarkDirty() { sync_.Mark(); }

void statistic1::Sync()
{
    sync_.Clear();
    if (!workspace_) return;
    QString text = kalmio::gui::From1252(workspace_->Set().Statistics.StatisticsText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text_->toPlainText() != text) text_->setPlainText(text);
}

void statistic1::showEvent(QShowEvent* event)
{
    if (sync_.Dirty()) Sync();
    QWidget::showEvent(event);
}
