// The chart windows on Qt Charts, rendered offscreen: the steps' series appear where the
// data lie, in their colours; the colour commands recolour; the bitmap reads back.
#include "FakeHost.h"
#include <QAction>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QGraphicsTextItem>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <deque>
#include <unistd.h>

#include "core/charts/ChartSteps.h"
#include "core/data/MeasurementSet.h"
#include "gui/charts/ChartCommands.h"
#include "gui/charts/ChartFeedFactory.h"
#include "gui/charts/ChartWidgets.h"
#include "gui/charts/frmBar.h"
#include "gui/charts/frmLine.h"

using namespace kalmio;
using namespace kalmio::gui;

namespace {


// Answers the dialogs from queues; an empty queue means the user cancelled.
struct ScriptedDialogs : ChartDialogs {
    // Records the colour the dialog was opened with before looking at the queue, so a test can see
    // the starting colour even when the answer is a cancel; each queued colour is handed out once,
    // in order.
    std::optional<QColor> PickColour(QWidget*, const QColor& current) override
    {
        offered.push_back(current);
        if (colours.empty()) return std::nullopt;
        const QColor c = colours.front();
        colours.pop_front();
        return c;
    }
    // Counts every time the dialog is opened, cancelled or not, so a test can tell a cancelled
    // dialog from no dialog at all; queued paths are consumed front first.
    std::optional<QString> PictureSavePath(QWidget*) override
    {
        ++saveDialogs;
        if (paths.empty()) return std::nullopt;
        const QString p = paths.front();
        paths.pop_front();
        return p;
    }
    // Stores each report instead of showing it; the tests check its number, its description and
    // the procedure name it names.
    void ReportError(QWidget*, long number, const QString& description, const QString& procName) override
    {
        errors.push_back({number, description, procName});
    }
    // One stored report, kept in arrival order in `errors`.
    struct Error {
        long number;
        QString description, procName;
    };
    std::deque<QColor> colours;
    std::deque<QString> paths;
    std::vector<QColor> offered;
    std::vector<Error> errors;
    int saveDialogs = 0;
};

// Compares each of red, green and blue separately against an absolute tolerance and ignores alpha.
// Example: pixel (200, 30, 240) against magenta (255, 0, 255) differs by 55, 30 and 15, all within
// 60, so it counts as magenta.
bool IsColour(QRgb px, const QColor& want, int tolerance = 60)
{
    return std::abs(qRed(px) - want.red()) <= tolerance && std::abs(qGreen(px) - want.green()) <= tolerance &&
           std::abs(qBlue(px) - want.blue()) <= tolerance;
}

// Whether `want` appears within `radius` pixels of `at`.
bool ColourNear(const QImage& image, QPointF at, const QColor& want, int radius = 3)
{
    // Scans a square of (2·radius+1)² pixels around the rounded point (7×7 = 49 for radius 3) and
    // stops at the first match; pixels outside the image are skipped, so near an edge fewer are
    // looked at.
    const QPoint c = at.toPoint();
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p(c.x() + dx, c.y() + dy);
            if (image.rect().contains(p) && IsColour(image.pixel(p), want)) return true;
        }
    return false;
}

// Pure colours the tests look for in rendered pictures: blue for readings, red for the lower
// tolerance, magenta for the upper.
const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kMagenta(255, 0, 255);

// Default member initialisers run in declaration order, so host, line, bar and state already exist
// when the feed is made over them; `feed` must stay declared after them.
struct Charts {
    kalmio::test::FakeHost host;
    frmLine line;
    frmBar bar;
    kalmio::ChartState state;
    std::unique_ptr<ChartFeed> feed = MakeChartFeed(host, state, line, bar);
    MeasurementSet set;
    int resets = 0;

