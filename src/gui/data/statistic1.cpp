/*
 * Read-only, unwrapped view of the set's statistics text. Sync refills it, and on each resize the
 * font shrinks until the text fits the window. MarkDirty leaves a pending refill with the
 * DeferredSync member, which showEvent carries out when DeferredSync::Readable() allows.
 */
#include "gui/data/statistic1.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTextDocument>
#include <cmath>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/data/Workspace.h"
#include "gui/app/Text1252.h"
#include "gui/i18n/CoreText.h"

statistic1::statistic1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statistic1"));
    setWindowTitle(QCoreApplication::translate("statistic1", "Statistics"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("zeige_stat"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    baseFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    text_->setFont(baseFont_);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(text_);
}

void statistic1::FitText()
{
    // The longest text: seven lines ("Tol.>:" last) and the empty line after the last line
    // end, each at most this wide.
    constexpr int kLines = 8;
    const QString widest = QStringLiteral("Std.Dev:00000.00 Oe(G)");
    // Frame on both sides plus the document margin rounded up, with 2 pixels spare: a frame of 1
    // and a margin of 4 give 2 * (1 + 4) + 2 = 12.
    const int margins = 2 * (text_->frameWidth() + static_cast<int>(std::ceil(text_->document()->documentMargin()))) + 2;
    // The text box fills this window (its own size may not have followed yet).
    const int height = this->height() - margins, width = this->width() - margins;
    QFont font = baseFont_;
    const qreal smallest = 6.0;
    // Steps down from the base size by half points. If nothing fits, the last size tried is kept:
    // from 10 pt the loop stops with 6 pt set.
    for (qreal size = baseFont_.pointSizeF(); size >= smallest; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        // A size fits when eight line spacings plus one descent fit the height and the sample line
        // fits the width.
        if (metrics.lineSpacing() * kLines + metrics.descent() <= height && metrics.horizontalAdvance(widest) <= width) break;
    }
    if (text_->font() != font) text_->setFont(font);
}

void statistic1::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, then the font is fitted to the new size.
    QWidget::resizeEvent(event);
    FitText();
}

void statistic1::MarkDirty() { sync_.Mark(); }

void statistic1::Sync()
{
    sync_.Clear();
    if (!workspace_) return;
    QString text = kalmio::gui::StatisticsTextShown(kalmio::gui::From1252(workspace_->Set().Statistics.StatisticsText));
    // CRLF line ends become LF to match the editor's plain text. Unchanged text is then not set
    // again, so the view is not reset.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text_->toPlainText() != text) text_->setPlainText(text);
}

void statistic1::showEvent(QShowEvent* event)
{
    // A refill left pending while hidden is done here, before the window appears.
    if (sync_.Dirty() && DeferredSync::Readable()) Sync();
    QWidget::showEvent(event);
}
