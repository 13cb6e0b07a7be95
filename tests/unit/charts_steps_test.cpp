// The chart steps against recording fakes of the chart component.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "charts_fake_graphs.h"
#include "core/charts/ChartSteps.h"
#include "core/data/MeasurementSet.h"

using namespace charts_test;
using kalmio::ChartSteps;
using kalmio::MeasurementSet;

namespace {

// The members are declared in dependency order, because steps takes the fakes and host by
// reference. The constructor resets the charts once, so every rig starts with one reset logged and
// resets at 1.
struct Rig {
    std::vector<std::string> log;
    FakeLineGraph line{log};
    FakeBarGraph bar{log};
    FakeHost host;
    kalmio::ChartState chartState;
    ChartSteps steps{host, chartState, line, bar};
    MeasurementSet set;
    int resets = 0;

    Rig(std::string unit = kalmio::kMicron)
    {
        set.Unit = std::move(unit);
        // The hook logs "hook" so that its place in the reset order shows in the log.
        steps.SetResetHook([this] { ++resets; log.push_back("hook"); });
        steps.ResetCharts();
    }
    // Feeds readings the way the evaluation does: running number, value, then the step.
    void Feed(const std::vector<double>& values)
    {
        for (double v : values) {
            ++set.ReadingNumber;
            ++set.ReadingCount;
            set.CurrentValue = v;
            steps.Linien_diagramm(set);
        }
    }
    // The closing step draws the tolerance lines and selects the bars.
    void Finish() { steps.Zeichne_Toleranz(set); }
};

std::vector<double> Ramp(int n, double first = 10.0)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(first + i);
    return v;
}

}  // namespace

// A reset turns drawing off on both graphs, clears the series, runs the hook, refreshes and turns
// drawing back on, in that order.
TEST(ChartSteps, ResetAndFirstReadingDriveTheComponentInOrder)
{
    Rig rig;
    EXPECT_EQ(rig.log, (std::vector<std::string>{
                           "L.Redraw=0", "B.Redraw=0", "L.Series.Clear", "B.Series.Clear", "hook",
                           "L.Refresh", "B.Refresh", "L.Redraw=1", "B.Redraw=1"}));
    EXPECT_EQ(rig.resets, 1);

    rig.log.clear();
    rig.set.Header.BatchNo = "A-17";
    rig.set.Header.TolMin = "10";
    // The comma in "14,5" is read as a decimal point, giving 14.5.
    rig.set.Header.TolMax = "14,5";
    rig.Feed({12.4});
    // Lower tolerance 10 < yMin 11 gives yMin 8; upper 14.5 > yMax 13 gives round(16.5) = 16.
    EXPECT_EQ(rig.log, (std::vector<std::string>{
                           "L.Redraw=0",
                           "L.AxisDecimals=1",
                           "L.IncrementHorz=1",
                           "L.IncrementVert=0.4",
                           "L.SetRangeX 1 1",
                           "L.SetRangeY 8 16",
                           "L.AutoRange=0",
                           "L.GraphTitle=Batch No.:A-17",
                           "L.Series.Add Coating thickness 16711680",
                           "L.YAxisName=\xB5m",
                           "L.XAxisName=Numbers [ N ]",
                           "L[Coating thickness].Points.Add 1 12.4",
                           "B.Redraw=0",
                           "B.AxisDecimals=1",
                           "B.IncrementVert=0.4",
                           "B.SetRangeY 8 16",
                           "B.GraphTitle=Batch No.:A-17",
                           "B.Series.Add Tolerance < : 255 0",
                           "B[Tolerance < :].Values.Add 10",
                           "B.Series.Add Tolerance > : 16711935 0",
                           "B[Tolerance > :].Values.Add 14.5",
                           "B.Series.Add Coating thickness 16711680 0",
                           "B.YAxisName=\xB5m",
                           "B.XAxisName=Numbers [ N ]",
                       }));

    // Later readings add points only; the series are not created again.
    rig.log.clear();
    // The second reading adds its point and redoes the axes. It adds no series, and the bar title
    // is the last thing it logs.
    rig.Feed({13.0});
    EXPECT_EQ(rig.line.series.size(), 1u);
    EXPECT_EQ(rig.bar.series.size(), 3u);
    EXPECT_EQ(rig.log.back(), "B.GraphTitle=Batch No.:A-17");
}