    Charts()
    {
        // Counts the line window's reset signal; the line test expects exactly one per Evaluate.
        QObject::connect(&line, &frmLine::chartsReset, [this] { ++resets; });
        // The layout factor is given as a function; this one answers 1.0 on every call, so every
        // test lays out with the same factor.
        SetChartLayoutFactor(*feed, [] { return 1.0; });
        set.Unit = kMicron;
    }
    // Replays one evaluation: reset, then one Linien_diagramm call per value with ReadingNumber
    // and ReadingCount both equal to its 1-based position, then Zeichne_Toleranz once at the end.
    void Evaluate(const std::vector<double>& values)
    {
        feed->ResetCharts();
        // The set is reused between calls, so the counters restart here and a second Evaluate
        // numbers its readings from 1 again.
        set.ReadingNumber = set.ReadingCount = 0;
        for (double v : values) {
            ++set.ReadingNumber;
            ++set.ReadingCount;
            set.CurrentValue = v;
            feed->Linien_diagramm(set);
        }
        feed->Zeichne_Toleranz(set);
    }
};

// Values alternate between a low and a high row 6 apart and drift up by 0.1 each step: i = 0, 1,
// 2, 3 give 20.0, 26.1, 20.2, 26.3. For 40 values the lowest is 20.0 and the highest 29.9.
std::vector<double> Zigzag(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(20.0 + (i % 2 ? 6.0 : 0.0) + i * 0.1);
    return v;
}

}  // namespace

// QTEST_MAIN runs these private slots in the order they are declared, each as one test.
class ChartsWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void lineChartDrawsReadingsAndToleranceLinesInTheirColours();
    void barChartShowsSelectedReadingsBesideToleranceBars();
    void nothingIsDrawnWhileRedrawIsOff();
    void longLinesGrownPointByPointDrawAsDrawnAtOnce();
    void valueAxisTicksFollowTheIncrement();
    void valueAxisLabelsAreNeverCut();
    void colourCommandsRecolourAndCancelLeavesColoursAlone();
    void savedBitmapReadsBack();
    void savingFailuresAndCancelling();
    void printsOnAPrinter();
    void windowsCaptionAndFill();
    void menuItemsGetTheirCommands();
};

void ChartsWidgetsTest::lineChartDrawsReadingsAndToleranceLinesInTheirColours()
{
    Charts c;
    c.set.Header.TolMin = "15";
    c.set.Header.TolMax = "35";
    c.set.Header.BatchNo = "B7";
    c.Evaluate(Zigzag(40));
    // Evaluate calls ResetCharts once, so exactly one reset signal reaches the line window.
    QCOMPARE(c.resets, 1);
    QCOMPARE(c.line.GraphTitle(), QStringLiteral("Batch No.:B7"));

    LineGraphWidget& g = *c.line.LineGraph1;
    // Picture renders the chart into an image; if CHARTS_DUMP names a folder, the image is also
    // written there to be looked at.
    const QImage image = g.Picture();
    if (qEnvironmentVariableIsSet("CHARTS_DUMP")) image.save(qEnvironmentVariable("CHARTS_DUMP") + "/line.png");
    const auto drawn = g.DrawnSeries();
    // Readings first, then the lower and the upper tolerance line, in that order.
    QCOMPARE(drawn.size(), 3);
    QCOMPARE(drawn[0]->name(), QStringLiteral("Coating thickness"));
    QCOMPARE(drawn[0]->count(), 40);
    // Legend entries are rich text: the names are stored escaped.
    QCOMPARE(drawn[1]->name(), QStringLiteral("Tolerance &lt; :"));
    QCOMPARE(drawn[2]->name(), QStringLiteral("Tolerance &gt; :"));
    QCOMPARE(g.ValueAxis()->titleText(), QString::fromUtf8("\xC2\xB5m"));
    QCOMPARE(g.NumberAxis()->titleText(), QStringLiteral("Numbers [ N ]"));
    // The number axis spans exactly the first to the last reading number, 1 to 40, with no margin.
    QCOMPARE(g.NumberAxis()->min(), 1.0);
    QCOMPARE(g.NumberAxis()->max(), 40.0);

    // The readings lie on blue, the lower tolerance on red, the upper on magenta.
    int blueHits = 0;
    // Reading n is element n − 1 because the series counts from zero; mapToPosition turns the data
    // point into a chart position, which is then searched within three pixels.
    for (int n : {3, 10, 17, 25, 38}) {
        const QPointF at = g.Chart()->mapToPosition(drawn[0]->at(n - 1), drawn[0]);
        if (ColourNear(image, at, kBlue)) ++blueHits;
    }
    QCOMPARE(blueHits, 5);
    // x = 20 lies inside the 1 to 40 range; the tolerance lines are horizontal at 15 and 35.
    QVERIFY(ColourNear(image, g.Chart()->mapToPosition(QPointF(20, 15), drawn[1]), kRed));
    QVERIFY(ColourNear(image, g.Chart()->mapToPosition(QPointF(20, 35), drawn[2]), kMagenta));
    // And away from the data there is the white background.
    QVERIFY(IsColour(image.pixel(image.width() / 2, g.Chart()->plotArea().top() + 3), Qt::white, 10));
}

