#include "gui/charts/ChartWidgets.h"

#include <QCoreApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QImageWriter>
#include <QLegend>
#include <QLineSeries>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "core/files/FileWriter.h"
#include "gui/app/Text1252.h"
#include "gui/i18n/CoreText.h"

namespace kalmio::gui {

namespace {

// Chart titles, legend entries and axis labels are rich text: "Tolerance < :" must not
// open a tag.
QString Shown(const QString& text) { return text.toHtmlEscaped(); }
QString Shown(const std::string& text) { return Shown(CoreText1252(text)); }

// Default size of a chart that has never been laid out on screen.
constexpr QSize kDefaultPictureSize(800, 500);

// Room the titles, legend and labels leave for the plot, in pixels.
constexpr double kReservedHeight = 140;
constexpr double kReservedWidth = 110;

}  // namespace

QColor ToQColor(ChartColour c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

ChartColour FromQColor(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return ChartColour(rgb.red()) | (ChartColour(rgb.green()) << 8) | (ChartColour(rgb.blue()) << 16);
}

// ---- ChartBase ----

ChartBase::ChartBase(QWidget* parent) : QChartView(parent)
{
    chart_ = new QChart();
    setChart(chart_);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    chart_->setBackgroundRoundness(0);
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setMargins(QMargins(6, 10, 12, 6));
    chart_->legend()->setVisible(true);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    QFont titleFont = chart_->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    chart_->setTitleFont(titleFont);

    axisY_ = new QCategoryAxis(chart_);
    axisY_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisY_->setRange(0, 1);
    // A scale label is a number: shown whole or not at all, never cut to "…".
    axisY_->setTruncateLabels(false);
    chart_->addAxis(axisY_, Qt::AlignLeft);
}

ChartBase::~ChartBase() = default;

void ChartBase::SetRedrawOn(bool on)
{
    redraw_ = on;
    if (on && pending_) {
        pending_ = false;
        Sync();
        UpdateTicks(chart_->size());
    }
}

void ChartBase::Changed()
{
    pending_ = true;
    if (redraw_) {
        pending_ = false;
        Sync();
        UpdateTicks(chart_->size());
    }
}

void ChartBase::SetDecimals(int decimals)
{
    decimals_ = std::clamp(decimals, 0, 6);
    Changed();
}

void ChartBase::SetTickStep(double step)
{
    tickStep_ = step;
    Changed();
}

void ChartBase::SetTitleText(const std::string& title)
{
    title_ = title;
    Changed();
}

void ChartBase::SetValueAxisTitle(const std::string& name)
{
    yName_ = name;
    Changed();
}

void ChartBase::SetCategoryAxisTitle(const std::string& name)
{
    xName_ = name;
    Changed();
}

void ChartBase::RefreshNow()
{
    if (redraw_) {
        UpdateTicks(chart_->size());
        viewport()->update();
    }
}

void ChartBase::SetBackColor(ChartColour c)
{
    back_ = c;
    ApplyColours();
}

void ChartBase::SetForeColor(ChartColour c)
{
    fore_ = c;
    ApplyColours();
}

void ChartBase::SetAxisColor(ChartColour c)
{
    axis_ = c;
    ApplyColours();
}

void ChartBase::StyleAxis(QAbstractAxis* axis) const
{
    const QColor fore = ToQColor(fore_);
    QColor grid = ToQColor(axis_);
    grid.setAlpha(60);
    axis->setLabelsBrush(fore);
    axis->setTitleBrush(fore);
    axis->setLinePenColor(ToQColor(axis_));
    axis->setGridLineColor(grid);
    QFont f = axis->titleFont();
    f.setBold(false);
    axis->setTitleFont(f);
}

void ChartBase::ApplyColours()
{
    const QColor back = ToQColor(back_);
    chart_->setBackgroundBrush(back);
    chart_->setBackgroundPen(Qt::NoPen);
    setBackgroundBrush(back);
    chart_->setTitleBrush(ToQColor(fore_));
    chart_->legend()->setLabelColor(ToQColor(fore_));
    for (QAbstractAxis* axis : chart_->axes()) StyleAxis(axis);
    viewport()->update();
}

void ChartBase::SyncCommon()
{
    // Ticks of the old spacing over a new, wider range would create thousands of tick
    // items for a moment: a fixed few until UpdateTicks sets the spacing for the range.
    for (QAbstractAxis* axis : chart_->axes())
        if (auto* value = qobject_cast<QValueAxis*>(axis)) {
            value->setTickType(QValueAxis::TicksFixed);
            value->setTickCount(2);
        }
    chart_->setTitle(Shown(title_));
    axisY_->setTitleText(Shown(yName_));
    double lo = yMin_, hi = yMax_;
    if (!(hi > lo)) hi = lo + 1;
    axisY_->setRange(lo, hi);
}

double ChartBase::ThinnedStep(double step, double range, double room, double extent, int decimals)
{
    if (!(step > 0) || !std::isfinite(step) || !(range > 0)) return step;
    const double labels = range / step;
    double kmin = 1;
    if (room <= extent) kmin = std::max(1.0, std::ceil(labels));
    else kmin = std::max(1.0, std::ceil(labels * extent / room));
    // A label must tell its tick's value: with 0 decimals a tick at 15.2 would read "15".
    // Prefer the first multiple whose ticks the labels' decimals show exactly, as long as
    // it leaves at least four intervals. A negative result asks for ticks anchored at 0.
    const double unit = std::pow(10.0, -std::clamp(decimals, 0, 6));
    auto exact = [&](double k) {
        const double q = step * k / unit;
        return std::abs(q - std::round(q)) <= 1e-6 * std::max(1.0, std::abs(q));
    };
    for (double k = kmin; k <= kmin + 1000 && range / (step * k) >= 4 - 1e-9; ++k)
        if (exact(k)) return step * k;
    // None: ticks on round values (1, 2 or 5 times a power of ten) at least as far apart,
    // each of which the labels show exactly.
    const double wanted = std::max(step * kmin, unit);
    double nice = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (nice * m >= wanted * (1 - 1e-9)) {
            nice *= m;
            break;
        }
    return -nice;
}

double ChartBase::TickAnchor(double min, double step)
{
    // Ticks counted from 0 where they fall on the axis' start anyway: a tick at zero is
    // then exactly 0 and not a rounding residue such as -4e-16 ("-0.00").
    if (step < 0) return 0.0;
    const double q = min / step;
    return std::abs(q - std::round(q)) <= 1e-9 * std::max(1.0, std::abs(q)) ? 0.0 : min;
}

QSizeF ChartBase::TickSize(const QSizeF& size) const
{
    // A chart not laid out yet has no size of its own: take the window's, or the default.
    if (size.width() >= 100 && size.height() >= 100) return size;
    if (width() >= 100 && height() >= 100) return QSizeF(this->size());
    return QSizeF(kDefaultPictureSize);
}

QString ChartBase::TickText(double value, int decimals)
{
    QString text = QString::number(value, 'f', std::clamp(decimals, 0, 6));
    // A residue just below zero must not read "-0.00".
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 1 - text.count(QLatin1Char('.')))
        text.remove(0, 1);
    return text;
}

void ChartBase::UpdateTicks(const QSizeF& requested)
{
    const QSizeF size = TickSize(requested);
    const double lo = axisY_->min(), hi = axisY_->max();
    const double range = hi - lo;
    std::vector<double> ticks;
    if (tickStep_ > 0 && std::isfinite(tickStep_) && range > 0 && range / tickStep_ <= 100000) {
        const double extent = QFontMetricsF(axisY_->labelsFont()).height() * 1.3;
        const double step = ThinnedStep(tickStep_, range, size.height() - kReservedHeight, extent, decimals_);
        const double interval = std::abs(step);
        // Each tick is computed from its index, not by adding up: no drift.
        const double first = step > 0 ? lo : std::ceil(lo / interval - 1e-9) * interval;
        for (int i = 0; i <= 100000; ++i) {
            const double t = first + i * interval;
            if (t > hi + interval * 1e-9) break;
            ticks.push_back(t);
        }
    } else if (range > 0) {
        for (int i = 0; i <= 4; ++i) ticks.push_back(lo + range * i / 4);
    }
    for (const QString& label : axisY_->categoriesLabels()) axisY_->remove(label);
    axisY_->setStartValue(lo);
    QString previous;
    for (const double t : ticks) {
        const QString text = TickText(t, decimals_);
        if (text == previous || axisY_->categoriesLabels().contains(text)) continue;
        axisY_->append(text, std::clamp(t, lo, hi));
        previous = text;
    }
}

void ChartBase::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    UpdateTicks(chart_->size());
}

