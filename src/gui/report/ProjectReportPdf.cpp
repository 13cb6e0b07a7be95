/*
 * Renders a project report into an in-memory PDF of A4 portrait pages at 600 dpi, then writes the
 * bytes to the chosen path with WriteFileReplacing. WriteProjectReportPdf sets up the writer and
 * one painter, and ProjectWriter draws on both in a fixed order: the cover, the summary table, the
 * trend chart, then each batch's own report from DrawReportPages. All geometry is written in
 * millimetres and converted by U. Every section after the cover begins with newPage. Heading
 * stamps each section page with its title, a rule, and a footer that names the project and when it
 * was made.
 */
#include "gui/report/ProjectReportPdf.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "gui/report/ReportPdf.h"

namespace kalmio::report {

namespace {

// Resolution handed to the writer. U converts millimetres to device units at this rate.
constexpr double kDpi = 600;
// A4 in millimetres. The writer's layout has zero margins, so kMargin is applied by the drawing
// code, not by the page layout.
constexpr double kPageW = 210, kPageH = 297, kMargin = 16;
constexpr double kBodyW = kPageW - 2 * kMargin;
constexpr double kRowH = 5;

// There are 25.4 mm to the inch, so 10 mm gives 10 * 600 / 25.4 ≈ 236.2 device units.
double U(double mm) { return mm * kDpi / 25.4; }
QRectF R(double x, double y, double w, double h) { return {U(x), U(y), U(w), U(h)}; }
QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()); }
QFont Font(double pt, bool bold = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}
QString Number(double v) { return QString::number(v, 'f', std::abs(v) < 10 ? 3 : 2); }

const QColor kInk(0x20, 0x20, 0x20), kGrey(0x70, 0x70, 0x70), kAccent(0x1F, 0x4E, 0x79), kShade(0xF0, 0xF2, 0xF5);

class ProjectWriter {
public:
    ProjectWriter(QPdfWriter& writer, QPainter& p, const ProjectReportModel& m) : w_(writer), p_(p), m_(m) {}

    // The cover draws on the page the writer opens with, and each later section calls newPage
    // first. Changing this order would leave a blank page or draw over the cover. Batch reports
    // follow in the order of Batches.
    void Run()
    {
        Cover();
        Summary();
        Trend();
        for (const ReportModel& batch : m_.Batches) {
            w_.newPage();
            DrawReportPages(p_, batch);
        }
    }

private:
    // Draws the title above a rule at kMargin + 8.5 mm and the footer 12 mm above the paper's
    // bottom edge. Body content therefore starts at kMargin + 14 or below.
    void Heading(const QString& title)
    {
        p_.setPen(kAccent);
        p_.setFont(Font(17, true));
        p_.drawText(R(kMargin, kMargin - 2, kBodyW, 9), Qt::AlignLeft | Qt::AlignBottom, title);
        p_.setPen(QPen(kAccent, U(0.5)));
        p_.drawLine(QPointF(U(kMargin), U(kMargin + 8.5)), QPointF(U(kPageW - kMargin), U(kMargin + 8.5)));
        p_.setFont(Font(8));
        p_.setPen(kGrey);
        p_.drawText(R(kMargin, kPageH - 12, kBodyW, 5), Qt::AlignLeft,
                    QStringLiteral("Project %1  \u00B7  made %2").arg(Q(m_.Project), Q(m_.MadeOn)));
    }

    // Draws the grey label in a 45 mm column and the bold value to its right. It returns the y 6.5
    // mm lower, so callers can chain one line under the next.
    double Line(double y, const QString& label, const QString& value)
    {
        p_.setFont(Font(10));
        p_.setPen(kGrey);
        p_.drawText(R(kMargin, y, 45, 6), Qt::AlignLeft | Qt::AlignVCenter, label);
        p_.setPen(kInk);
        p_.setFont(Font(10, true));
        p_.drawText(R(kMargin + 45, y, kBodyW - 45, 6), Qt::AlignLeft | Qt::AlignVCenter, value);
        return y + 6.5;
    }