void ChartsWidgetsTest::barChartShowsSelectedReadingsBesideToleranceBars()
{
    Charts c;
    // Only a lower tolerance is set, so the categories hold one tolerance slot and no upper one.
    c.set.Header.TolMin = "5";
    c.Evaluate(Zigzag(100));
    BarGraphWidget& g = *c.bar.BarGraph1;
    const QImage image = g.Picture();

    // One slot for the lower tolerance, then readings 11, 22, ... 99.
    const QStringList expected = {"Tol. &lt;", "11", "22", "33", "44", "55", "66", "77", "88", "99"};
    QCOMPARE(g.CategoryAxis()->categories(), expected);
    // Nine labels for the nine readings, one fewer than the ten categories that include the
    // tolerance slot.
    QCOMPARE(g.LabelsCount(), 9);

    // Bar centres: the plot is divided into equal category bands.
    const QRectF plot = g.Chart()->plotArea();
    // Ten categories share the plot width equally: with a 500 pixel wide plot each band is 50, and
    // category k is centred at left + 50·(k + 0.5).
    const double band = plot.width() / expected.size();
    // Maps a value linearly onto the plot height and returns the point halfway between that height
    // and the bottom, i.e. halfway up a bar of that value. Example: axis 0..40, plot height 400,
    // value 20 gives y = bottom − 200 and the point bottom − 100.
    auto barPixel = [&](int category, double value) {
        const double y = plot.bottom() - (value - g.ValueAxis()->min()) / (g.ValueAxis()->max() - g.ValueAxis()->min()) *
                                             plot.height();
        return QPointF(plot.left() + band * (category + 0.5), (y + plot.bottom()) / 2);
    };
    QVERIFY(ColourNear(image, barPixel(0, 5), kRed, 1));
    // Every Zigzag value is at least 20, so the point halfway up to 20 lies inside each reading's
    // bar; the loop index is passed as the failure message.
    for (int k = 1; k <= 9; ++k) QVERIFY2(ColourNear(image, barPixel(k, 20), kBlue, 1), qPrintable(QString::number(k)));
    // Between two bars lies the background.
    QVERIFY(IsColour(image.pixel(QPointF(plot.left() + band * 1.9, plot.bottom() - 5).toPoint()), Qt::white, 10));
    if (qEnvironmentVariableIsSet("CHARTS_DUMP")) image.save(qEnvironmentVariable("CHARTS_DUMP") + "/bar.png");
}

void ChartsWidgetsTest::nothingIsDrawnWhileRedrawIsOff()
{
    Charts c;
    c.Evaluate(Zigzag(5));
    LineGraphWidget& g = *c.line.LineGraph1;
    // After the evaluation the reading series holds all five values.
    QCOMPARE(g.DrawnSeries().at(0)->count(), 5);

    // A new evaluation with a single reading: the feed switches drawing off, the finish
    // does not switch it on again, and the chart keeps showing what it drew last.
    c.feed->ResetCharts();
    // The reset removes the drawn series at once.
    QCOMPARE(g.DrawnSeries().size(), 0);
    c.set.ReadingNumber = c.set.ReadingCount = 1;
    c.set.CurrentValue = 12;
    c.feed->Linien_diagramm(c.set);
    QVERIFY(!g.RedrawOn());
    QCOMPARE(g.DrawnSeries().size(), 0);
    c.feed->Zeichne_Toleranz(c.set);
    // The finish reports through the host instead of drawing anything.
    QCOMPARE(c.host.MessageTexts(), std::vector<std::string>{" No datas in the memory of the device !"});
    QCOMPARE(g.DrawnSeries().size(), 0);
    // Switching it on draws what was gathered, in one go.
    g.SetRedraw(true);
    QCOMPARE(g.DrawnSeries().size(), 1);
    QCOMPARE(g.DrawnSeries().at(0)->count(), 1);
}

