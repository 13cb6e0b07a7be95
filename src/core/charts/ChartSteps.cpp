/*
 * Feeds each accepted reading into the shared ChartState, widening its scale and storing the
 * value, and draws it as a point on the line graph. At the end of an evaluation it adds tolerance
 * lines and fills the bar graph with every step-th stored value. Linien_diagramm copies the
 * reading into PointNumber and PointValue, widens the scale in Berechne_MinMax, then draws in
 * Zeichne_Linie; Zeichne_Toleranz finishes and switches drawing back on. The shown* members record
 * which selection the measured bar series holds, so a later finish with the same step only appends
 * new bars and labels. ResetCharts empties both graphs and the state, and drops the series
 * pointers that SeriesClear invalidates.
 */
#include "core/charts/ChartSteps.h"

#include <cmath>
#include <limits>
#include <optional>

#include "core/data/MeasurementSet.h"
#include "core/data/Numbers.h"

namespace kalmio {

namespace {

const std::string kBatchTitle = "Batch No.:";
const std::string kNeutralSeriesName = "Readings";

// Whole number, halves to even, held in 32 bits: values beyond the range stop at its ends.
std::int32_t Round32(double v)
{
    // NaN gives 0; a value such as 3e9 stops at the int32 maximum instead of overflowing the cast.
    if (std::isnan(v)) return 0;
    const double r = RoundHalfEven(v);
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// Narrows a 64-bit reading number to 32 bits, stopping at the range ends.
std::int32_t Clamp32(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// An empty result means the header's tolerance text is not a number; that tolerance then neither
// widens the scale nor gets a line or bar.
std::optional<double> Tolerance(const std::string& text) { return ReadOwnNumber(text); }

// Worked in double so that a scale from the int32 minimum to the int32 maximum cannot overflow.
double Span(const ChartScale& s) { return static_cast<double>(s.yMax) - static_cast<double>(s.yMin); }

}  // namespace

UnitLabels ChartUnitLabels(const std::string& unit)
{
    if (unit == kMicron) return {"Coating thickness", kMicron};
    if (unit == "mils") return {"Coating thickness", "mils"};
    if (unit == "mm") return {"Material thickness", "mm"};
    if (unit == "A/cm") return {"Field Strength", "A/cm"};
    // Both unit words share the axis title "Oe-G".
    if (unit == "Oe(G)" || unit == "G") return {"Field Strength", "Oe-G"};
    if (unit == "mT") return {"Field Strength", "mT"};
    if (unit == "kA/m") return {"Field Strength", "kA/m"};
    // A unit word the table does not know still charts, under a neutral name.
    return {kNeutralSeriesName, unit};
}

int ChartAxisDecimals(const std::string& unit, const ChartScale& scale)
{
    // For example, mT over 0..8 shows 2 decimals and over 0..30 shows 1; other units over 0..20
    // show 1 and over 0..21 show 0.
    if (unit == "kA/m" || unit == "mT") return Span(scale) <= 10 ? 2 : 1;
    return Span(scale) <= 20 ? 1 : 0;
}

std::int64_t ChartBarStep(std::int64_t count, double layoutFactor)
{
    // A factor that is zero, negative, NaN or infinite falls back to 1.0; the negated comparison
    // also catches NaN.
    if (!(layoutFactor > 0) || !std::isfinite(layoutFactor)) layoutFactor = 1.0;
    // Halves round to even. For example, count 100 with factor 1 gives 100/9 = 11.1, so step 11;
    // count 4 gives 0.44, rounded to 0, which the next line raises to 1.
    const double step = RoundHalfEven(static_cast<double>(count) / 9.0 / layoutFactor);
    if (!(step >= 1)) return 1;
    if (step > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(step);
}

ChartBarSelection SelectBars(const ChartValues& values, double layoutFactor)
{
    // Every reading counts, a reading of 0 included: it is a bar of height 0 at its own
    // number, so the selection reaches the last readings of the set.
    const std::int64_t count = values.empty() ? 0 : static_cast<std::int64_t>(values.size()) - 1;
    // values[0] is not a reading, so count is size minus one, and an empty table gives 0 and no
    // numbers.
    ChartBarSelection selection;
    selection.Step = ChartBarStep(count, layoutFactor);
    // For example, count 100 and step 11 select 11, 22, ..., 99, which is nine bars.
    for (std::int64_t k = selection.Step; k <= count; k += selection.Step) selection.Numbers.push_back(k);
    return selection;
}

ChartSteps::ChartSteps(Host& host, ChartState& state, LineGraph& line, BarGraph& bar)
    : host_(host), line_(line), bar_(bar), state_(state)
{
}

double ChartSteps::LayoutFactor() const
{
    // No source set, or a source returning a non-positive or non-finite value, gives 1.0.
    const double f = layoutFactor_ ? layoutFactor_() : 1.0;
    return (f > 0 && std::isfinite(f)) ? f : 1.0;
}

void ChartSteps::ResetCharts()
{
    line_.SetRedraw(false);
    bar_.SetRedraw(false);
    state_.Scale = ChartScale{};
    // Values shrinks back to the unused index 0, and the default scale's yMin of 60000 lets the
    // first reading lower it.
    state_.Values.assign(1, 0.0);
    // With shownSeries_ cleared, the next finish refills the bars, and shownStep_, shownBars_ and
    // shownLabels_ are reset there as well.
    shownSeries_ = nullptr;
    line_.SeriesClear();
    bar_.SeriesClear();
    // The references SeriesAdd returned are dead after SeriesClear, so the pointers must be
    // cleared in the same step.
    lineSeries_ = nullptr;
    barSeries_ = nullptr;
    if (resetHook_) resetHook_();
    line_.Refresh();
    bar_.Refresh();
    line_.SetRedraw(true);
    bar_.SetRedraw(true);
}

void ChartSteps::Linien_diagramm(const MeasurementSet& set)
{
    state_.PointNumber = set.ReadingCount;
    state_.PointValue = set.CurrentValue;
    Berechne_MinMax(set);
    Zeichne_Linie(set);
}

void ChartSteps::Berechne_MinMax(const MeasurementSet& set)
{
    const double v = state_.PointValue;
    // For a first reading of 12.3, yMin goes from 60000 to 12, which is above 5, so it becomes
    // Round32(11.3) = 11; yMax becomes Round32(13.3) = 13. A reading of 0.4 gives yMin 0 and yMax
    // 1.
    if (state_.PointNumber > state_.Scale.xMax) state_.Scale.xMax = Clamp32(state_.PointNumber);
    if (v < state_.Scale.yMin) {
        state_.Scale.yMin = Round32(v);
        if (state_.Scale.yMin > 5) state_.Scale.yMin = Round32(v - 1);
        if (state_.Scale.yMin < 1) state_.Scale.yMin = 0;
    }
    if (v > state_.Scale.yMax) state_.Scale.yMax = v < 1 ? 1 : Round32(v + 1);
    // A lone reading of 0 leaves both ends at 0; this raises yMax to 1 so the span is never zero.
    if (state_.Scale.yMin == state_.Scale.yMax && state_.Scale.yMax < std::numeric_limits<std::int32_t>::max())
        state_.Scale.yMax = state_.Scale.yMax + 1;
    // A tolerance outside the ends widens the scale with a margin of 2. For example, TolMin 10
    // against yMin 11 gives 8.
    if (const auto t = Tolerance(set.Header.TolMin); t && *t < state_.Scale.yMin) state_.Scale.yMin = Round32(*t - 2);
    if (const auto t = Tolerance(set.Header.TolMax); t && *t > state_.Scale.yMax) state_.Scale.yMax = Round32(*t + 2);
}

void ChartSteps::Zeichne_Linie(const MeasurementSet& set)
{
    const std::int64_t n = state_.PointNumber;
    const double v = state_.PointValue;
    const int decimals = ChartAxisDecimals(set.Unit, state_.Scale);
    // Twenty value-axis intervals over the span.
    const double incrementVert = Span(state_.Scale) / 20.0;
    const std::string title = kBatchTitle + set.Header.BatchNo;
    const UnitLabels labels = ChartUnitLabels(set.Unit);

    // Line half.
    line_.SetRedraw(false);
    line_.SetAxisDecimals(decimals);
    // For example, xMax 100 gives 3 and xMax 25 gives 1.5, which rounds to 2.
    line_.SetIncrementHorz(RoundHalfEven(static_cast<double>(state_.Scale.xMax) / 50.0 + 1.0));
    line_.SetIncrementVert(incrementVert);
    line_.SetRangeX(1.0, static_cast<double>(state_.Scale.xMax));
    line_.SetRangeY(static_cast<double>(state_.Scale.yMin), static_cast<double>(state_.Scale.yMax));
    line_.SetAutoRange(false);
    line_.SetGraphTitle(title);
    // A reading numbered 1 always adds a fresh line series, even when one is already held.
    if (n == 1 || lineSeries_ == nullptr) {
        // A set whose first reading was not number 1 still gets its series.
        lineSeries_ = &line_.SeriesAdd(labels.SeriesName, kChartBlue);
        line_.SetYAxisName(labels.AxisTitle);
        line_.SetXAxisName(kNumbersAxisName);
    }
    lineSeries_->PointsAdd(static_cast<double>(n), v);

    // Bar half.
    bar_.SetRedraw(false);
    bar_.SetAxisDecimals(decimals);
    bar_.SetIncrementVert(incrementVert);
    bar_.SetRangeY(state_.Scale.yMin, state_.Scale.yMax);
    bar_.SetGraphTitle(title);
    // Each tolerance series holds one bar with its limit. The measured series is added last, so
    // barSeries_ ends up pointing at it.
    if (n == 1 || barSeries_ == nullptr) {
        if (const auto t = Tolerance(set.Header.TolMin)) {
            barSeries_ = &bar_.SeriesAdd(kTolLowName, kChartRed, 0);
            barSeries_->ValuesAdd(*t);
        }
        if (const auto t = Tolerance(set.Header.TolMax)) {
            barSeries_ = &bar_.SeriesAdd(kTolHighName, kChartMagenta, 0);
            barSeries_->ValuesAdd(*t);
        }
        barSeries_ = &bar_.SeriesAdd(labels.SeriesName, kChartBlue, 0);
        shownSeries_ = nullptr;
        bar_.SetYAxisName(labels.AxisTitle);
        bar_.SetXAxisName(kNumbersAxisName);
    }

    // Reading numbers below 1 are drawn but not stored. Skipped numbers are filled with 0; for
    // example, n = 5 with size 3 resizes to 6, leaving 3 and 4 at 0.
    if (n >= 1) {
        const auto index = static_cast<std::size_t>(n);
        if (index >= state_.Values.size()) state_.Values.resize(index + 1, 0.0);
        state_.Values[index] = v;
        // A value that a shown bar stands for changed: the bars are selected anew.
        if (n <= shownBars_ * shownStep_) shownSeries_ = nullptr;
    }
}

void ChartSteps::Zeichne_Toleranz(const MeasurementSet& set)
{
    // Horizontal tolerance lines from reading 1 to xMax are drawn only outside an online run.
    if (!set.OnlineActive) {
        const double xMax = static_cast<double>(state_.Scale.xMax);
        if (const auto t = Tolerance(set.Header.TolMin)) {
            LineSeries& s = line_.SeriesAdd(kTolLowName, kChartRed);
            s.PointsAdd(1.0, *t);
            s.PointsAdd(xMax, *t);
        }
        if (const auto t = Tolerance(set.Header.TolMax)) {
            LineSeries& s = line_.SeriesAdd(kTolHighName, kChartMagenta);
            s.PointsAdd(1.0, *t);
            s.PointsAdd(xMax, *t);
        }
    }

    // With ReadingNumber at most 1, only the message box follows, and both graphs keep drawing
    // switched off.
    if (set.ReadingNumber > 1) {
        if (barSeries_ != nullptr) {
            // The bars are every step-th of all readings fed (SelectBars). While the step
            // stays, the bars shown stay too and a new reading can only add one at the end;
            // a new step (the count passed a threshold, or another layout factor) selects
            // anew, which happens ever more rarely as the set grows.
            const std::int64_t count = static_cast<std::int64_t>(state_.Values.size()) - 1;
            const std::int64_t step = ChartBarStep(count, LayoutFactor());
            // A refill also happens when the value table holds fewer readings than the bars
            // already shown, since count / step is then smaller than shownBars_.
            if (shownSeries_ != barSeries_ || shownStep_ != step || shownBars_ > count / step) {
                barSeries_->ValuesClear();
                shownSeries_ = barSeries_;
                shownStep_ = step;
                shownBars_ = 0;
                shownLabels_ = 0;
            }
            // Continues after the last bar shown. For example, at step 11 with 9 bars and count
            // 110, only reading 110 is added and shownBars_ becomes 10.
            for (std::int64_t k = (shownBars_ + 1) * step; k <= count; k += step, ++shownBars_)
                barSeries_->ValuesAdd(state_.Values[static_cast<std::size_t>(k)]);
            const int labels = bar_.LabelsCount();
            if (labels < shownLabels_) shownLabels_ = 0;
            // Label i reads i * step; at step 11, label 3 is "33". When the graph holds fewer
            // labels than were written, all are written again from label 1.
            for (int i = shownLabels_ + 1; i <= labels; ++i) bar_.SetLabelText(i, std::to_string(i * step));
            shownLabels_ = labels;
        }
        line_.SetRedraw(true);
        bar_.SetRedraw(true);
        return;
    }
    host_.MessageBox(kNoDataMessage, "", MsgIcon::Exclamation, MsgButtons::Ok);
}

}  // namespace kalmio
