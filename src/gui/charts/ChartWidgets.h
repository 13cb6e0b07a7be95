// The chart component over Qt Charts: a line graph and a bar graph that gather what the
// chart steps feed while drawing is switched off, and draw it in one go when it is
// switched on. Both save themselves as Windows bitmaps and print on a QPrinter.
#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/charts/ChartGraphs.h"

class QPainter;
class QPrinter;
class QAbstractAxis;
class QBarCategoryAxis;
class QValueAxis;
class QCategoryAxis;
class QLineSeries;

namespace kalmio::gui {

// 24-bit colour with red in the low byte, to and from QColor.
QColor ToQColor(ChartColour colour);
ChartColour FromQColor(const QColor& colour);

// Writes `footer` centred on the last line of `page` (a page number of a printout).
void PaintPageFooter(QPainter& painter, const QRectF& page, const QString& footer);
// The height PaintPageFooter takes at the foot of a page of `device`.
double PageFooterHeight(QPaintDevice* device);

// A failed picture export: an error number and its description.
struct ChartFileError {
    int number = 0;
    QString description;
};

// What both graphs share: titles, value axis, colours, the redraw switch, the
// picture export and printing.
class ChartBase : public QChartView {
    Q_OBJECT
public:
    explicit ChartBase(QWidget* parent = nullptr);
    ~ChartBase() override;

    bool RedrawOn() const { return redraw_; }
    void SetRedrawOn(bool on);
    void SetDecimals(int decimals);
    void SetTickStep(double step);
    void SetTitleText(const std::string& title);
    std::string TitleText() const { return title_; }
    void SetValueAxisTitle(const std::string& name);
    void SetCategoryAxisTitle(const std::string& name);
    void RefreshNow();

    ChartColour BackColor() const { return back_; }
    ChartColour ForeColor() const { return fore_; }
    ChartColour AxisColor() const { return axis_; }
    void SetBackColor(ChartColour c);
    void SetForeColor(ChartColour c);
    void SetAxisColor(ChartColour c);

    bool Dirty() const { return dirty_; }
    void SetDirty(bool d) { dirty_ = d; }

    // The chart as it is drawn now, at the window's size (a default size while the
    // window has never been laid out).
    QImage Picture();
    // Writes the chart as a Windows bitmap; an existing file is replaced only once the
    // whole picture is written.
    std::optional<ChartFileError> SavePicture(const QString& path);

    // Settings for the next print: paper size (1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5;
    // 0 keeps the printer's), orientation (1 portrait, 2 landscape) and whether the chart
    // is stretched to the whole page (true) or printed at its window's proportions.
    void PrintSetup(int paperSize, int orientation, bool fillPage);
    // Prints the chart on `printer` as one page of its own job; with a `footer` (a page
    // number of a longer printout) the chart leaves a line at the page's foot for it.
    bool PrintGraph(QPrinter& printer, const QString& footer = {});
    // Draws the chart onto a page (`page`: the painter's page rectangle) with `footer` under
    // it as PrintGraph does.
    void PaintPage(QPainter& painter, const QRectF& page, const QString& footer);
    // Draws the chart into `target` on a painter that is already open (a page of a
    // longer print job, for example).
    void PaintInto(QPainter& painter, const QRectF& target);