// A line that grows by live readings draws exactly what the same points draw at once,
// also where a long line is drawn through fewer points (past 2048, and each time the
// points double); those keep its ends, its lowest and its highest point.
void ChartsWidgetsTest::longLinesGrownPointByPointDrawAsDrawnAtOnce()
{
    std::vector<QPointF> points;
    // A linear congruential generator with fixed constants gives the same sequence on every run;
    // unsigned arithmetic wraps modulo 2^32. Each y is 10 + ((seed >> 16) % 1000) / 10, so it lies
    // between 10.0 and 109.9.
    unsigned seed = 12345;
    for (int i = 1; i <= 9020; ++i) {
        seed = seed * 1103515245u + 12345u;
        points.emplace_back(i, 10.0 + (seed >> 16) % 1000 / 10.0);
    }
    LineGraphWidget grown;
    grown.SetRedraw(true);
    kalmio::LineSeries& series = grown.SeriesAdd("Coating thickness", kalmio::kChartBlue);
    std::size_t fed = 0;
    // Continues from `fed`, so each step extends the same series. When oneByOne is false, redraw
    // is off during the batch and the points are drawn together when it is switched back on; when
    // true, redraw stays on and each PointsAdd is drawn as it arrives.
    auto feedTo = [&](std::size_t count, bool oneByOne) {
        if (!oneByOne) grown.SetRedraw(false);
        for (; fed < count; ++fed) series.PointsAdd(points[fed].x(), points[fed].y());
        grown.SetRedraw(true);
    };
    const struct Step {
        std::size_t count;
        bool oneByOne;
    } steps[] = {{2040, false}, {2048, true}, {2060, true}, {4090, false}, {4110, true}, {9000, false}, {9020, true}};
    for (const Step& step : steps) {
        feedTo(step.count, step.oneByOne);
        // A fresh widget fed all points of this step in one batch serves as the reference.
        LineGraphWidget whole;
        kalmio::LineSeries& all = whole.SeriesAdd("Coating thickness", kalmio::kChartBlue);
        whole.SetRedraw(false);
        for (std::size_t i = 0; i < step.count; ++i) all.PointsAdd(points[i].x(), points[i].y());
        whole.SetRedraw(true);

        const QList<QPointF> drawn = grown.DrawnSeries().at(0)->points();
        // Identical point lists show that the thinned result depends only on the points, not on
        // whether they arrived one by one or together.
        QCOMPARE(drawn, whole.DrawnSeries().at(0)->points());
        QVERIFY2(drawn.size() <= 2048, qPrintable(QString::number(drawn.size())));
        QCOMPARE(drawn.front(), points.front());
        QCOMPARE(drawn.back(), points[step.count - 1]);
        auto byY = [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); };
        // The lowest and highest y among the first step.count input points must survive thinning;
        // the same check follows for the highest.
        QCOMPARE(std::min_element(drawn.begin(), drawn.end(), byY)->y(),
                 std::min_element(points.begin(), points.begin() + qsizetype(step.count), byY)->y());
        QCOMPARE(std::max_element(drawn.begin(), drawn.end(), byY)->y(),
                 std::max_element(points.begin(), points.begin() + qsizetype(step.count), byY)->y());
    }
    // A print goes through every point and leaves the screen's drawing as it was.
    const QList<QPointF> before = grown.DrawnSeries().at(0)->points();
    // After painting the full line onto a page, the on-screen series must still hold its thinned
    // points.
    QImage page(1600, 1000, QImage::Format_RGB32);
    QPainter painter(&page);
    grown.PaintInto(painter, QRectF(0, 0, 1600, 1000));
    painter.end();
    QCOMPARE(grown.DrawnSeries().at(0)->points(), before);
}

