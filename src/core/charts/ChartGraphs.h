// The chart component as the chart steps drive it: a line graph and a bar graph with
// series, ranges, titles and a redraw switch. The GUI implements both over Qt Charts;
// tests implement them with recording fakes.
#pragma once

#include <cstdint>
#include <string>

namespace kalmio {

// 24-bit colour, red in the low byte (0xFF0000 is blue).
using ChartColour = std::uint32_t;

inline constexpr ChartColour kChartBlue = 0xFF0000;
inline constexpr ChartColour kChartRed = 0x0000FF;
inline constexpr ChartColour kChartMagenta = 0xFF00FF;

// Members both graphs share. Texts are Windows-1252.
class ChartGraph {
public:
    virtual ~ChartGraph() = default;

    // While false, changes are gathered but not drawn; setting true draws what is held.
    virtual void SetRedraw(bool on) = 0;
    virtual bool Redraw() const = 0;
    // Decimals of the value-axis labels: 0, 1 or 2.
    virtual void SetAxisDecimals(int decimals) = 0;
    // Distance between value-axis ticks, in measurement units.
    virtual void SetIncrementVert(double step) = 0;
    virtual void SetGraphTitle(const std::string& title) = 0;
    virtual std::string GraphTitle() const = 0;
    virtual void SetYAxisName(const std::string& name) = 0;
    virtual void SetXAxisName(const std::string& name) = 0;
    // Removes every series.
    virtual void SeriesClear() = 0;
    virtual void Refresh() = 0;
};

class LineSeries {
public:
    virtual ~LineSeries() = default;
    // Appends a point; points are joined in the order they were added.
    virtual void PointsAdd(double x, double y) = 0;
};

class LineGraph : public ChartGraph {
public:
    // Distance between labelled reading numbers.
    virtual void SetIncrementHorz(double step) = 0;
    virtual void SetRangeX(double min, double max) = 0;
    virtual void SetRangeY(double min, double max) = 0;
    // When on, the graph fits its axes to the data; the steps switch it off after
    // setting the ranges.
    virtual void SetAutoRange(bool on) = 0;
    // A new series drawn in `colour` and named in the legend. The reference stays valid
    // until SeriesClear.
    virtual LineSeries& SeriesAdd(const std::string& name, ChartColour colour) = 0;
};

class BarSeries {
public:
    virtual ~BarSeries() = default;
    // One bar per value, in order; position i of every series shares category i.
    virtual void ValuesAdd(double value) = 0;
    virtual void ValuesClear() = 0;
};

class BarGraph : public ChartGraph {
public:
    virtual void SetRangeY(int min, int max) = 0;
    // A new bar series; `style` is always 0. The reference stays valid until SeriesClear.
    virtual BarSeries& SeriesAdd(const std::string& name, ChartColour colour, int style) = 0;
    // Category labels, i from 1 to LabelsCount() (the number of categories held).
    virtual int LabelsCount() const = 0;
    virtual void SetLabelText(int i, const std::string& text) = 0;
};

}  // namespace kalmio
