/*
 * Lays out a report model as an A4 PDF and draws it with a QPainter. The first page holds the
 * header fields, the statistics, an optional verdict box and two charts. Pages continuing a long
 * verdict list come next, then reading-table pages with two blocks side by side. Writer wraps the
 * verdict lines with the device's own font metrics and counts all pages before drawing, so every
 * footer can print "Page N of M"; ReportPageCount repeats that count without drawing. The finished
 * PDF goes either into memory or, through DescriptorDevice, straight into a file descriptor.
 */
#include "gui/report/ReportPdf.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

#include <unistd.h>

#include "core/base/Encoding.h"
#include "core/files/StreamedFile.h"
#include "gui/i18n/CoreText.h"

namespace kalmio::report {

namespace {

// Layout in millimetres on A4 portrait; the painter works in device units.
constexpr double kDpi = 600;
constexpr double kPageW = 210, kPageH = 297, kMargin = 16;
constexpr double kBodyW = kPageW - 2 * kMargin;
constexpr double kFooterY = kPageH - 12;
constexpr double kRowH = 4.6;                         // readings table row
constexpr double kTableTop = kMargin + 18.5;          // first row, below the page heading and the column titles
// The footer rule is drawn at kFooterY - 2, so the table stops 4 mm above it.
constexpr double kTableBottom = kFooterY - 6;
constexpr int kBlocksPerPage = 2;                     // two table blocks side by side

// Millimetres to PDF dots: 25.4 mm is 600 dots, so the 16 mm margin is about 377.95 dots.
double U(double mm) { return mm * kDpi / 25.4; }
QPointF P(double x, double y) { return {U(x), U(y)}; }
QRectF R(double x, double y, double w, double h) { return {U(x), U(y), U(w), U(h)}; }

// The core's report model holds CP1252 text; it is turned into UTF-8 before it becomes a QString.
QString Q(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
// A label of the core's report model, in the language shown (the window program's
// translations; kalmio-cli loads none and keeps the English).
QString CoreLabel(const std::string& cp1252)
{
    const std::string utf8 = Cp1252ToUtf8(cp1252);
    // The UTF-8 label is the source text looked up in context "core". A label with no translation
    // comes back as the English text.
    return QCoreApplication::translate("core", utf8.c_str());
}

// ChartColour is packed with red in the lowest byte, then green, then blue; 0x0000FF gives pure
// red.
QColor Colour(ChartColour c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

const QColor kInk(0x20, 0x20, 0x20), kGrey(0x70, 0x70, 0x70), kRule(0xB0, 0xB0, 0xB0), kShade(0xF0, 0xF2, 0xF5),
    kAccent(0x1F, 0x4E, 0x79);

QFont Font(double pt, bool bold = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    // The sans-serif hint lets a system without Liberation Sans fall back to another sans-serif
    // face.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

// (279 - 34.5) / 4.6 = 53.15, so each block holds 53 rows and a page holds 106.
int RowsPerBlock() { return int((kTableBottom - kTableTop) / kRowH); }
int RowsPerPage() { return RowsPerBlock() * kBlocksPerPage; }

// The verdict lines as printed: each line broken at blanks to the width it is printed in
// (a word too long for a whole row is broken where the row ends), so that no reading number
// named in a reason is lost at the box edge. Row 0 of `Line` 0 is the verdict.
struct PrintedRow {
    // Index into ReportModel::Acceptance of the line this row came from; the rows of one wrapped
    // line share it.
    std::size_t Line = 0;
    QString Text;
};
constexpr double kReasonIndent = 3;  // continued rows of a reason are indented

// Greedy wrap: a word joins the current row while the row still fits. A word that does not fit
// starts a new row, and a row still too wide is cut into pieces that fit. Empty text gives one
// empty row.
QStringList Wrap(const QString& text, const QFont& font, double width, QPaintDevice* device)
{
    const QFontMetricsF fm(font, device);
    QStringList rows;
    QString row;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        const QString tried = row.isEmpty() ? word : row + QLatin1Char(' ') + word;
        // An empty row always takes the word, however wide, so no word is skipped; the loop below
        // cuts it down.
        if (fm.horizontalAdvance(tried) <= width || row.isEmpty()) {
            row = tried;
        } else {
            rows << row;
            row = word;
        }
        while (fm.horizontalAdvance(row) > width && row.size() > 1) {
            // Starts from all but the last character and shrinks until the prefix fits. It stops
            // at one character, so each pass removes at least one.
            qsizetype fit = row.size() - 1;
            while (fit > 1 && fm.horizontalAdvance(row.left(fit)) > width) --fit;
            rows << row.left(fit);
            row = row.mid(fit);
        }
    }
    rows << row;
    return rows;
}

// Every line is wrapped to `width` minus kReasonIndent, so a continued row still fits once it is
// indented. Row 0 is wrapped in the bold 9.5 pt face that prints it, the others in 8.5 pt.
std::vector<PrintedRow> AcceptanceRows(const ReportModel& m, QPaintDevice* device, double width)
{
    std::vector<PrintedRow> rows;
    for (std::size_t i = 0; i < m.Acceptance.size(); ++i) {
        const QStringList parts = Wrap(kalmio::gui::CoreText1252(m.Acceptance[i]), Font(i == 0 ? 9.5 : 8.5, i == 0), U(width - kReasonIndent), device);
        for (const QString& part : parts) rows.push_back({i, part});
    }
    return rows;
}

// Rows in the first page's box below the verdict; more continue on pages of their own,
// right after the first page.
constexpr int kAcceptanceRowsFirstPage = 8;
// From the heading's bottom (28 mm) to 279 mm: 251 / 4.6 gives 54 rows per continuation page.
int AcceptanceRowsPerPage() { return int((kTableBottom - (kMargin + 12)) / kRowH); }
int AcceptancePages(const std::vector<PrintedRow>& rows)
{
    // Eight rows or fewer, verdict rows included, stay in the first page's box. Above that, the
    // whole list is repeated on pages of its own; 60 rows give 2 such pages.
    if (rows.size() <= std::size_t(kAcceptanceRowsFirstPage)) return 0;
    const std::size_t per = std::size_t(AcceptanceRowsPerPage());
    return int((rows.size() + per - 1) / per);
}

// Zero margins put the painter's origin at the page corner, so the millimetre helpers give
// absolute page positions. ReportPageCount uses the same setup, so its wrapping matches the drawn
// one.
void SetUpWriter(QPdfWriter& writer)
{
    writer.setResolution(int(kDpi));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

int PageCount(const ReportModel& m, const std::vector<PrintedRow>& acceptance)
{
    const std::size_t perPage = std::size_t(RowsPerPage());
    // One first page, the verdict pages, then ceil(readings / 106) table pages. Example: 250
    // readings and a short verdict give 1 + 0 + 3 = 4 pages; no readings give 1.
    return 1 + AcceptancePages(acceptance) + int((m.Rows.size() + perPage - 1) / perPage);
}

class Writer {
public:
    Writer(QPainter& p, const ReportModel& m)
        : p_(p), m_(m), rows_(AcceptanceRows(m, p.device(), kBodyW - 5)), pages_(PageCount(m, rows_))
    {
    }

    // The order must match PageCount: the writer starts on page 1 for FirstPage, and each later
    // chunk opens its page with NewPage.
    void Run()
    {
        FirstPage();
        if (AcceptancePages(rows_) > 0) {
            const std::size_t per = std::size_t(AcceptanceRowsPerPage());
            for (std::size_t start = 0; start < rows_.size(); start += per) {
                NewPage();
                AcceptancePage(start, std::min(rows_.size(), start + per));
            }
        }
        const int perPage = RowsPerPage();
        for (std::size_t start = 0; start < m_.Rows.size(); start += std::size_t(perPage)) {
            NewPage();
            TablePage(start, std::min(m_.Rows.size(), start + std::size_t(perPage)));
        }
    }

private:
    void Text(const QRectF& r, int flags, const QString& s) { p_.drawText(r, flags, s); }

    // Drawn at the start of each page; it reads page_ and pages_, so page_ must already be
    // advanced.
    void Footer()
    {
        p_.setPen(QPen(kRule, U(0.2)));
        p_.drawLine(P(kMargin, kFooterY - 2), P(kPageW - kMargin, kFooterY - 2));
        p_.setFont(Font(8));
        p_.setPen(kGrey);
        // The left text is held to three quarters of the body width, leaving the right end for the
        // page number.
        const QString left = QCoreApplication::translate("ReportPdf", "%1  \u00B7  made %2").arg(Q(m_.SourceName), Q(m_.MadeOn));
        Text(R(kMargin, kFooterY - 1, kBodyW * 0.75, 5), Qt::AlignLeft | Qt::AlignTop, left);
        Text(R(kMargin, kFooterY - 1, kBodyW, 5), Qt::AlignRight | Qt::AlignTop,
             QCoreApplication::translate("ReportPdf", "Page %1 of %2").arg(page_).arg(pages_));
    }

    void NewPage()
    {
        // The next page is started on the painter's device, taken here as a QPdfWriter.
        auto* writer = static_cast<QPdfWriter*>(p_.device());
        writer->newPage();
        ++page_;
        Footer();
    }

    // Heading line of a page: title left, company right, a rule below.
    double Heading(const QString& title)
    {
        p_.setPen(kAccent);
        p_.setFont(Font(17, true));
        Text(R(kMargin, kMargin - 2, kBodyW, 9), Qt::AlignLeft | Qt::AlignBottom, title);
        p_.setFont(Font(10, true));
        p_.setPen(kInk);
        // Header entry 5 is printed right-aligned in the same rectangle as the title.
        Text(R(kMargin, kMargin - 2, kBodyW, 9), Qt::AlignRight | Qt::AlignBottom, Q(m_.Header[5].Value));
        p_.setPen(QPen(kAccent, U(0.5)));
        p_.drawLine(P(kMargin, kMargin + 8.5), P(kPageW - kMargin, kMargin + 8.5));
        // Content below the heading starts 3.5 mm under the rule.
        return kMargin + 12;
    }

    // Label and value pairs in a box; returns the height used.
    double FieldBox(double x, double y, double w, const QString& caption, const std::vector<std::pair<QString, QString>>& rows,
                    double labelW)
    {
        // A 7 mm caption band and top gap, 5.2 mm per row, and 1.5 mm below; five rows give 34.5
        // mm.
        const double lineH = 5.2, h = 7 + lineH * double(rows.size()) + 1.5;
        p_.setPen(QPen(kRule, U(0.25)));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(R(x, y, w, h));
        p_.fillRect(R(x, y, w, 6), kShade);
        p_.setPen(kAccent);
        p_.setFont(Font(9.5, true));
        Text(R(x + 2.5, y, w - 5, 6), Qt::AlignLeft | Qt::AlignVCenter, caption);
        double ry = y + 7;
        for (const auto& [label, value] : rows) {
            p_.setPen(kGrey);
            p_.setFont(Font(9));
            Text(R(x + 2.5, ry, labelW, lineH), Qt::AlignLeft | Qt::AlignVCenter, label);
            p_.setPen(kInk);
            p_.setFont(Font(9.5, true));
            Text(R(x + 2.5 + labelW, ry, w - labelW - 5, lineH), Qt::AlignLeft | Qt::AlignVCenter, value);
            ry += lineH;
        }
        return h;
    }

    void FirstPage()
    {
        // Nothing calls NewPage for this page, so the counter is set here before the footer reads
        // it.
        page_ = 1;
        Footer();
        double y = Heading(QCoreApplication::translate("ReportPdf", "Measurement Report"));
        const QString unit = Q(m_.Unit);
        const auto field = [&](int i) {
            QString v = Q(m_.Header[std::size_t(i)].Value);
            // From header entry 6 on, a non-empty value gets the unit appended, as in "12.5 µm".
            if (i >= 6 && !v.isEmpty() && !unit.isEmpty()) v += QLatin1Char(' ') + unit;
            return std::pair{CoreLabel(m_.Header[std::size_t(i)].Label), v};
        };
        const double half = (kBodyW - 4) / 2;
        const double h1 = FieldBox(kMargin, y, half, QCoreApplication::translate("ReportPdf", "Report"),
                                   {field(0), field(1), field(2), field(3),
                                    {QCoreApplication::translate("ReportPdf", "Evaluated file"), Q(m_.SourceName)}},
                                   24);
        std::vector<std::pair<QString, QString>> stats;
        for (const auto& f : m_.Statistics) stats.emplace_back(CoreLabel(f.Label), Q(f.Value));
        // Tolerance counts are listed only with statistics; without them, only the number of
        // readings is shown.
        if (!m_.Statistics.empty()) {
            stats.emplace_back(QCoreApplication::translate("ReportPdf", "Below lower tolerance"), QString::number(m_.Below));
            stats.emplace_back(QCoreApplication::translate("ReportPdf", "Above upper tolerance"), QString::number(m_.Above));
        } else {
            stats.emplace_back(QCoreApplication::translate("ReportPdf", "Number of readings"), QString::number(m_.Rows.size()));
        }
        std::vector<std::pair<QString, QString>> right = {field(4), field(5), field(6), field(7),
                                                          {QCoreApplication::translate("ReportPdf", "Report made"), Q(m_.MadeOn)}};
        const double h2 = FieldBox(kMargin + half + 4, y, half, QCoreApplication::translate("ReportPdf", "Inspection"), right, 30);
        // The statistics box starts 4 mm below the taller of the two boxes above it.
        y += std::max(h1, h2) + 4;
        const double h3 = FieldBox(kMargin, y, kBodyW, QCoreApplication::translate("ReportPdf", "Statistics"), stats, 45);
        y += h3 + 5;
        if (!m_.Acceptance.empty()) y += AcceptanceBox(y) + 5;
        // The two charts share what is left down to 6 mm above the footer, with a 4 mm gap between
        // them. Example: y = 150 gives (285 - 6 - 150 - 4) / 2 = 62.5 mm each.
        const double chartH = (kFooterY - 6 - y - 4) / 2;
        DrawChart(R(kMargin, y, kBodyW, chartH), m_.Line, false);
        DrawChart(R(kMargin, y + chartH + 4, kBodyW, chartH), m_.Bar, true);
    }

    // The verdict lines in a box after the statistics: the verdict in bold in the box's
    // heading, coloured by the verdict, the reasons below; a long list names the pages it
    // continues on.
    double AcceptanceBox(double y)
    {
        std::size_t head = 0;
        while (head < rows_.size() && rows_[head].Line == 0) ++head;
        const std::size_t reasons = rows_.size() - head;
        const bool continues = AcceptancePages(rows_) > 0;
        // A reason is shown whole or not at all when the list continues elsewhere.
        std::size_t shown = reasons;
        if (continues) {
            shown = 0;
            // Up to 7 reason rows fit, keeping the box's last row free for the continuation note.
            // shown advances only at the last row of a reason. Example: reasons of 3, 3 and 2 rows
            // stop with shown = 6.
            for (std::size_t i = head; i < rows_.size(); ++i) {
                if (i - head >= std::size_t(kAcceptanceRowsFirstPage - 1)) break;
                if (i + 1 == rows_.size() || rows_[i + 1].Line != rows_[i].Line) shown = i + 1 - head;
            }
        }
        // One verdict row sits centred in a 6 mm band; each further verdict row adds 4.6 mm.
        const double lineH = 4.6, bandH = 6 + lineH * double(std::max<std::size_t>(head, 1) - 1);
        const double h = bandH + 1 + lineH * double(shown + (continues ? 1 : 0)) + 1.5;
        p_.setPen(QPen(kRule, U(0.25)));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(R(kMargin, y, kBodyW, h));
        p_.fillRect(R(kMargin, y, kBodyW, bandH), kShade);
        const QColor verdictColour = m_.Acceptance.empty() ? kInk : VerdictColour(m_.Acceptance[0]);
        p_.setFont(Font(9.5, true));
        p_.setPen(verdictColour);
        const double bandRow = head > 1 ? lineH : 6;
        for (std::size_t i = 0; i < head; ++i)
            Text(R(kMargin + 2.5, y + bandRow * double(i), kBodyW - 5, bandRow),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, rows_[i].Text);
        double ry = y + bandH + 1;
        p_.setFont(Font(8.5));
        p_.setPen(kInk);
        for (std::size_t i = head; i < head + shown; ++i, ry += lineH) {
            // i starts at head ≥ 1, so rows_[i - 1] always exists.
            const bool continued = rows_[i - 1].Line == rows_[i].Line;
            const double indent = continued ? kReasonIndent : 0;
            Text(R(kMargin + 2.5 + indent, ry, kBodyW - 5 - indent, lineH),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, rows_[i].Text);
        }
        if (continues) {
            const std::size_t left = m_.Acceptance.size() - 1 - (shown ? rows_[head + shown - 1].Line : 0);
            const int pages = AcceptancePages(rows_);
            p_.setPen(kGrey);
            Text(R(kMargin + 2.5, ry, kBodyW - 5, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                 QCoreApplication::translate("ReportPdf", "  \u2026 and %1 more; the whole list is on page%2 %3")
                     .arg(left)
                     .arg(pages > 1 ? QStringLiteral("s") : QString())
                     .arg(pages > 1 ? QStringLiteral("2\u2013%1").arg(1 + pages) : QStringLiteral("2")));
        }
        return h;
    }

    static QColor VerdictColour(const std::string& line)
    {
        // The verdict colour is chosen by how the line ends: PASS is green, FAIL or NOT APPLICABLE
        // red, anything else ink.
        if (line.ends_with("PASS")) return QColor(0x10, 0x80, 0x30);
        if (line.ends_with("FAIL") || line.ends_with("NOT APPLICABLE")) return QColor(0xB0, 0x10, 0x10);
        return kInk;
    }

    void AcceptancePage(std::size_t first, std::size_t end)
    {
        double y = Heading(QCoreApplication::translate("ReportPdf", "Acceptance"));
        for (std::size_t i = first; i < end; ++i, y += kRowH) {
            const PrintedRow& row = rows_[i];
            // Only a row continuing the same line as the row before is indented; the i > 0 test
            // guards the list's first row.
            const double indent = i > 0 && rows_[i - 1].Line == row.Line ? kReasonIndent : 0;
            p_.setFont(Font(row.Line == 0 ? 9.5 : 8.5, row.Line == 0));
            p_.setPen(row.Line == 0 ? VerdictColour(m_.Acceptance[0]) : kInk);
            Text(R(kMargin + indent, y, kBodyW - indent, kRowH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 row.Text);
        }
    }

    void TablePage(std::size_t first, std::size_t end)
    {
        const double y0 = Heading(QCoreApplication::translate("ReportPdf", "Readings"));
        // (178 - 8) / 2 gives each block 85 mm; the column fractions below add up to 1.
        const double gap = 8, blockW = (kBodyW - gap * (kBlocksPerPage - 1)) / kBlocksPerPage;
        // Column widths of one block: number, value, unit, substrate, tolerance.
        const double cols[5] = {0.15, 0.24, 0.17, 0.21, 0.23};
        const QString titles[5] = {QCoreApplication::translate("ReportPdf", "No."), QCoreApplication::translate("ReportPdf", "Value"), QCoreApplication::translate("ReportPdf", "Unit"),
                                   QCoreApplication::translate("ReportPdf", "Substrate"), QCoreApplication::translate("ReportPdf", "Tolerance")};
        const int perBlock = RowsPerBlock();
        for (int b = 0; b < kBlocksPerPage; ++b) {
            // Block b takes rows first + b * 53 onward; a short last page may leave the right
            // block empty.
            const std::size_t from = first + std::size_t(b * perBlock);
            if (from >= end) break;
            const std::size_t to = std::min(end, from + std::size_t(perBlock));
            const double x0 = kMargin + b * (blockW + gap);
            p_.fillRect(R(x0, y0, blockW, kRowH + 0.6), kAccent);
            p_.setPen(Qt::white);
            p_.setFont(Font(8.5, true));
            double x = x0;
            for (int c = 0; c < 5; ++c) {
                const double w = blockW * cols[c];
                Text(R(x + 1.2, y0, w - (c == 1 ? 4 : 2.4), kRowH + 0.6),
                     (c == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, titles[c]);
                x += w;
            }
            p_.setFont(Font(8.5));
            // The cells are drawn at their baseline, centred in the row as a rectangle's
            // vertical centring would place them: ten thousand pages lay out no rectangles.
            const QFontMetricsF fm(p_.font(), p_.device());
            // The text baseline of a row, measured from its top, centring the font height in the
            // 4.6 mm row.
            const double baseline = (U(kRowH) - fm.height()) / 2 + fm.ascent();
            double y = kTableTop;
            for (std::size_t i = from; i < to; ++i, y += kRowH) {
                if ((i - from) % 2 == 1) p_.fillRect(R(x0, y, blockW, kRowH), kShade);
                const ReadingRow& r = m_.Rows[i];
                // A reading with a mark is printed in red, and the mark appears in the tolerance
                // column.
                const bool out = !r.Mark.empty();
                p_.setPen(out ? QColor(0xB0, 0x10, 0x10) : kInk);
                const QString cells[5] = {QString::number(r.Number), Q(r.ValueText), Q(r.Unit), Q(r.Substrate),
                                          Q(r.Mark)};
                x = x0;
                for (int c = 0; c < 5; ++c) {
                    const double w = blockW * cols[c];
                    if (!cells[c].isEmpty()) {
                        // The value right-aligned, the others left-aligned.
                        const double left = c == 1 ? U(x + 1.2 + w - 4) - fm.horizontalAdvance(cells[c]) : U(x + 1.2);
                        p_.drawText(QPointF(left, U(y) + baseline), cells[c]);
                    }
                    x += w;
                }
            }
            p_.setPen(QPen(kRule, U(0.25)));
            // After the loop, y is the bottom of the block's last row, where the closing rule
            // goes.
            p_.drawLine(P(x0, y), P(x0 + blockW, y));
        }
    }

    // Axis steps: the chart's own increment, widened until at most `most` labels fit.
    static double AxisStep(double step, double span, int most)
    {
        // A step that is zero, negative, NaN or infinite becomes a tenth of the span, or 1 for an
        // empty span. Doubling then follows: step 0.1 over span 5 with at most 10 labels ends at
        // 0.8.
        if (!(step > 0) || !std::isfinite(step)) step = span > 0 ? span / 10 : 1;
        while (span / step > most) step *= 2;
        return step;
    }

    void DrawChart(const QRectF& area, const ChartPicture& c, bool bars)
    {
        // Every font and pen change below is undone by the matching restore, on the early return
        // as well.
        p_.save();
        p_.setPen(QPen(kRule, U(0.25)));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(area);
        p_.setPen(kInk);
        p_.setFont(Font(10, true));
        const QRectF titleR(area.left(), area.top() + U(1), area.width(), U(6));
        Text(titleR, Qt::AlignHCenter | Qt::AlignVCenter,
             (bars ? QCoreApplication::translate("ReportPdf", "Bar chart \u2013 ") : QCoreApplication::translate("ReportPdf", "Line chart \u2013 ")) + Q(c.Title));
        if (!c.Drawn || c.Series.empty()) {
            p_.setFont(Font(9));
            p_.setPen(kGrey);
            Text(area, Qt::AlignCenter, QCoreApplication::translate("ReportPdf", "No chart: fewer than two readings."));
            p_.restore();
            return;
        }
        // Legend under the title.
        p_.setFont(Font(8));
        const QFontMetricsF fm(p_.font(), p_.device());
        double lw = 0;
        // Total legend width is measured first so the entries can be centred under the title.
        for (const auto& s : c.Series) lw += U(5) + fm.horizontalAdvance(Q(s.Name)) + U(5);
        double lx = area.center().x() - lw / 2;
        const double ly = area.top() + U(7.5);
        for (const auto& s : c.Series) {
            p_.fillRect(QRectF(lx, ly + U(0.8), U(3.5), U(2.4)), Colour(s.Colour));
            p_.setPen(kInk);
            const double tw = fm.horizontalAdvance(Q(s.Name));
            Text(QRectF(lx + U(5), ly, tw + U(1), U(4)), Qt::AlignLeft | Qt::AlignVCenter, Q(s.Name));
            lx += U(5) + tw + U(5);
        }

        // 18 mm on the left for value labels and the axis name, 13 mm on top for the title and
        // legend, and the bottom kept for the x labels.
        const QRectF plot(area.left() + U(18), area.top() + U(13), area.width() - U(24), area.height() - U(24));
        double yMin = c.YMin, yMax = c.YMax;
        // Also catches NaN limits; an empty range is widened to one unit so the division in Y is
        // never by zero.
        if (!(yMax > yMin)) yMax = yMin + 1;
        const auto Y = [&](double v) {
            // A value outside the range is drawn on the plot's edge.
            v = std::clamp(v, yMin, yMax);
            return plot.bottom() - (v - yMin) / (yMax - yMin) * plot.height();
        };
        // Value axis with grid.
        p_.setFont(Font(7.5));
        const double yStep = AxisStep(c.IncrementVert, yMax - yMin, 10);
        for (int k = 0;; ++k) {
            const double v = yMin + k * yStep;
            // The tolerance of a billionth of a step keeps the top label when repeated addition
            // lands just above yMax.
            if (v > yMax + yStep * 1e-9) break;
            const double y = Y(v);
            p_.setPen(QPen(QColor(0xE2, 0xE2, 0xE2), U(0.15)));
            p_.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            p_.setPen(kInk);
            Text(QRectF(plot.left() - U(15), y - U(2), U(13.5), U(4)), Qt::AlignRight | Qt::AlignVCenter,
                 QString::number(v, 'f', std::clamp(c.AxisDecimals, 0, 2)));
        }
        p_.save();
        // The axis name is drawn in a frame turned a quarter turn counter-clockwise around the
        // plot's vertical centre.
        p_.translate(area.left() + U(2.5), plot.center().y());
        p_.rotate(-90);
        Text(QRectF(-plot.height() / 2, -U(2), plot.height(), U(4)), Qt::AlignCenter, Q(c.YAxisName));
        p_.restore();
        Text(QRectF(plot.left(), area.bottom() - U(5), plot.width(), U(4.5)), Qt::AlignCenter, Q(c.XAxisName));

        if (bars) DrawBars(plot, c, Y);
        else DrawLines(plot, c, Y);

        p_.setPen(QPen(kInk, U(0.3)));
        p_.drawLine(plot.bottomLeft(), plot.bottomRight());
        p_.drawLine(plot.bottomLeft(), plot.topLeft());
        p_.restore();
    }

    // The points of one dot column of a line: its first, lowest, highest and last.
    struct ColumnEnvelope {
        // -1 is not a column value any point reaches; `any` decides whether a column is open.
        double column = -1;
        QPointF first, low, high, last;
        std::size_t lowAt = 0, highAt = 0;
        bool any = false;
        void Add(const QPointF& pt, std::size_t at, QPolygonF& line)
        {
            // The dot column is the whole part of the x coordinate in device units.
            const double here = std::floor(pt.x());
            if (!any || here != column) {
                // A point in a new column first emits the previous column's points.
                Flush(line);
                *this = {here, pt, pt, pt, pt, at, at, true};
                return;
            }
            if (pt.y() < low.y()) low = pt, lowAt = at;
            if (pt.y() > high.y()) high = pt, highAt = at;
            last = pt;
        }
        void Flush(QPolygonF& line)
        {
            if (!any) return;
            line << first;
            // The smallest and largest y are emitted in the order they were met, so the line keeps
            // its direction. Each column adds at most four points.
            if (lowAt <= highAt) line << low << high;
            else line << high << low;
            line << last;
            any = false;
        }
    };

    template <class YMap>
    void DrawLines(const QRectF& plot, const ChartPicture& c, const YMap& Y)
    {
        double xMin = c.XMin, xMax = c.XMax;
        if (!(xMax > xMin)) xMax = xMin + 1;
        const auto X = [&](double v) { return plot.left() + (std::clamp(v, xMin, xMax) - xMin) / (xMax - xMin) * plot.width(); };
        // At least 1, so the labels printed without decimals never repeat.
        const double xStep = std::max(1.0, AxisStep(c.IncrementHorz, xMax - xMin, 12));
        p_.setFont(Font(7.5));
        for (double v = xMin; v <= xMax + 1e-9; v += xStep) {
            p_.setPen(QPen(kInk, U(0.2)));
            p_.drawLine(QPointF(X(v), plot.bottom()), QPointF(X(v), plot.bottom() + U(1)));
            Text(QRectF(X(v) - U(8), plot.bottom() + U(1), U(16), U(4)), Qt::AlignHCenter | Qt::AlignTop,
                 QString::number(v, 'f', 0));
        }
        // The painter's unit is one dot of the PDF's resolution: a line of far more points than
        // the plot is dots wide is drawn through each dot column's first, lowest, highest and
        // last point, in their order. The picture stays the same; the first page does not
        // hold millions of points.
        const double columns = std::max(1.0, plot.width());
        for (const auto& s : c.Series) {
            QPolygonF line;
            // With a plot of 154 mm, about 3638 dots wide, up to 14551 points are drawn as they
            // are. A longer series goes through ColumnEnvelope.
            if (double(s.Points.size()) <= 4 * columns) {
                line.reserve(qsizetype(s.Points.size()));
                for (const auto& [x, y] : s.Points) line << QPointF(X(x), Y(y));
            } else {
                line.reserve(qsizetype(4 * columns) + 8);
                ColumnEnvelope column;
                for (std::size_t i = 0; i < s.Points.size(); ++i)
                    column.Add(QPointF(X(s.Points[i].first), Y(s.Points[i].second)), i, line);
                column.Flush(line);
            }
            p_.setPen(QPen(Colour(s.Colour), U(0.35), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p_.drawPolyline(line);
            // Dots mark each point only for 3 to 60 points; that many never reach the reduction,
            // so the polyline holds exactly the points.
            if (s.Points.size() <= 60 && s.Points.size() > 2) {
                p_.setBrush(Colour(s.Colour));
                for (const QPointF& pt : line) p_.drawEllipse(pt, U(0.6), U(0.6));
                p_.setBrush(Qt::NoBrush);
            }
        }
    }

    template <class YMap>
    void DrawBars(const QRectF& plot, const ChartPicture& c, const YMap& Y)
    {
        std::size_t categories = 0;
        for (const auto& s : c.Series) categories = std::max(categories, s.Values.size());
        if (categories == 0) return;
        // Each category gets an equal slot. Its bars fill the middle 80 %, split between the
        // series, each bar taking 92 % of its share.
        const double group = plot.width() / double(categories);
        const double barW = group * 0.8 / double(c.Series.size());
        p_.setFont(Font(7.5));
        for (std::size_t i = 0; i < categories; ++i) {
            const double gx = plot.left() + group * double(i) + group * 0.1;
            for (std::size_t j = 0; j < c.Series.size(); ++j) {
                const auto& s = c.Series[j];
                if (i >= s.Values.size()) continue;
                // Bars start at zero when the axis reaches below it, otherwise at the axis bottom.
                // Negative values grow downward.
                const double top = Y(s.Values[i]), base = Y(std::max(0.0, c.YMin));
                p_.fillRect(QRectF(gx + barW * double(j), std::min(top, base), barW * 0.92, std::abs(base - top)),
                            Colour(s.Colour));
            }
            p_.setPen(kInk);
            const QString label = i < c.Labels.size() ? Q(c.Labels[i]) : QString();
            Text(QRectF(plot.left() + group * double(i), plot.bottom() + U(1), group, U(4)),
                 Qt::AlignHCenter | Qt::AlignTop, label);
        }
    }

    QPainter& p_;
    const ReportModel& m_;
    std::vector<PrintedRow> rows_;
    int pages_;
    int page_ = 1;
};

}  // namespace

// Draws the whole report with the caller's painter, page by page, in the same order as the file
// export.
void DrawReportPages(QPainter& painter, const ReportModel& model) { Writer(painter, model).Run(); }

// Only counts the pages. The writer serves as the paint device whose font metrics the wrapping
// needs; nothing is drawn into the buffer, which is never opened.
int ReportPageCount(const ReportModel& model)
{
    // The verdict lines are broken by the widths of the PDF's own font metrics.
    QBuffer nowhere;
    QPdfWriter writer(&nowhere);
    SetUpWriter(writer);
    return PageCount(model, AcceptanceRows(model, &writer, kBodyW - 5));
}

namespace {

// An open file descriptor as the PDF writer's device: the pages go into the file as they
// are finished, through a buffer of 64 KiB; the first failed write is kept as an errno.
class DescriptorDevice final : public QIODevice {
public:
    explicit DescriptorDevice(int fd) : fd_(fd) { buffer_.reserve(kBufferBytes); }
    // Bytes still buffered are written when the device is destroyed, even without close.
    ~DescriptorDevice() override { Flush(); }
    bool isSequential() const override { return true; }
    void close() override
    {
        Flush();
        QIODevice::close();
    }
    int Error() const { return error_; }

protected:
    // The device only writes; any read fails.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // Once a write has failed, every later write fails as well, so the PDF writer stops.
        if (error_) return -1;
        buffer_.append(data, std::size_t(size));
        if (buffer_.size() >= kBufferBytes) Flush();
        return error_ ? -1 : size;
    }

private:
    // 64 << 10 = 65536 bytes.
    static constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
    void Flush()
    {
        const char* p = buffer_.data();
        std::size_t left = buffer_.size();
        // A short write continues from where it stopped, and an interrupted write is retried. Any
        // other error is kept and ends the loop.
        while (left > 0 && !error_) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0) {
                if (errno != EINTR) error_ = errno;
                continue;
            }
            p += n;
            left -= std::size_t(n);
        }
        // Cleared even after an error, so the bytes that failed are dropped.
        buffer_.clear();
    }
    int fd_;
    int error_ = 0;
    std::string buffer_;
};

// The report drawn page by page into `device`.
void DrawReport(QIODevice& device, const ReportModel& model)
{
    QPdfWriter writer(&device);
    SetUpWriter(writer);
    // The file's metadata title names the evaluated file.
    writer.setTitle(QCoreApplication::translate("ReportPdf", "Measurement report \u2013 %1").arg(Q(model.SourceName)));
    writer.setCreator(QStringLiteral("KALMIO"));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    Writer(painter, model).Run();
    // Ends the painter, which finishes the PDF on the device before the caller closes or reads it.
    painter.end();
}

}  // namespace

QByteArray ReportPdfBytes(const ReportModel& model)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The whole document is built in this byte array.
    buffer.open(QIODevice::WriteOnly);
    DrawReport(buffer, model);
    return bytes;
}

FileResult WriteReportPdf(const ReportModel& model, const std::filesystem::path& path)
{
    // Straight into the file (beside the target, renamed over it once whole): a report of
    // thousands of pages is never held in memory.
    return WriteFileReplacingStreamed(path, [&model](int fd, int& err) {
        DescriptorDevice out(fd);
        out.open(QIODevice::WriteOnly);
        DrawReport(out, model);
        // Close flushes the last buffered bytes, so a failure there still shows in Error.
        out.close();
        err = out.Error();
        // The write counts as successful only when no write to the descriptor failed; err carries
        // the errno otherwise.
        return err == 0;
    });
}

}  // namespace kalmio::report