void ChartsWidgetsTest::valueAxisTicksFollowTheIncrement()
{
    Charts c;
    c.Evaluate({10.0, 20.0, 15.0});  // yMin 9, yMax 21, increment 0.6, one decimal
    LineGraphWidget& g = *c.line.LineGraph1;
    g.Picture();
    QCategoryAxis* y = g.ValueAxis();
    QCOMPARE(y->min(), 9.0);
    QCOMPARE(y->max(), 21.0);
    // A QCategoryAxis keeps each label together with its end value; this collects the pairs in the
    // axis' order.
    auto ticks = [](QCategoryAxis* axis) {
        std::vector<std::pair<QString, double>> out;
        for (const QString& label : axis->categoriesLabels()) out.emplace_back(label, axis->endValue(label));
        return out;
    };
    // The tick distance is the increment, or a whole multiple of it where labels would
    // otherwise overlap; the first tick is the axis' start.
    const auto small = ticks(y);
    QVERIFY(small.size() >= 5);
    QCOMPARE(small.front().first, QStringLiteral("9.0"));
    const double distance = small[1].second - small[0].second;
    // The distance divided by 0.6 must be a whole number within 1e-9: 1.2 gives 2.0 and passes,
    // 0.9 gives 1.5 and fails.
    QVERIFY(std::abs(distance / 0.6 - std::round(distance / 0.6)) < 1e-9);

    // On a tall window every increment gets its tick.
    c.line.resize(900, 1400);
    c.line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.line));
    const auto tall = ticks(y);
    // (21 − 9) / 0.6 = 20 intervals, hence 21 ticks from 9.0 to 21.0.
    QCOMPARE(tall.size(), size_t(21));
    QCOMPARE(tall[1].first, QStringLiteral("9.6"));
    QCOMPARE(tall.back().first, QStringLiteral("21.0"));

    // Whatever the data, each label states its tick's value exactly, with the decimals the
    // steps asked for, and never as a negative zero.
    struct Data {
        std::string unit, tolMin;
        std::vector<double> values;
    };
    // Several units, with and without a lower tolerance, over narrow, wide and large ranges of
    // values.
    const std::vector<Data> sets = {{kMicron, "", Zigzag(100)},   {kMicron, "", {3.0, 35.0}},
                                    {"mT", "0.5", {0.76, 0.7}},    {"kA/m", "", {3.0, 30.0}},
                                    {kMicron, "", {100.0, 2000.0}}, {kMicron, "", {12.4, 13.1}}};
    for (const Data& data : sets) {
        Charts other;
        other.set.Unit = data.unit;
        other.set.Header.TolMin = data.tolMin;
        other.Evaluate(data.values);
        // dynamic_cast on a reference throws std::bad_cast if the feed is not a ChartSteps; the
        // decimals come from the unit and the steps' scale.
        const int decimals = ChartAxisDecimals(data.unit, dynamic_cast<ChartSteps&>(*other.feed).Scale());
        for (ChartBase* graph : {static_cast<ChartBase*>(other.line.LineGraph1), static_cast<ChartBase*>(other.bar.BarGraph1)}) {
            graph->Picture();
            const auto labelled = ticks(graph->ValueAxis());
            QVERIFY(labelled.size() >= 3);
            for (const auto& [label, value] : labelled) {
                // A label starting with "-0" passes only if its value is not zero: "-0.5" passes,
                // "-0.0" fails.
                QVERIFY2(!label.startsWith(QStringLiteral("-0")) || label.toDouble() != 0, qPrintable(label));
                // The expected label is the tick value printed with those decimals; the replace
                // turns "-0.00" into "0.00", so a tick at, say, −1e-12 with two decimals must read
                // "0.00".
                QCOMPARE(label, QString::number(value, 'f', decimals).replace(QStringLiteral("-0.00"), QStringLiteral("0.00")));
                QVERIFY2(std::abs(label.toDouble() - value) < 1e-9, qPrintable(label));
            }
        }
    }
}