struct ScaleCase {
    const char* name;
    std::string unit;
    std::vector<double> readings;
    std::string tolMin, tolMax;
    int yMin, yMax, xMax;
    double incHorz, incVert;
    int decimals;
};

// Each case checks that the scale, increments and decimals are the same on both graphs. incVert is
// 5% of yMax - yMin: (22 - 11) × 0.05 = 0.55. A lower tolerance below yMin sets yMin to tolerance
// - 2 (5 gives 3). An upper tolerance above yMax sets yMax to tolerance + 2 (20 gives 22). A
// tolerance that is not a number is ignored.
TEST(ChartSteps, ScaleIncrementsAndDecimals)
{
    const std::string um = kalmio::kMicron;
    const std::vector<ScaleCase> cases = {
        {"first 12.4", um, {12.4}, "", "", 11, 13, 1, 1, 0.1, 1},
        {"4.6 keeps yMin above the value", um, {4.6}, "", "", 5, 6, 1, 1, 0.05, 1},
        {"0.4 mT", "mT", {0.4}, "", "", 0, 1, 1, 1, 0.05, 2},
        {"exactly 0", um, {0.0}, "", "", 0, 1, 1, 1, 0.05, 1},
        {"lower tolerance 5", um, {12.4}, "5", "", 3, 13, 1, 1, 0.5, 1},
        {"tolerance not a number", um, {12.4}, "abc", "", 11, 13, 1, 1, 0.1, 1},
        {"tolerance blank", um, {12.4}, "  ", "1x", 11, 13, 1, 1, 0.1, 1},
        {"upper tolerance 20", um, {12.4}, "", "20", 11, 22, 1, 1, 0.55, 1},
        {"lower reading moves yMin down, never up", um, {50, 20, 80}, "", "", 19, 81, 3, 1, 3.1, 0},
        {"wide span in kA/m", "kA/m", {3.0, 30.0}, "", "", 3, 31, 2, 1, 1.4, 1},
        {"narrow span in mT", "mT", {3.0, 8.0}, "", "", 3, 9, 2, 1, 0.3, 2},
        {"span 20 keeps one decimal", um, {10.0, 28.0}, "", "", 9, 29, 2, 1, 1.0, 1},
        {"span 21 shows none", um, {10.0, 29.0}, "", "", 9, 30, 2, 1, 1.05, 0},
        {"halves to even: 2.5", um, {2.5}, "", "", 2, 4, 1, 1, 0.1, 1},
        {"halves to even: 6.5 - 1", um, {6.5}, "", "", 6, 8, 1, 1, 0.1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.unit);
        rig.set.Header.TolMin = c.tolMin;
        rig.set.Header.TolMax = c.tolMax;
        rig.Feed(c.readings);
        const auto& s = rig.steps.Scale();
        EXPECT_EQ(s.yMin, c.yMin);
        EXPECT_EQ(s.yMax, c.yMax);
        EXPECT_EQ(s.xMax, c.xMax);
        EXPECT_DOUBLE_EQ(rig.line.incHorz, c.incHorz);
        EXPECT_DOUBLE_EQ(rig.line.incVert, c.incVert);
        EXPECT_DOUBLE_EQ(rig.bar.incVert, c.incVert);
        EXPECT_EQ(rig.line.decimals, c.decimals);
        EXPECT_EQ(rig.bar.decimals, c.decimals);
        EXPECT_EQ(rig.line.yMin, c.yMin);
        EXPECT_EQ(rig.line.yMax, c.yMax);
        EXPECT_EQ(rig.bar.yMin, c.yMin);
        EXPECT_EQ(rig.bar.yMax, c.yMax);
    }
}

TEST(ChartSteps, HorizontalIncrementFollowsTheHighestNumber)
{
    // The horizontal increment depends on the highest reading number: 49, 50 and 75 give 2, 125
    // gives 4 and 1000 gives 21. The x range always runs from 1 to n.
    for (const auto& [n, inc] : std::vector<std::pair<int, double>>{{49, 2}, {50, 2}, {75, 2}, {125, 4}, {1000, 21}}) {
        SCOPED_TRACE(n);
        Rig rig;
        rig.Feed(Ramp(n));
        EXPECT_DOUBLE_EQ(rig.line.incHorz, inc);
        EXPECT_EQ(rig.line.xMin, 1);
        EXPECT_EQ(rig.line.xMax, n);
    }
}