void ChartBase::LayOut(const QSizeF& size)
{
    if (chart_->size() != size) chart_->resize(size);
    UpdateTicks(size);
    if (chart_->layout()) chart_->layout()->activate();
}

QImage ChartBase::Picture()
{
    QSize size = isVisible() ? viewport()->size() : chart_->size().toSize();
    if (size.width() < 200 || size.height() < 150) size = kDefaultPictureSize;
    if (!isVisible()) LayOut(QSizeF(size));
    QImage image(size, QImage::Format_RGB32);
    image.fill(ToQColor(back_));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

std::optional<ChartFileError> ChartBase::SavePicture(const QString& path)
{
    const QImage image = Picture();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
        return ChartFileError{481, QCoreApplication::translate("ChartWidgets", "Invalid picture (%1)").arg(writer.errorString())};
    buffer.close();

    const QFileInfo info(path);
    if (path.isEmpty() || !info.absoluteDir().exists())
        return ChartFileError{76, QCoreApplication::translate("ChartWidgets", "Path not found: %1").arg(QDir::toNativeSeparators(info.absolutePath()))};
    // A folder or a file the user may not write is an access error; anything else that
    // goes wrong while writing is a device error.
    const QFileInfo folder(info.absolutePath());
    if (!folder.isWritable() || (info.exists() && (!info.isFile() || !info.isWritable())))
        return ChartFileError{75, QCoreApplication::translate("ChartWidgets", "Path/File access error: %1 (%2)")
                                      .arg(QDir::toNativeSeparators(path), QCoreApplication::translate("ChartWidgets", "Permission denied"))};
    const FileResult written = WriteFileReplacing(QFile::encodeName(path).toStdString(),
                                                  std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!written.ok) {
        // The writer's message ends in the reason: "... could not be saved: <reason>."
        QString reason = From1252(written.error).section(QStringLiteral(": "), -1);
        if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
        return ChartFileError{57, QCoreApplication::translate("ChartWidgets", "Device I/O error: %1 (%2)").arg(QDir::toNativeSeparators(path), reason)};
    }
    return std::nullopt;
}

void ChartBase::PrintSetup(int paperSize, int orientation, bool fillPage)
{
    paper_ = paperSize;
    orientation_ = orientation;
    fillPage_ = fillPage;
}

void ChartBase::PaintInto(QPainter& painter, const QRectF& target)
{
    QSizeF size = isVisible() ? QSizeF(viewport()->size()) : chart_->size();
    if (size.width() < 200 || size.height() < 150) size = QSizeF(kDefaultPictureSize);
    QRectF to = target;
    if (!fillPage_) {
        const QSizeF fitted = size.scaled(target.size(), Qt::KeepAspectRatio);
        to = QRectF(target.topLeft(), fitted);
    }
    DrawEveryPoint(true);
    LayOut(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scene()->render(&painter, to, QRectF(QPointF(0, 0), size), Qt::IgnoreAspectRatio);
    painter.restore();
    DrawEveryPoint(false);
    if (isVisible()) LayOut(QSizeF(viewport()->size()));
}

namespace {
QFont FooterFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPointSizeF(9);
    return font;
}
}  // namespace

double PageFooterHeight(QPaintDevice* device) { return 2 * QFontMetricsF(FooterFont(), device).lineSpacing(); }

void PaintPageFooter(QPainter& painter, const QRectF& page, const QString& footer)
{
    if (footer.isEmpty()) return;
    painter.save();
    const QFont font(FooterFont(), painter.device());
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double line = QFontMetricsF(font, painter.device()).lineSpacing();
    painter.drawText(QRectF(page.left(), page.bottom() - line, page.width(), line), Qt::AlignHCenter | Qt::AlignBottom,
                     footer);
    painter.restore();
}

void ChartBase::PaintPage(QPainter& painter, const QRectF& page, const QString& footer)
{
    QRectF chart = page;
    if (!footer.isEmpty()) chart.setHeight(std::max(0.0, page.height() - PageFooterHeight(painter.device())));
    PaintInto(painter, chart);
    PaintPageFooter(painter, page, footer);
}

bool ChartBase::PrintGraph(QPrinter& printer, const QString& footer)
{
    static const std::pair<int, QPageSize::PageSizeId> kPapers[] = {
        {1, QPageSize::Letter}, {5, QPageSize::Legal}, {8, QPageSize::A3}, {9, QPageSize::A4}, {11, QPageSize::A5}};
    for (const auto& [code, id] : kPapers)
        if (code == paper_) printer.setPageSize(QPageSize(id));
    printer.setPageOrientation(orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    PaintPage(painter, QRectF(QPointF(0, 0), page.size()), footer);
    return painter.end();
}

// ---- LineGraphWidget ----

// What a long series draws. Drawing a line through every point costs time in proportion to
// the points (the component strokes the whole path at every change), so beyond
// kAllPointsDrawn points the series is cut into runs of consecutive points, at most
// kMostRuns of them, each a power of two long, and a run is drawn as its first, lowest,
// highest and last point in their order: the same strokes at the chart's resolution, in
// a bounded number of points. The runs depend only on the points, so a series that grew
// point by point draws exactly what the same points draw at once.
constexpr qsizetype kAllPointsDrawn = 2048;
constexpr qsizetype kMostRuns = 512;

qsizetype RunLength(qsizetype count)
{
    qsizetype run = 1;
    if (count <= kAllPointsDrawn) return run;
    while ((count + run - 1) / run > kMostRuns) run *= 2;
    return run;
}

struct LineGraphWidget::Series final : kalmio::LineSeries {
    Series(LineGraphWidget& owner, QString name, ChartColour colour)
        : owner(owner), name(std::move(name)), colour(colour) {}
    void PointsAdd(double x, double y) override
    {
        points.append(QPointF(x, y));
        owner.Changed();
    }

    struct Run {
        qsizetype low, high;
    };
    // The points run k is drawn with, in order, while the first `count` points are folded.
    void RunPoints(qsizetype k, qsizetype count, QList<QPointF>& out) const
    {
        const qsizetype first = k * run, last = std::min(first + run, count) - 1;
        qsizetype shown[4] = {first, runs[std::size_t(k)].low, runs[std::size_t(k)].high, last};
        std::sort(std::begin(shown), std::end(shown));
        for (qsizetype j = 0; j < 4; ++j)
            if (j == 0 || shown[j] != shown[j - 1]) out.append(points[shown[j]]);
    }
    // Point i (the next one) joins its run.
    void Fold(qsizetype i)
    {
        const auto k = std::size_t(i / run);
        if (k == runs.size()) {
            runs.push_back({i, i});
            return;
        }
        Run& r = runs[k];
        if (points[i].y() < points[r.low].y()) r.low = i;
        if (points[i].y() > points[r.high].y()) r.high = i;
    }
    // Draws every point anew.
    void DrawAll()
    {
        run = RunLength(points.size());
        runs.clear();
        if (run == 1) {
            shown = points;
        } else {
            for (qsizetype i = 0; i < points.size(); ++i) Fold(i);
            shown.clear();
            for (qsizetype k = 0; k < qsizetype(runs.size()); ++k) RunPoints(k, points.size(), shown);
        }
        drawn->replace(shown);
    }
    // Points from `from` on were added since the last drawing: only the end of what is
    // drawn changes, unless the runs grow longer (each time the points double).
    void DrawAdded(qsizetype from)
    {
        if (RunLength(points.size()) != run) {
            DrawAll();
            return;
        }
        if (run == 1) {
            const QList<QPointF> added = points.mid(from);
            shown.append(added);
            drawn->append(added);
            return;
        }
        // The runs from the one `from` falls in are drawn again.
        const qsizetype firstRun = from / run;
        qsizetype keep = shown.size();
        if (firstRun < qsizetype(runs.size())) {
            QList<QPointF> old;
            RunPoints(firstRun, from, old);
            keep -= old.size();
        }
        for (qsizetype i = from; i < points.size(); ++i) Fold(i);
        QList<QPointF> tail;
        for (qsizetype k = firstRun; k < qsizetype(runs.size()); ++k) RunPoints(k, points.size(), tail);
        // One change of the drawn series where one will do: every change restrokes it.
        const qsizetype before = shown.size();
        shown.resize(keep);
        shown.append(tail);
        qsizetype changed = -1, changes = 0;
        for (qsizetype j = keep; j < std::min(before, shown.size()); ++j)
            if (drawn->at(j) != shown[j]) {
                changed = j;
                ++changes;
            }
        if (shown.size() == before && changes == 1) drawn->replace(changed, shown[changed]);
        else if (shown.size() == before + 1 && changes == 0) drawn->append(shown.back());
        else if (shown.size() != before || changes > 0) drawn->replace(shown);
    }

    LineGraphWidget& owner;
    QString name;
    ChartColour colour;
    QList<QPointF> points;
    QLineSeries* drawn = nullptr;
    qsizetype drawnCount = -1;
    // What `drawn` holds: `points` themselves while run is 1, else their runs.
    qsizetype run = 1;
    std::vector<Run> runs;
    QList<QPointF> shown;
};

LineGraphWidget::LineGraphWidget(QWidget* parent) : ChartWidget(parent)
{
    axisX_ = new QValueAxis(chart_);
    axisX_->setLabelFormat(QStringLiteral("%i"));
    axisX_->setRange(1, 2);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    ApplyColours();
}

LineGraphWidget::~LineGraphWidget() = default;

void LineGraphWidget::SetIncrementHorz(double step)
{
    incHorz_ = step;
    Changed();
}

void LineGraphWidget::SetRangeX(double min, double max)
{
    xMin_ = min;
    xMax_ = max;
    Changed();
}

void LineGraphWidget::SetRangeY(double min, double max)
{
    yMin_ = min;
    yMax_ = max;
    Changed();
}

void LineGraphWidget::SetAutoRange(bool on)
{
    autoRange_ = on;
    Changed();
}

kalmio::LineSeries& LineGraphWidget::SeriesAdd(const std::string& name, ChartColour colour)
{
    series_.push_back(std::make_unique<Series>(*this, CoreText1252(name), colour));
    Changed();
    return *series_.back();
}

void LineGraphWidget::SeriesClear()
{
    series_.clear();
    rebuild_ = true;
    Changed();
}

QList<QLineSeries*> LineGraphWidget::DrawnSeries() const
{
    QList<QLineSeries*> out;
    for (QAbstractSeries* s : chart_->series())
        if (auto* line = qobject_cast<QLineSeries*>(s)) out.append(line);
    return out;
}

void LineGraphWidget::Sync()
{
    SyncCommon();
    axisX_->setTitleText(Shown(xName_));

    if (rebuild_) {
        chart_->removeAllSeries();
        rebuild_ = false;
    }
    for (auto& s : series_) {
        if (s->drawn == nullptr) {
            s->drawn = new QLineSeries();
            s->drawn->setName(Shown(s->name));
            chart_->addSeries(s->drawn);
            s->drawn->attachAxis(axisX_);
            s->drawn->attachAxis(axisY_);
            s->drawnCount = -1;
        }
        if (s->drawnCount != s->points.size()) {
            const qsizetype count = s->points.size();
            QPen pen(ToQColor(s->colour));
            pen.setWidthF(count > 2000 ? 1.0 : 2.0);
            if (s->drawn->pen() != pen) s->drawn->setPen(pen);
            const bool marks = count > 2 && count <= 60;
            if (s->drawn->pointsVisible() != marks) s->drawn->setPointsVisible(marks);
            // Points are only ever added: a live reading changes the end of what is drawn.
            if (s->drawnCount >= 0 && count > s->drawnCount) s->DrawAdded(s->drawnCount);
            else s->DrawAll();
            s->drawnCount = count;
        }
    }

    double x0 = xMin_, x1 = xMax_, y0 = yMin_, y1 = yMax_;
    if (autoRange_) {
        bool any = false;
        for (const auto& s : series_)
            for (const QPointF& p : s->points) {
                if (!any) { x0 = x1 = p.x(); y0 = y1 = p.y(); any = true; }
                x0 = std::min(x0, p.x()); x1 = std::max(x1, p.x());
                y0 = std::min(y0, p.y()); y1 = std::max(y1, p.y());
            }
        if (any) axisY_->setRange(y0, y1 > y0 ? y1 : y0 + 1);
    }
    axisX_->setRange(x0, x1 > x0 ? x1 : x0 + 1);
    ApplyColours();
}

void LineGraphWidget::DrawEveryPoint(bool on)
{
    for (auto& s : series_)
        if (s->drawn != nullptr && s->drawnCount == s->points.size() && s->run > 1)
            s->drawn->replace(on ? s->points : s->shown);
}

void LineGraphWidget::UpdateTicks(const QSizeF& requested)
{
    ChartBase::UpdateTicks(requested);
    const QSizeF size = TickSize(requested);
    const double range = axisX_->max() - axisX_->min();
    if (incHorz_ > 0 && std::isfinite(incHorz_) && range > 0) {
        const QFontMetricsF fm(axisX_->labelsFont());
        const double extent = fm.horizontalAdvance(QString::number(std::llround(axisX_->max()))) + 14;
        const double step = ThinnedStep(incHorz_, range, size.width() - kReservedWidth, extent, 0);
        axisX_->setTickType(QValueAxis::TicksDynamic);
        axisX_->setTickAnchor(TickAnchor(axisX_->min(), step));
        axisX_->setTickInterval(std::abs(step));
    } else {
        axisX_->setTickType(QValueAxis::TicksFixed);
        axisX_->setTickCount(2);
    }
}

// ---- BarGraphWidget ----

struct BarGraphWidget::Series final : kalmio::BarSeries {
    Series(BarGraphWidget& owner, QString name, ChartColour colour)
        : owner(owner), name(std::move(name)), colour(colour) {}
    void ValuesAdd(double v) override
    {
        values.push_back(v);
        owner.Changed();
    }
    void ValuesClear() override
    {
        values.clear();
        owner.Changed();
    }
    BarGraphWidget& owner;
    QString name;
    ChartColour colour;
    std::vector<double> values;
};

BarGraphWidget::BarGraphWidget(QWidget* parent) : ChartWidget(parent)
{
    axisX_ = new QBarCategoryAxis(chart_);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    ApplyColours();
}

BarGraphWidget::~BarGraphWidget() = default;

void BarGraphWidget::SetRangeY(int min, int max)
{
    yMin_ = min;
    yMax_ = max;
    Changed();
}

kalmio::BarSeries& BarGraphWidget::SeriesAdd(const std::string& name, ChartColour colour, int /*style*/)
{
    series_.push_back(std::make_unique<Series>(*this, CoreText1252(name), colour));
    Changed();
    return *series_.back();
}

void BarGraphWidget::SeriesClear()
{
    series_.clear();
    labels_.clear();
    Changed();
}

int BarGraphWidget::LabelsCount() const
{
    std::size_t n = 0;
    for (const auto& s : series_) n = std::max(n, s->values.size());
    return static_cast<int>(n);
}

void BarGraphWidget::SetLabelText(int i, const std::string& text)
{
    if (i < 1 || i > LabelsCount()) return;
    if (labels_.size() < static_cast<std::size_t>(i)) labels_.resize(static_cast<std::size_t>(i));
    labels_[static_cast<std::size_t>(i - 1)] = From1252(text);
    Changed();
}

void BarGraphWidget::Sync()
{
    SyncCommon();
    axisX_->setTitleText(Shown(xName_));
    chart_->removeAllSeries();

    // A series before the last that holds a single value (a tolerance) gets a slot of its
    // own in front of the categories of the measured bars.
    std::vector<const Series*> ownSlots;
    std::size_t categories = 0;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        const Series& s = *series_[i];
        if (i + 1 < series_.size() && s.values.size() == 1) ownSlots.push_back(&s);
        else categories = std::max(categories, s.values.size());
    }

    QStringList axisLabels;
    for (const Series* s : ownSlots) {
        QString label = s->name;
        label.replace(QStringLiteral("Tolerance"), QStringLiteral("Tol."));
        if (label.endsWith(QStringLiteral(" :"))) label.chop(2);
        axisLabels << Shown(label);
    }
    for (std::size_t i = 0; i < categories; ++i)
        axisLabels << (i < labels_.size() && !labels_[i].isNull() ? Shown(labels_[i]) : QString::number(i + 1));
    axisX_->clear();

    if (!axisLabels.isEmpty()) {
        auto* bars = new QStackedBarSeries();
        bars->setBarWidth(0.6);
        const qsizetype total = axisLabels.size();
        for (const auto& s : series_) {
            auto* set = new QBarSet(Shown(s->name));
            const QColor colour = ToQColor(s->colour);
            set->setColor(colour);
            set->setBorderColor(colour.darker(130));
            QList<qreal> values(total, 0.0);
            const auto found = std::find(ownSlots.begin(), ownSlots.end(), s.get());
            if (found != ownSlots.end()) {
                values[found - ownSlots.begin()] = s->values.front();
            } else {
                const qsizetype offset = static_cast<qsizetype>(ownSlots.size());
                for (std::size_t i = 0; i < s->values.size(); ++i) values[offset + qsizetype(i)] = s->values[i];
            }
            set->append(values);
            bars->append(set);
        }
        chart_->addSeries(bars);
        axisX_->append(axisLabels);
        bars->attachAxis(axisX_);
        bars->attachAxis(axisY_);
    } else {
        // Keep the legend naming the series even while no bar is held.
        auto* bars = new QStackedBarSeries();
        for (const auto& s : series_) {
            auto* set = new QBarSet(Shown(s->name));
            set->setColor(ToQColor(s->colour));
            bars->append(set);
        }
        if (bars->count() > 0) {
            chart_->addSeries(bars);
            bars->attachAxis(axisX_);
            bars->attachAxis(axisY_);
        } else {
            delete bars;
        }
    }
    ApplyColours();
}

}  // namespace kalmio::gui