    QChart* Chart() const { return chart_; }
    // Value axis: its labels stand on the ticks, one per category end value.
    QCategoryAxis* ValueAxis() const { return axisY_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Pushes the gathered data into the chart; runs while drawing is on.
    virtual void Sync() = 0;
    // Around a print (PaintInto): a page has far more dots than a window has pixels, so
    // what is drawn in fewer points on screen is drawn through every point meanwhile.
    virtual void DrawEveryPoint(bool /*on*/) {}
    // Ticks of the axes follow the size the chart is drawn at.
    virtual void UpdateTicks(const QSizeF& size);
    QSizeF TickSize(const QSizeF& size) const;
    // Where ticks of distance |step| are counted from (ThinnedStep's sign convention).
    static double TickAnchor(double min, double step);
    // A tick's label: `decimals` decimals, never a negative zero.
    static QString TickText(double value, int decimals);
    // Titles, label formats and the value range, as gathered.
    void SyncCommon();
    // The chart laid out at `size` without showing it.
    void LayOut(const QSizeF& size);
    void Changed();
    void ApplyColours();
    void StyleAxis(QAbstractAxis* axis) const;
    // Tick distance for `step` over `range`: the smallest whole multiple of `step` that
    // keeps labels `extent` pixels apart in `room` pixels, raised where needed to one
    // whose ticks `decimals` decimals show exactly. Negative when no multiple does: then
    // the ticks sit on round values of that distance, anchored at 0.
    static double ThinnedStep(double step, double range, double room, double extent, int decimals);

    QChart* chart_ = nullptr;
    QCategoryAxis* axisY_ = nullptr;
    bool redraw_ = true;
    bool pending_ = false;
    int decimals_ = 1;
    double tickStep_ = 0;
    double yMin_ = 0, yMax_ = 1;
    std::string title_, yName_, xName_;
    ChartColour back_ = 0xFFFFFF, fore_ = 0x000000, axis_ = 0x000000;
    bool dirty_ = false;
    int paper_ = 0, orientation_ = 1;
    bool fillPage_ = true;
};

// Forwards the shared members of the component seam to ChartBase.
template <class Seam>
class ChartWidget : public ChartBase, public Seam {
public:
    using ChartBase::ChartBase;
    void SetRedraw(bool on) override { SetRedrawOn(on); }
    bool Redraw() const override { return RedrawOn(); }
    void SetAxisDecimals(int d) override { SetDecimals(d); }
    void SetIncrementVert(double s) override { SetTickStep(s); }
    void SetGraphTitle(const std::string& t) override { SetTitleText(t); }
    std::string GraphTitle() const override { return TitleText(); }
    void SetYAxisName(const std::string& n) override { SetValueAxisTitle(n); }
    void SetXAxisName(const std::string& n) override { SetCategoryAxisTitle(n); }
    void Refresh() override { RefreshNow(); }
};

class LineGraphWidget final : public ChartWidget<LineGraph> {
    Q_OBJECT
public:
    explicit LineGraphWidget(QWidget* parent = nullptr);
    ~LineGraphWidget() override;

    void SetIncrementHorz(double step) override;
    void SetRangeX(double min, double max) override;
    void SetRangeY(double min, double max) override;
    void SetAutoRange(bool on) override;
    LineSeries& SeriesAdd(const std::string& name, ChartColour colour) override;
    void SeriesClear() override;

    QValueAxis* NumberAxis() const { return axisX_; }
    // The drawn series in order of creation; for tests.
    QList<QLineSeries*> DrawnSeries() const;

private:
    struct Series;
    void Sync() override;
    void UpdateTicks(const QSizeF& size) override;

    void DrawEveryPoint(bool on) override;

    QValueAxis* axisX_ = nullptr;
    std::deque<std::unique_ptr<Series>> series_;
    bool rebuild_ = false;
    bool autoRange_ = true;
    double incHorz_ = 1, xMin_ = 1, xMax_ = 1;
};

class BarGraphWidget final : public ChartWidget<BarGraph> {
    Q_OBJECT
public:
    explicit BarGraphWidget(QWidget* parent = nullptr);
    ~BarGraphWidget() override;

    void SetRangeY(int min, int max) override;
    BarSeries& SeriesAdd(const std::string& name, ChartColour colour, int style) override;
    void SeriesClear() override;
    int LabelsCount() const override;
    void SetLabelText(int i, const std::string& text) override;

    QBarCategoryAxis* CategoryAxis() const { return axisX_; }

private:
    struct Series;
    void Sync() override;

    QBarCategoryAxis* axisX_ = nullptr;
    std::deque<std::unique_ptr<Series>> series_;
    std::vector<QString> labels_;
};

}  // namespace kalmio::gui
