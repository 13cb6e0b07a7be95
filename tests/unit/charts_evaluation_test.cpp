// The chart steps behind the real evaluation: what a printout with tolerance lines
// leaves in both charts.
#include <gtest/gtest.h>

#include <string>

#include "VirtualClock.h"
#include "charts_fake_graphs.h"
#include "core/charts/ChartSteps.h"
#include "core/data/Workspace.h"

using namespace charts_test;

namespace {

// Members are built in declaration order, and each later one holds references to earlier ones. The
// log must come before the fakes, the fakes and host before steps, and steps and clock before ws.
struct Evaluated {
    std::vector<std::string> log;
    FakeLineGraph line{log};
    FakeBarGraph bar{log};
    FakeHost host;
    kalmio::ChartState chartState;
    kalmio::ChartSteps steps{host, chartState, line, bar};
    kalmio::test::VirtualClock clock;
    kalmio::Workspace ws{host, clock, steps, "/nonexistent-kalmio"};

    // Evaluates a whole transfer text from a fresh statistic, as after a printout has arrived.
    void Printout(const std::string& text)
    {
        ws.Reset_Statistic();
        ws.SetTransferText(text);
        ws.Auswerten();
    }
};

}  // namespace

// The header lines give the tolerances 20 and 40. Reading i is 20 + i % 17, so reading 1 is 21,
// reading 16 is 36 and reading 17 is 20.
TEST(ChartsEvaluation, PrintoutWithTolerancesFillsBothCharts)
{
    Evaluated e;
    std::string text = "HOLTAR-SENSOR\r\nLow  :    20 ym\r\nHigh :    40 ym\r\n";
    for (int i = 1; i <= 30; ++i) text += std::to_string(i) + ":  " + std::to_string(20 + i % 17) + " ym FE\r\n";
    text += "End\r\n";
    e.Printout(text);

    ASSERT_EQ(e.ws.Set().Lines.size(), 30u);
    ASSERT_EQ(e.line.series.size(), 3u);
    const auto& readings = e.line.series[0]->points;
    ASSERT_EQ(readings.size(), 30u);
    for (int i = 1; i <= 30; ++i) {
        EXPECT_EQ(readings[static_cast<std::size_t>(i - 1)].first, i);
        EXPECT_EQ(readings[static_cast<std::size_t>(i - 1)].second, 20 + i % 17);
    }
    // Each tolerance line is two points, from the first to the last reading number at the
    // tolerance value.
    EXPECT_EQ(e.line.series[1]->points, (std::vector<std::pair<double, double>>{{1, 20}, {30, 20}}));
    EXPECT_EQ(e.line.series[2]->points, (std::vector<std::pair<double, double>>{{1, 40}, {30, 40}}));
    // Scale: first reading 21 gives yMin 20, which the lower tolerance 20 does not undercut;
    // the upper tolerance 40 lifts yMax to 42.
    EXPECT_EQ(e.steps.Scale(), (kalmio::ChartScale{30, 20, 42}));
    EXPECT_EQ(e.line.yName, "\xB5m");

    ASSERT_EQ(e.bar.series.size(), 3u);
    // Thirty readings give a bar step of round(30 / 9) = 3, which means 10 bars.
    EXPECT_EQ(e.bar.series[2]->values.size(), 10u);  // step 3
    EXPECT_EQ(e.bar.labels.back(), "30");
    EXPECT_TRUE(e.line.redraw);
    EXPECT_TRUE(e.bar.redraw);
    EXPECT_TRUE(e.host.messages.empty());
}

// A single reading raises both messages in this order. The charts are left with drawing off.
TEST(ChartsEvaluation, SingleReadingShowsBothMessagesInOrder)
{
    Evaluated e;
    e.Printout("1:  12.4 ym\r\nEnd\r\n");
    ASSERT_EQ(e.host.messages.size(), 2u);
    EXPECT_EQ(e.host.messages[0].text, " No datas in the memory of the device !");
    EXPECT_EQ(e.host.messages[1].text, "The read-in data is faulty !");
    EXPECT_FALSE(e.line.redraw);
    EXPECT_FALSE(e.bar.redraw);
}

