// The per-reading chart steps: the scale shared by both charts, the line chart with its
// tolerance lines and the thinned-out bar chart.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/charts/ChartGraphs.h"
#include "core/data/ChartFeed.h"
#include "core/data/Host.h"

namespace kalmio {

// Axis ends and the highest reading number; they only widen between resets.
struct ChartScale {
    std::int32_t xMax = 0;
    std::int32_t yMin = 60000;
    std::int32_t yMax = 0;
    bool operator==(const ChartScale&) const = default;
};

// Value of reading n at index n; index 0 is never written. Grows with the set.
using ChartValues = std::vector<double>;

// What the charts hold between readings: the scale, the values and the reading last fed.
// The session keeps it for the whole run; the chart windows come and go.
struct ChartState {
    ChartScale Scale;
    ChartValues Values = ChartValues(1, 0.0);
    std::int64_t PointNumber = 0;
    double PointValue = 0;
};

// Series name and value-axis title for a unit text of the set.
struct UnitLabels {
    std::string SeriesName;
    std::string AxisTitle;
};
UnitLabels ChartUnitLabels(const std::string& unit);

inline const std::string kNumbersAxisName = "Numbers [ N ]";
inline const std::string kTolLowName = "Tolerance < :";
inline const std::string kTolHighName = "Tolerance > :";
inline const std::string kNoDataMessage = " No datas in the memory of the device !";

// Value-axis decimals for a unit and a scale.
int ChartAxisDecimals(const std::string& unit, const ChartScale& scale);

// Bar selection: every step-th reading, step = count / 9 / layoutFactor rounded halves to
// even, at least 1.
std::int64_t ChartBarStep(std::int64_t count, double layoutFactor);

// The readings the bar chart shows: every step-th of all readings fed (values[1..]), and
// the step that labels them.
struct ChartBarSelection {
    std::int64_t Step = 1;
    std::vector<std::int64_t> Numbers;  // reading numbers step, 2·step, ... up to the last
};
ChartBarSelection SelectBars(const ChartValues& values, double layoutFactor);

class ChartSteps final : public ChartFeed {
public:
    ChartSteps(Host& host, ChartState& state, LineGraph& line, BarGraph& bar);

    // The main window's width factor, read at every finishing step (1.0 when not set).
    void SetLayoutFactorSource(std::function<double()> source) { layoutFactor_ = std::move(source); }
    // Runs inside ResetCharts after both graphs were emptied: the window menu follows.
    void SetResetHook(std::function<void()> hook) { resetHook_ = std::move(hook); }

    void ResetCharts() override;
    void Linien_diagramm(const MeasurementSet& set) override;
    void Zeichne_Toleranz(const MeasurementSet& set) override;

    void Berechne_MinMax(const MeasurementSet& set);
    void Zeichne_Linie(const MeasurementSet& set);

    const ChartScale& Scale() const { return state_.Scale; }
    const ChartValues& Values() const { return state_.Values; }

private:
    double LayoutFactor() const;

    Host& host_;
    LineGraph& line_;
    BarGraph& bar_;
    std::function<double()> layoutFactor_;
    std::function<void()> resetHook_;

    ChartState& state_;
    LineSeries* lineSeries_ = nullptr;
    BarSeries* barSeries_ = nullptr;
    // The selection the measured bar series holds: its step, how many bars of it, and
    // how many category labels were written for it. A live reading that keeps the step
    // adds what is new instead of refilling the series.
    BarSeries* shownSeries_ = nullptr;
    std::int64_t shownStep_ = 0;
    std::int64_t shownBars_ = 0;
    int shownLabels_ = 0;
};

}  // namespace kalmio