// Tick labels cut to "…" would leave the scale without numbers, on screen and in pictures.
void ChartsWidgetsTest::valueAxisLabelsAreNeverCut()
{
    // A short and a long run of readings in the same short, wide window.
    for (const int n : {20, 367}) {
        Charts c;
        std::vector<double> values;
        // (i·7919 + 13) % 997 lies in 0..996, so each value is between 80 and 180; i = 0 gives 80
        // + 13/996·100 ≈ 81.3.
        for (int i = 0; i < n; ++i) values.push_back(80.0 + (i * 7919 + 13) % 997 / 996.0 * 100.0);
        c.line.resize(1040, 330);
        c.line.show();
        c.Evaluate(values);
        // Lets the shown window's layout and resize take effect before the picture is taken.
        QCoreApplication::processEvents();
        const QImage image = c.line.LineGraph1->Picture();
        if (qEnvironmentVariableIsSet("CHARTS_DUMP"))
            image.save(qEnvironmentVariable("CHARTS_DUMP") + QStringLiteral("/ticks%1.png").arg(n));
        QStringList labels;
        // Collects the text of every visible text item in the chart's scene; an empty list would
        // let the ellipsis check pass with nothing checked.
        for (QGraphicsItem* item : c.line.LineGraph1->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
                labels << text->toPlainText();
        QVERIFY2(!labels.isEmpty(), "no labels drawn");
        QVERIFY(!c.line.LineGraph1->ValueAxis()->labelsTruncated());
        QVERIFY(!c.bar.BarGraph1->ValueAxis()->labelsTruncated());
        for (const QString& label : labels) QVERIFY2(!label.contains(QChar(0x2026)), qPrintable(label));
    }
}

void ChartsWidgetsTest::colourCommandsRecolourAndCancelLeavesColoursAlone()
{
    Charts c;
    c.Evaluate(Zigzag(10));
    ScriptedDialogs d;
    LineGraphWidget& lg = *c.line.LineGraph1;
    BarGraphWidget& bg = *c.bar.BarGraph1;

    // No active child window: no dialog, no change.
    d.colours = {Qt::yellow};
    mnuColorSub_Click(0, false, &c.line, &c.bar, nullptr, d);
    QVERIFY(d.offered.empty());
    // 0xFFFFFF is white, the background the line chart starts with.
    QCOMPARE(lg.BackColor(), 0xFFFFFFu);

    // Menu index, chart and getter: indices 0 to 2 are background, foreground and axis of the line
    // chart, 3 to 5 the same for the bar chart.
    struct Row {
        int index;
        ChartBase* graph;
        ChartColour (ChartBase::*get)() const;
    };
    const Row rows[] = {{0, &lg, &ChartBase::BackColor}, {1, &lg, &ChartBase::ForeColor}, {2, &lg, &ChartBase::AxisColor},
                        {3, &bg, &ChartBase::BackColor}, {4, &bg, &ChartBase::ForeColor}, {5, &bg, &ChartBase::AxisColor}};
    for (const Row& r : rows) {
        const ChartColour before = (r.graph->*r.get)();
        d.colours = {QColor(0x12, 0x34, 0x56)};
        mnuColorSub_Click(r.index, true, &c.line, &c.bar, nullptr, d);
        // QColor(0x12, 0x34, 0x56) is stored as blue << 16 | green << 8 | red = 0x563412.
        QCOMPARE((r.graph->*r.get)(), 0x563412u);  // red in the low byte
        // The dialog started at the colour held before.
        QCOMPARE(d.offered.back(), ToQColor(before));
        // Cancelling keeps the colour.
        d.colours.clear();
        mnuColorSub_Click(r.index, true, &c.line, &c.bar, nullptr, d);
        QCOMPARE((r.graph->*r.get)(), 0x563412u);
    }
    // The new background shows in the picture.
    const QImage image = lg.Picture();
    // The last background set on the line chart shows at the picture's corner within a tolerance
    // of 2.
    QVERIFY(IsColour(image.pixel(2, 2), QColor(0x12, 0x34, 0x56), 2));
    // The title text is drawn in the foreground colour set for the line chart.
    QCOMPARE(lg.Chart()->titleBrush().color(), QColor(0x12, 0x34, 0x56));
}

void ChartsWidgetsTest::savedBitmapReadsBack()
{
    Charts c;
    c.set.Header.TolMin = "18";
    c.Evaluate(Zigzag(30));
    QTemporaryDir dir;
    ScriptedDialogs d;
    const QString linePath = dir.filePath("line.bmp");
    const QString barPath = dir.filePath("bar.bmp");
    // The paths are consumed in order: the first by the line save, the second by the bar save.
    d.paths = {linePath, barPath};
    mnuFileSavePicture_Click(ChartKind::Line, &c.line, &c.bar, nullptr, d);
    mnuFileSavePicture_Click(ChartKind::Bar, &c.line, &c.bar, nullptr, d);
    QVERIFY(d.errors.empty());

    for (const auto& [path, graph] : {std::pair<QString, ChartBase*>{linePath, c.line.LineGraph1},
                                      std::pair<QString, ChartBase*>{barPath, c.bar.BarGraph1}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first 54 bytes are the 14-byte BMP file header and the 40-byte info header; bytes 28
        // and 29 hold the bits per pixel, little-endian, and bytes 30 to 33 the compression type.
        const QByteArray header = file.read(54);
        QCOMPARE(header.left(2), QByteArray("BM"));
        // A plain 24-bit Windows bitmap, as every image viewer reads it.
        QCOMPARE(int(quint8(header[28])) | int(quint8(header[29])) << 8, 24);
        QCOMPARE(header.mid(30, 4), QByteArray(4, '\0'));  // no compression
        QImage back;
        QVERIFY(back.load(path));
        const QImage shown = graph->Picture();
        QCOMPARE(back.size(), shown.size());
        // Pixel for pixel equal after both are converted to RGB32, so the file keeps the picture
        // as rendered.
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
    }

    // Saving again over the same file replaces it.
    c.line.LineGraph1->SetBackColor(0x00FF00);
    d.paths = {linePath};
    mnuFileSavePicture_Click(ChartKind::Line, &c.line, &c.bar, nullptr, d);
    QImage again(linePath);
    QVERIFY(IsColour(again.pixel(1, 1), Qt::green, 2));
}

void ChartsWidgetsTest::savingFailuresAndCancelling()
{
    Charts c;
    c.Evaluate(Zigzag(10));
    QTemporaryDir dir;
    ScriptedDialogs d;

    // Cancel: no file, no message.
    mnuFileSavePicture_Click(ChartKind::Bar, &c.line, &c.bar, nullptr, d);
    QCOMPARE(d.saveDialogs, 1);
    QVERIFY(d.errors.empty());
    // The save folder stays empty after the cancel.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);

    // A folder that does not exist.
    d.paths = {dir.filePath("missing/line.bmp")};
    mnuFileSavePicture_Click(ChartKind::Line, &c.line, &c.bar, nullptr, d);
    QCOMPARE(d.errors.size(), size_t(1));
    // The procedure name names the menu handler the report comes from.
    QCOMPARE(d.errors[0].number, 76L);
    QVERIFY(d.errors[0].description.contains("missing"));
    QCOMPARE(d.errors[0].procName, QStringLiteral("MDIMain.mnuFileSavePicture_Click"));

    // A folder that cannot be written (only meaningful where permissions bind).
    if (::geteuid() != 0) {
        QVERIFY(QDir(dir.path()).mkdir("locked"));
        // Read and execute for the owner only: the folder can be listed but no file can be created
        // in it.
        QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        d.paths = {dir.filePath("locked/line.bmp")};
        mnuFileSavePicture_Click(ChartKind::Line, &c.line, &c.bar, nullptr, d);
        // Write permission is given back before the checks, because a failing QCOMPARE returns at
        // once and the temporary folder must still be removable.
        QFile::setPermissions(dir.filePath("locked"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(d.errors.size(), size_t(2));
        QCOMPARE(d.errors[1].number, 75L);
        QVERIFY(d.errors[1].description.contains("line.bmp"));
        QVERIFY(!QFile::exists(dir.filePath("locked/line.bmp")));
        // Removing the second report keeps the count at one whether or not this block ran, so the
        // check below expects two in both cases.
        d.errors.pop_back();
    }

    // A window that is gone reports instead of crashing.
    d.paths = {dir.filePath("x.bmp")};
    // The bar window is passed as null.
    mnuFileSavePicture_Click(ChartKind::Bar, &c.line, nullptr, nullptr, d);
    QCOMPARE(d.errors.size(), size_t(2));
    QVERIFY(!QFile::exists(dir.filePath("x.bmp")));
}

void ChartsWidgetsTest::printsOnAPrinter()
{
    Charts c;
    c.Evaluate(Zigzag(20));
    QTemporaryDir dir;
    for (ChartBase* g : {static_cast<ChartBase*>(c.line.LineGraph1), static_cast<ChartBase*>(c.bar.BarGraph1)}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The widget's address makes the file name differ between the two charts.
        const QString path = dir.filePath(QString("chart%1.pdf").arg(quintptr(g)));
        printer.setOutputFileName(path);
        g->PrintSetup(9, 2, true);
        // The checks below expect these settings to give a landscape A4 page.
        QVERIFY(g->PrintGraph(printer));
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        // More than 1000 bytes shows the page holds more than an empty document.
        QVERIFY(QFileInfo(path).size() > 1000);
    }
}

void ChartsWidgetsTest::windowsCaptionAndFill()
{
    frmLine line;
    frmBar bar;
    QCOMPARE(line.windowTitle(), QStringLiteral("Line Chart"));
    QCOMPARE(bar.windowTitle(), QStringLiteral("Bar Chart"));
    QCOMPARE(line.FileName(), QString());
    for (QWidget* w : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&bar)}) {
        w->resize(700, 320);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->resize(520, 410);
        QApplication::processEvents();
        QWidget* graph = w == &line ? static_cast<QWidget*>(line.LineGraph1) : static_cast<QWidget*>(bar.BarGraph1);
        // After the resize the chart fills the window's whole client area.
        QCOMPARE(graph->geometry(), w->rect());
    }
    // FileName becomes the caption; the title passes through to the component.
    line.SetFileName(QStringLiteral("C:\\mes\\Batch 7.mes"));
    QCOMPARE(line.windowTitle(), QStringLiteral("C:\\mes\\Batch 7.mes"));
    bar.SetGraphTitle(QString::fromUtf8("Batch No.:7 \xC2\xB5"));
    // The chart keeps the title in a one-byte-per-character encoding, so the two-byte UTF-8
    // sequence becomes one byte, while the window hands back the QString it was given.
    QCOMPARE(bar.BarGraph1->GraphTitle(), std::string("Batch No.:7 \xB5"));
    QCOMPARE(bar.GraphTitle(), QString::fromUtf8("Batch No.:7 \xC2\xB5"));
    bar.SetDirty(true);
    QVERIFY(bar.Dirty());
}

void ChartsWidgetsTest::menuItemsGetTheirCommands()
{
    QWidget main;
    // All six colour items share one object name and differ only in their data 0 to 5, so each
    // registration is recorded as name plus index.
    for (int i = 0; i < 6; ++i) {
        auto* item = new QAction(QString::fromLatin1(kColorSubCaptions[i]), &main);
        item->setObjectName(QStringLiteral("mnuColorSub"));
        item->setData(i);
    }
    // An action with no object name must not get a command.
    new QAction(&main);  // an unrelated item
    for (const char* name : {"mnuFileSavePictureLine", "mnuFileSavePictureBar"}) {
        auto* item = new QAction(&main);
        item->setObjectName(QString::fromLatin1(name));
    }
    QStringList registered;
    // The aggregate passes the menu owner, providers answering null, null and false, the
    // registration callback and an empty last member; the callback records each action it is
    // handed.
    ConnectChartCommands({&main, [] { return nullptr; }, [] { return nullptr; }, [] { return false; },
                          [&](QAction* a, std::function<void()> command) {
                              registered << a->objectName() + a->data().toString();
                              // Colour items without an active child window: no dialog, nothing.
                              if (a->objectName() == QStringLiteral("mnuColorSub")) command();
                          },
                          {}});
    // Sorted so that only the set of registered items is compared, not their order.
    registered.sort();
    QCOMPARE(registered, (QStringList{"mnuColorSub0", "mnuColorSub1", "mnuColorSub2", "mnuColorSub3", "mnuColorSub4",
                                      "mnuColorSub5", "mnuFileSavePictureBar", "mnuFileSavePictureLine"}));
}

QTEST_MAIN(ChartsWidgetsTest)
#include "charts_widgets_test.moc"