TEST(ChartsEvaluation, ReevaluationRebuildsTheChartsFromScratch)
{
    Evaluated e;
    e.Printout("1:  50 ym\r\n2:  10 ym\r\n3:  30 ym\r\nEnd\r\n");
    // The lowest reading 10 gives yMin 9.
    EXPECT_EQ(e.steps.Scale().yMin, 9);
    // A second, narrower set does not inherit the first one's scale or points.
    e.Printout("1:  30 ym\r\n2:  31 ym\r\nEnd\r\n");
    EXPECT_EQ(e.steps.Scale(), (kalmio::ChartScale{2, 29, 31}));
    // Without tolerances only the reading series exists.
    ASSERT_EQ(e.line.series.size(), 1u);
    EXPECT_EQ(e.line.series[0]->points.size(), 2u);
}

// Readings taken live, one line at a time with the bars following each, leave the charts,
// the list and the statistics exactly as the same readings evaluated at once: for every
// count on the way, across the counts where the bar step changes, with readings of 0
// among them and at two layout factors.
TEST(ChartsEvaluation, LiveReadingsChartAsTheSameReadingsEvaluatedAtOnce)
{
    // The two layout factors change the bar step, so both selections are checked.
    for (const double factor : {1.0, 1.2419}) {
        std::vector<std::string> values;
        // Readings where i % 11 == 4 are 0.0. The rest are 20 + (7i mod 23) plus .5, so the values
        // spread across the range.
        for (int i = 1; i <= 130; ++i) values.push_back(i % 11 == 4 ? "0.0" : std::to_string(20 + (i * 7) % 23) + ".5");

        Evaluated live;
        live.steps.SetLayoutFactorSource([factor] { return factor; });
        live.ws.SetHeaderField(6, "21");
        live.ws.SetHeaderField(7, "40");
        live.ws.Reset_Statistic();
        live.ws.SetOnlineActive(true);
        std::string printout;
        for (std::size_t k = 1; k <= values.size(); ++k) {
            // Builds an instrument line numbered one past the current reading number, as the
            // instrument sends it while measuring.
            live.ws.SetCurrentLine(" " + std::to_string(live.ws.Set().ReadingNumber + 1) + ":  " + values[k - 1] + " ym");
            live.ws.ClearTransferBuffer();
            live.ws.Evaluate_Line();
            ASSERT_TRUE(live.ws.AppendReadingRow());
            // Bars are reselected only once the list has more than one row, as in a live run.
            if (live.ws.Set().ListPosition > 1) live.steps.Zeichne_Toleranz(live.ws.Set());
            printout += std::to_string(k) + ":  " + values[k - 1] + " ym\r\n";
            // From two readings on, the printout collected so far is evaluated at once in a fresh
            // rig and compared with the live state.
            if (k < 2) continue;

            Evaluated whole;
            whole.steps.SetLayoutFactorSource([factor] { return factor; });
            whole.ws.SetHeaderField(6, "21");
            whole.ws.SetHeaderField(7, "40");
            whole.ws.SetOnlineActive(true);
            whole.Printout(printout);

            SCOPED_TRACE("factor " + std::to_string(factor) + ", " + std::to_string(k) + " readings");
            EXPECT_EQ(live.ws.Set().Lines, whole.ws.Set().Lines);
            EXPECT_EQ(live.ws.Set().Statistics.StatisticsText, whole.ws.Set().Statistics.StatisticsText);
            EXPECT_EQ(live.line.series.size(), whole.line.series.size());
            EXPECT_EQ(live.line.series[0]->points, whole.line.series[0]->points);
            EXPECT_EQ(live.steps.Scale(), whole.steps.Scale());
            ASSERT_EQ(live.bar.series.size(), 3u);
            ASSERT_EQ(whole.bar.series.size(), 3u);
            for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(live.bar.series[s]->values, whole.bar.series[s]->values);
            // The fake's label list only grows, so the live run can keep labels from an earlier,
            // longer selection. Only as many labels as the whole run shows are compared.
            const auto shown = static_cast<std::size_t>(whole.bar.LabelsCount());
            ASSERT_GE(live.bar.labels.size(), shown);
            EXPECT_EQ(std::vector<std::string>(live.bar.labels.begin(), live.bar.labels.begin() + static_cast<std::ptrdiff_t>(shown)),
                      std::vector<std::string>(whole.bar.labels.begin(), whole.bar.labels.begin() + static_cast<std::ptrdiff_t>(shown)));
            // Stops at the first count that differs, so one fault does not repeat across all the
            // remaining counts.
            if (HasFailure()) return;
        }
    }
}
