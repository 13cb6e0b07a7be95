// Recording fakes of the chart component: every member call is logged as one line,
// and the series, points, values and labels are kept so that tests can look at them.
#pragma once

#include "FakeHost.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/charts/ChartGraphs.h"
#include "core/data/Host.h"

namespace charts_test {

// "%.10g" keeps up to ten significant digits and drops trailing zeros. So 0.4 logs as "0.4" and a
// colour such as 16711680 logs as "16711680", which the exact log lines in the tests rely on.
inline std::string Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// The series holds a reference to the shared log, so the log must outlive it. Every point is kept
// and logged as "L[name].Points.Add x y".
struct FakeLineSeries : kalmio::LineSeries {
    FakeLineSeries(std::vector<std::string>& log, std::string name, kalmio::ChartColour colour)
        : log(log), name(std::move(name)), colour(colour) {}
    void PointsAdd(double x, double y) override
    {
        points.emplace_back(x, y);
        log.push_back("L[" + name + "].Points.Add " + Num(x) + " " + Num(y));
    }
    std::vector<std::string>& log;
    std::string name;
    kalmio::ChartColour colour;
    std::vector<std::pair<double, double>> points;
};

struct FakeBarSeries : kalmio::BarSeries {
    FakeBarSeries(std::vector<std::string>& log, std::string name, kalmio::ChartColour colour)
        : log(log), name(std::move(name)), colour(colour) {}
    // Values are kept in call order; ValuesClear empties them and logs that it did.
    void ValuesAdd(double v) override
    {
        values.push_back(v);
        log.push_back("B[" + name + "].Values.Add " + Num(v));
    }
    void ValuesClear() override
    {
        values.clear();
        log.push_back("B[" + name + "].Values.Clear");
    }
    std::vector<std::string>& log;
    std::string name;
    kalmio::ChartColour colour;
    std::vector<double> values;
};

// Shared members, logged with a one-letter prefix.
template <class Base>
struct FakeGraphCommon : Base {
    // p is "L." or "B.", the prefix for every logged line.
    FakeGraphCommon(std::vector<std::string>& log, std::string prefix) : log(log), p(std::move(prefix)) {}
    void SetRedraw(bool on) override { redraw = on; log.push_back(p + "Redraw=" + (on ? "1" : "0")); }
    bool Redraw() const override { return redraw; }
    void SetAxisDecimals(int d) override { decimals = d; log.push_back(p + "AxisDecimals=" + std::to_string(d)); }
    void SetIncrementVert(double s) override { incVert = s; log.push_back(p + "IncrementVert=" + Num(s)); }
    void SetGraphTitle(const std::string& t) override { title = t; log.push_back(p + "GraphTitle=" + t); }
    std::string GraphTitle() const override { return title; }
    void SetYAxisName(const std::string& n) override { yName = n; log.push_back(p + "YAxisName=" + n); }
    void SetXAxisName(const std::string& n) override { xName = n; log.push_back(p + "XAxisName=" + n); }
    void Refresh() override { log.push_back(p + "Refresh"); }

    std::vector<std::string>& log;
    std::string p;
    // Drawing starts on. decimals and incVert start at -1, which shows they were never set.
    bool redraw = true;
    int decimals = -1;
    double incVert = -1;
    std::string title, yName, xName;
};

struct FakeLineGraph : FakeGraphCommon<kalmio::LineGraph> {
    explicit FakeLineGraph(std::vector<std::string>& log) : FakeGraphCommon(log, "L.") {}
    void SetIncrementHorz(double s) override { incHorz = s; log.push_back("L.IncrementHorz=" + Num(s)); }
    void SetRangeX(double a, double b) override { xMin = a; xMax = b; log.push_back("L.SetRangeX " + Num(a) + " " + Num(b)); }
    void SetRangeY(double a, double b) override { yMin = a; yMax = b; log.push_back("L.SetRangeY " + Num(a) + " " + Num(b)); }
    // Only logged; no state is kept for it.
    void SetAutoRange(bool on) override { log.push_back(std::string("L.AutoRange=") + (on ? "1" : "0")); }
    // The new series is owned by the graph through unique_ptr. The returned reference stays valid
    // until SeriesClear destroys it.
    kalmio::LineSeries& SeriesAdd(const std::string& name, kalmio::ChartColour colour) override
    {
        log.push_back("L.Series.Add " + name + " " + Num(colour));
        series.push_back(std::make_unique<FakeLineSeries>(log, name, colour));
        return *series.back();
    }
    void SeriesClear() override { series.clear(); log.push_back("L.Series.Clear"); }

    double incHorz = -1, xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::vector<std::unique_ptr<FakeLineSeries>> series;
};

struct FakeBarGraph : FakeGraphCommon<kalmio::BarGraph> {
    explicit FakeBarGraph(std::vector<std::string>& log) : FakeGraphCommon(log, "B.") {}
    void SetRangeY(int a, int b) override { yMin = a; yMax = b; log.push_back("B.SetRangeY " + std::to_string(a) + " " + std::to_string(b)); }
    kalmio::BarSeries& SeriesAdd(const std::string& name, kalmio::ChartColour colour, int style) override
    {
        log.push_back("B.Series.Add " + name + " " + Num(colour) + " " + std::to_string(style));
        series.push_back(std::make_unique<FakeBarSeries>(log, name, colour));
        return *series.back();
    }
    // Clearing the series also empties the labels, so a rebuilt bar chart starts without old
    // categories.
    void SeriesClear() override { series.clear(); labels.clear(); log.push_back("B.Series.Clear"); }
    // As many categories as the longest series has values.
    int LabelsCount() const override
    {
        std::size_t n = 0;
        for (const auto& s : series) n = std::max(n, s->values.size());
        return static_cast<int>(n);
    }
    // Labels are numbered from 1. The vector grows so that index i exists and never shrinks here,
    // so labels past a shorter, later selection stay in place.
    void SetLabelText(int i, const std::string& text) override
    {
        if (labels.size() < static_cast<std::size_t>(i)) labels.resize(static_cast<std::size_t>(i));
        labels[static_cast<std::size_t>(i - 1)] = text;
    }

    int yMin = 0, yMax = 0;
    std::vector<std::unique_ptr<FakeBarSeries>> series;
    std::vector<std::string> labels;
};

using FakeHost = kalmio::test::FakeHost;

}  // namespace charts_test