// A reading of 1e12 caps yMax at 2147483647, the largest 32-bit int, and the closing step still
// turns drawing back on.
TEST(ChartSteps, ReadingsOutsideTheIntegerRangeStopAtItsEnds)
{
    Rig rig;
    rig.Feed({1e12, 5e11});
    EXPECT_EQ(rig.steps.Scale().yMax, 2147483647);
    EXPECT_EQ(rig.steps.Scale().yMin, 60000);
    rig.Finish();
    EXPECT_TRUE(rig.line.redraw);
}

// The unit chooses the series name and the value-axis name. "Oe(G)" and "G" share the axis name
// "Oe-G". The readings are always drawn in blue.
TEST(ChartSteps, UnitWordsNameTheSeriesAndTheValueAxis)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {kalmio::kMicron, "Coating thickness", kalmio::kMicron},
        {"mils", "Coating thickness", "mils"},
        {"mm", "Material thickness", "mm"},
        {"A/cm", "Field Strength", "A/cm"},
        {"Oe(G)", "Field Strength", "Oe-G"},
        {"G", "Field Strength", "Oe-G"},
        {"mT", "Field Strength", "mT"},
        {"kA/m", "Field Strength", "kA/m"},
        // Outside the table the readings still chart under a neutral name.
        {"", "Readings", ""},
        {"nm", "Readings", "nm"},
    };
    for (const auto& [unit, series, axis] : cases) {
        SCOPED_TRACE(unit);
        Rig rig(unit);
        rig.Feed({10, 11, 12});
        rig.Finish();
        ASSERT_EQ(rig.line.series.size(), 1u);
        EXPECT_EQ(rig.line.series[0]->name, series);
        EXPECT_EQ(rig.line.series[0]->colour, kalmio::kChartBlue);
        EXPECT_EQ(rig.line.series[0]->points.size(), 3u);
        EXPECT_EQ(rig.line.yName, axis);
        EXPECT_EQ(rig.line.xName, "Numbers [ N ]");
        EXPECT_EQ(rig.bar.yName, axis);
        ASSERT_EQ(rig.bar.series.size(), 1u);
        EXPECT_EQ(rig.bar.series[0]->name, series);
        EXPECT_TRUE(rig.line.redraw);
        EXPECT_TRUE(rig.bar.redraw);
    }
}

struct SelectionCase {
    int readings;
    double layoutFactor;
    std::vector<std::string> labels;
};