    void Cover()
    {
        Heading(QStringLiteral("Project Report"));
        double y = kMargin + 16;
        y = Line(y, QStringLiteral("Project"), Q(m_.Project));
        // Rows are in date order, so front and back give the date span. With no rows both dates
        // are empty. When the first and last dates match, a single date is shown instead of a
        // range.
        const QString from = m_.Rows.empty() ? QString() : Q(m_.Rows.front().Date);
        const QString to = m_.Rows.empty() ? QString() : Q(m_.Rows.back().Date);
        y = Line(y, QStringLiteral("Dates"), from == to ? from : from + QStringLiteral(" \u2013 ") + to);
        // The batch count is the number of summary rows, not the size of Batches.
        y = Line(y, QStringLiteral("Batches"), QString::number(m_.Rows.size()));
        QStringList inspectors;
        for (const auto& i : m_.Inspectors) inspectors << Q(i);
        y = Line(y, QStringLiteral("Inspectors"), inspectors.join(QStringLiteral(", ")));
        y += 4;
        p_.setPen(kAccent);
        p_.setFont(Font(11, true));
        p_.drawText(R(kMargin, y, kBodyW, 6), Qt::AlignLeft, QStringLiteral("Gauges"));
        y += 8;
        // When there are no gauges, a placeholder line with an empty label is shown instead of an
        // empty list.
        if (m_.Gauges.empty()) y = Line(y, QString(), QStringLiteral("none recorded"));
        // A missing probe or certificate date is shown as an em dash.
        for (const ProjectGauge& g : m_.Gauges)
            y = Line(y, Q(g.Serial), QStringLiteral("probe %1, certificate %2")
                                         .arg(g.Probe.empty() ? QStringLiteral("\u2014") : Q(g.Probe),
                                              g.CertificateDate.empty() ? QStringLiteral("\u2014") : Q(g.CertificateDate)));
    }

    void Summary()
    {
        // The nine widths add up to 178 mm, which equals kBodyW, so the table fills the body width
        // exactly.
        const double widths[] = {22, 30, 30, 12, 16, 16, 16, 16, 20};
        const char* titles[] = {"Date", "Structure", "Batch", "n", "Min", "Max", "Mean", "s", "Verdict"};
        std::size_t row = 0;
        // A do-while loop gives even an empty project one page with the header row. `row` survives
        // across iterations, so each page continues where the previous one stopped.
        do {
            w_.newPage();
            Heading(QStringLiteral("Batches"));
            double y = kMargin + 14;
            p_.fillRect(R(kMargin, y, kBodyW, kRowH), kShade);
            double x = kMargin;
            p_.setFont(Font(8.5, true));
            p_.setPen(kInk);
            for (int c = 0; c < 9; ++c) {
                p_.drawText(R(x + 1, y, widths[c] - 2, kRowH), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(titles[c]));
                x += widths[c];
            }
            y += kRowH;
            p_.setFont(Font(8.5));
            // A row is drawn only while its bottom edge stays above 277 mm. Data starts at y = 35,
            // so the last row fits at y = 270 (bottom 275), which gives 48 rows per page.
            for (; row < m_.Rows.size() && y + kRowH < kPageH - 20; ++row, y += kRowH) {
                const ProjectBatchRow& r = m_.Rows[row];
                const QString cells[] = {Q(r.Date), Q(r.Structure), Q(r.Batch), QString::number(r.Count),
                                         Number(r.Minimum), Number(r.Maximum), Number(r.Mean), Number(r.StdDev),
                                         Q(r.Verdict).toUpper()};
                x = kMargin;
                for (int c = 0; c < 9; ++c) {
                    const QRectF cell = R(x + 1, y, widths[c] - 2, kRowH);
                    // Shortens the text with an ellipsis to the cell width, which leaves 1 mm of
                    // padding on each side.
                    p_.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                                p_.fontMetrics().elidedText(cells[c], Qt::ElideRight, int(cell.width())));
                    x += widths[c];
                }
            }
        } while (row < m_.Rows.size());
    }

    void Trend()
    {
        w_.newPage();
        Heading(QStringLiteral("Trend of the batch means"));
        // The plot sits 18 mm in from the margin to leave room for the axis labels. With no rows,
        // the page keeps only its heading.
        const QRectF plot = R(kMargin + 18, kMargin + 22, kBodyW - 24, 110);
        if (m_.Rows.empty()) return;
        double lo = m_.Rows.front().Minimum, hi = m_.Rows.front().Maximum;
        for (const auto& r : m_.Rows) {
            lo = std::min(lo, r.Minimum);
            hi = std::max(hi, r.Maximum);
        }
        // If every value is equal (or NaN), hi becomes lo + 1 so Y never divides by zero. Then 5%
        // padding is added on each side: lo 10 and hi 20 become 9.5 and 20.5.
        if (!(hi > lo)) hi = lo + 1;
        const double pad = (hi - lo) * 0.05;
        lo -= pad;
        hi += pad;
        // Spreads the batches evenly from the left edge to the right edge. A single batch is
        // centred to avoid dividing by zero.
        const auto X = [&](std::size_t i) {
            return m_.Rows.size() == 1 ? plot.center().x()
                                       : plot.left() + plot.width() * double(i) / double(m_.Rows.size() - 1);
        };
        // Device y grows downward, so the value is subtracted from the bottom to make larger
        // values plot higher.
        const auto Y = [&](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };
        p_.setFont(Font(7.5));
        // Draws six gridlines at k = 0..5 in equal steps, each labelled right-aligned in a 15 mm
        // strip left of the plot.
        for (int k = 0; k <= 5; ++k) {
            const double v = lo + (hi - lo) * k / 5;
            p_.setPen(QPen(QColor(0xE2, 0xE2, 0xE2), U(0.15)));
            p_.drawLine(QPointF(plot.left(), Y(v)), QPointF(plot.right(), Y(v)));
            p_.setPen(kInk);
            p_.drawText(QRectF(plot.left() - U(16), Y(v) - U(2), U(15), U(4)), Qt::AlignRight | Qt::AlignVCenter, Number(v));
        }
        p_.setPen(QPen(kGrey, U(0.3)));
        // Each batch gets a grey line from its minimum to its maximum. These lines are drawn
        // before the means, so the mean line and dots sit on top.
        for (std::size_t i = 0; i < m_.Rows.size(); ++i)
            p_.drawLine(QPointF(X(i), Y(m_.Rows[i].Minimum)), QPointF(X(i), Y(m_.Rows[i].Maximum)));
        QPolygonF means;
        for (std::size_t i = 0; i < m_.Rows.size(); ++i) means << QPointF(X(i), Y(m_.Rows[i].Mean));
        p_.setPen(QPen(kAccent, U(0.4)));
        p_.drawPolyline(means);
        p_.setBrush(kAccent);
        for (const QPointF& pt : means) p_.drawEllipse(pt, U(0.7), U(0.7));
        p_.setBrush(Qt::NoBrush);
        p_.setPen(QPen(kInk, U(0.3)));
        p_.drawLine(plot.bottomLeft(), plot.bottomRight());
        p_.drawLine(plot.bottomLeft(), plot.topLeft());
        p_.setFont(Font(7.5));
        // The first and last dates go under the left and right ends of the axis. With a single
        // row, both show the same date.
        p_.drawText(QRectF(plot.left(), plot.bottom() + U(1), U(30), U(4)), Qt::AlignLeft, Q(m_.Rows.front().Date));
        p_.drawText(QRectF(plot.right() - U(30), plot.bottom() + U(1), U(30), U(4)), Qt::AlignRight, Q(m_.Rows.back().Date));
        p_.setFont(Font(9));
        p_.drawText(QRectF(plot.left(), plot.bottom() + U(7), plot.width(), U(5)), Qt::AlignCenter,
                    QStringLiteral("Mean per batch (%1), the line from its minimum to its maximum").arg(Q(m_.Unit)));
    }

    QPdfWriter& w_;
    QPainter& p_;
    const ProjectReportModel& m_;
};

}  // namespace

// The PDF is built in a QByteArray. The inner scope ends the painter and destroys the writer,
// which completes the PDF, before the bytes are handed to WriteFileReplacing, whose result is
// returned.
FileResult WriteProjectReportPdf(const ProjectReportModel& model, const std::filesystem::path& path)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(int(kDpi));
        // Zero margins make device coordinates start at the paper's corner, so the millimetre
        // positions above are absolute.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QStringLiteral("Project report \u2013 %1").arg(Q(model.Project)));
        writer.setCreator(QStringLiteral("KALMIO"));
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        ProjectWriter(writer, painter, model).Run();
        painter.end();
    }
    return WriteFileReplacing(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

}  // namespace kalmio::report