// The bar step is round(readings / 9 / factor): 14 gives 1.56, so step 2; 13 gives 1.44, so every
// reading gets a bar. The labels are the multiples of the step up to the count. Ramp gives reading
// l the value 10 + l - 1, and that is each bar's height.
TEST(ChartSteps, BarSelectionThinsOutLargeSets)
{
    const std::vector<SelectionCase> cases = {
        {5, 1.0, {"1", "2", "3", "4", "5"}},
        {13, 1.0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}},
        {14, 1.0, {"2", "4", "6", "8", "10", "12", "14"}},
        {30, 1.0, {"3", "6", "9", "12", "15", "18", "21", "24", "27", "30"}},
        {100, 1.0, {"11", "22", "33", "44", "55", "66", "77", "88", "99"}},
        // A wider main window keeps more bars: 100 / 9 / 1.2419 = 8.95 gives 9.
        {100, 1.2419, {"9", "18", "27", "36", "45", "54", "63", "72", "81", "90", "99"}},
        {2, 1.0, {"1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.readings) + " readings, factor " + std::to_string(c.layoutFactor));
        Rig rig;
        rig.steps.SetLayoutFactorSource([f = c.layoutFactor] { return f; });
        rig.Feed(Ramp(c.readings));
        rig.Finish();
        ASSERT_EQ(rig.bar.series.size(), 1u);
        std::vector<double> expected;
        for (const auto& l : c.labels) expected.push_back(10.0 + std::stoi(l) - 1);
        EXPECT_EQ(rig.bar.series[0]->values, expected);
        EXPECT_EQ(rig.bar.labels, c.labels);
        EXPECT_TRUE(rig.host.messages.empty());
    }
}

struct ZeroCase {
    std::string name;
    std::vector<double> readings;
    std::vector<std::int64_t> selected;  // reading numbers that get a bar, in order
};

// Zero readings are counted like any other reading, and each one becomes a bar of height 0 under
// its own number. SelectBars on the stored values with factor 1 picks the same numbers that are
// drawn.
TEST(ChartSteps, ZeroReadingsAreBarsOfHeightZeroAtTheirOwnNumber)
{
    std::vector<double> every3rdZero = Ramp(28);
    for (int i : {0, 3, 6, 9, 12, 15, 18, 21}) every3rdZero[static_cast<std::size_t>(i)] = 0;
    const std::vector<ZeroCase> cases = {
        // A "-" reading among five: bars 1..5, the fourth of height 0, and reading 5 has its bar.
        {"dash among five", {12.0, 13.0, 14.0, 0.0, 15.0}, {1, 2, 3, 4, 5}},
        // 28 readings, 8 of them zero: all 28 count, step round(3.11) = 3, selection 3..27.
        {"zeros among 28", every3rdZero, {3, 6, 9, 12, 15, 18, 21, 24, 27}},
        {"first and last zero", {0.0, 5.0, 0.0}, {1, 2, 3}},
        {"all zero", {0.0, 0.0}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Feed(c.readings);
        rig.Finish();
        std::vector<double> values;
        std::vector<std::string> labels;
        for (const std::int64_t k : c.selected) {
            values.push_back(c.readings[static_cast<std::size_t>(k - 1)]);
            labels.push_back(std::to_string(k));
        }
        EXPECT_EQ(rig.bar.series.back()->values, values);
        EXPECT_EQ(rig.bar.labels, labels);
        EXPECT_EQ(kalmio::SelectBars(rig.steps.Values(), 1.0).Numbers, c.selected);
    }
}

TEST(ChartSteps, TolerancesDrawLinesAndBars)
{
    // With only the lower tolerance set, the line graph gets one tolerance series and the bar
    // graph one tolerance bar before the readings.
    Rig rig;
    rig.set.Header.TolMin = "5";
    rig.set.Header.TolMax = "";
    rig.Feed(Ramp(40));
    rig.Finish();

    ASSERT_EQ(rig.line.series.size(), 2u);
    const auto& tol = *rig.line.series[1];
    EXPECT_EQ(tol.name, "Tolerance < :");
    EXPECT_EQ(tol.colour, kalmio::kChartRed);
    EXPECT_EQ(tol.points, (std::vector<std::pair<double, double>>{{1, 5}, {40, 5}}));

    ASSERT_EQ(rig.bar.series.size(), 2u);
    EXPECT_EQ(rig.bar.series[0]->name, "Tolerance < :");
    EXPECT_EQ(rig.bar.series[0]->values, std::vector<double>{5});
    EXPECT_EQ(rig.bar.series[1]->name, "Coating thickness");
    // 40 / 9 = 4.44: step 4, 10 bars.
    EXPECT_EQ(rig.bar.series[1]->values.size(), 10u);
    EXPECT_TRUE(rig.line.redraw);
    EXPECT_TRUE(rig.bar.redraw);

    // Drawing is switched on last: line before bar.
    ASSERT_GE(rig.log.size(), 2u);
    EXPECT_EQ(rig.log[rig.log.size() - 2], "L.Redraw=1");
    EXPECT_EQ(rig.log.back(), "B.Redraw=1");
}

// Line series order is readings, lower, upper. Bar series order is lower tolerance, upper
// tolerance, readings.
TEST(ChartSteps, BothTolerancesInBothCharts)
{
    Rig rig;
    rig.set.Header.TolMin = "8.5";
    rig.set.Header.TolMax = "30";
    rig.Feed(Ramp(12));
    rig.Finish();
    ASSERT_EQ(rig.line.series.size(), 3u);
    EXPECT_EQ(rig.line.series[2]->name, "Tolerance > :");
    EXPECT_EQ(rig.line.series[2]->colour, kalmio::kChartMagenta);
    EXPECT_EQ(rig.line.series[2]->points, (std::vector<std::pair<double, double>>{{1, 30}, {12, 30}}));
    ASSERT_EQ(rig.bar.series.size(), 3u);
    EXPECT_EQ(rig.bar.series[1]->name, "Tolerance > :");
    EXPECT_EQ(rig.bar.series[1]->colour, kalmio::kChartMagenta);
    EXPECT_EQ(rig.bar.series[2]->colour, kalmio::kChartBlue);
}

// The closing step shows the message and draws nothing. With one reading, Feed has already turned
// drawing off and it stays off. With none, the reset left it on.
TEST(ChartSteps, FewerThanTwoReadingsShowTheMessageAndDrawNothing)
{
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        Rig rig;
        rig.Feed(Ramp(n));
        rig.log.clear();
        rig.Finish();
        ASSERT_EQ(rig.host.messages.size(), 1u);
        EXPECT_EQ(rig.host.messages[0].text, " No datas in the memory of the device !");
        EXPECT_EQ(rig.host.messages[0].title, "");
        EXPECT_EQ(rig.host.messages[0].icon, kalmio::MsgIcon::Exclamation);
        EXPECT_EQ(rig.host.messages[0].buttons, kalmio::MsgButtons::Ok);
        EXPECT_EQ(rig.line.redraw, n == 0);  // no reading fed: still as the reset left it
        EXPECT_EQ(rig.bar.redraw, n == 0);
        for (const auto& entry : rig.log) EXPECT_EQ(entry.find("Values"), std::string::npos) << entry;
    }
}

// Online, the closing step runs after every reading from the second on. No tolerance lines are
// drawn. The lower tolerance bar still holds one value after 19 reselections, so each reselection
// rebuilds the bars rather than adding to them.
TEST(ChartSteps, OnlineRunsReselectBarsWithoutToleranceLines)
{
    Rig rig;
    rig.set.OnlineActive = true;
    rig.set.Header.TolMin = "5";
    rig.set.Header.TolMax = "50";
    for (int i = 0; i < 20; ++i) {
        rig.Feed({10.0 + i});
        if (i > 0) rig.Finish();
    }
    EXPECT_EQ(rig.line.series.size(), 1u);
    ASSERT_EQ(rig.bar.series.size(), 3u);
    // 20 / 9 = 2.2: step 2.
    EXPECT_EQ(rig.bar.series[2]->values.size(), 10u);
    EXPECT_EQ(rig.bar.series[0]->values, std::vector<double>{5});
    // Twenty readings give step 2, so the first label is "2".
    EXPECT_EQ(rig.bar.labels.front(), "2");
    EXPECT_TRUE(rig.host.messages.empty());
}

TEST(ChartSteps, SetsBeyondTenThousandReadingsChartWhole)
{
    Rig rig;
    // The stored values hold one entry more than the readings fed, while the line series holds one
    // point per reading.
    rig.Feed(std::vector<double>(12000, 7.0));
    rig.Finish();
    EXPECT_EQ(rig.line.series[0]->points.size(), 12000u);
    EXPECT_EQ(rig.steps.Values().size(), 12001u);
    // 12000 / 9 = 1333.3: step 1333, 9 bars up to 11997.
    EXPECT_EQ(rig.bar.series[0]->values.size(), 9u);
    EXPECT_EQ(rig.bar.labels.back(), "11997");
}

TEST(ChartSteps, ResetEmptiesStateAndSeries)
{
    Rig rig;
    rig.set.Header.TolMin = "3";
    rig.Feed(Ramp(30, 100));
    rig.Finish();
    // A second reset clears the scale and both graphs and runs the hook again.
    rig.steps.ResetCharts();
    EXPECT_EQ(rig.steps.Scale(), kalmio::ChartScale{});
    EXPECT_TRUE(rig.line.series.empty());
    EXPECT_TRUE(rig.bar.series.empty());
    EXPECT_EQ(rig.resets, 2);
    // The next set starts from scratch: its first reading creates the series anew.
    rig.set.Header.TolMin = "";
    // The set's counters are not part of the chart state, so the test zeroes them itself.
    rig.set.ReadingNumber = rig.set.ReadingCount = 0;
    rig.Feed({2.0, 3.0});
    rig.Finish();
    // yMin comes from the new reading 2.0, not from the earlier readings of 100 and up.
    EXPECT_EQ(rig.steps.Scale().yMin, 2);
    EXPECT_EQ(rig.bar.series.size(), 1u);
    EXPECT_EQ(rig.bar.series[0]->values, (std::vector<double>{2.0, 3.0}));
}

// A factor of 0 or below gives the same step as factor 1: round(100 / 9) = 11. Zero readings still
// give step 1. 27 / 9 = 3, and 13 / 9 / 0.5 = 2.89 rounds to 3.
TEST(ChartSteps, LayoutFactorGuardsAgainstNonsense)
{
    EXPECT_EQ(kalmio::ChartBarStep(100, 0.0), 11);
    EXPECT_EQ(kalmio::ChartBarStep(100, -2.0), 11);
    EXPECT_EQ(kalmio::ChartBarStep(0, 1.0), 1);
    EXPECT_EQ(kalmio::ChartBarStep(27, 1.0), 3);
    EXPECT_EQ(kalmio::ChartBarStep(13, 0.5), 3);  // 2.89
}
