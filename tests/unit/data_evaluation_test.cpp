// The evaluation of printouts: reading recognition, value texts, markers, statistics text
// and the clipboard text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"
#include "VirtualClock.h"
#include "core/data/Workspace.h"

using namespace kalmio;
using kalmio::test::FakeHost;
using kalmio::test::RecordingCharts;

namespace {

// Unit suffix used by the printouts and by the expected lines.
const std::string um = "\xB5m";

// A fresh Workspace per test, built on a fake host, recording charts and a virtual clock.
class Evaluation : public ::testing::Test {
protected:
    FakeHost host;
    RecordingCharts charts;
    kalmio::test::VirtualClock clock;
    Workspace ws{host, clock, charts, "/nonexistent-kalmio"};
    const MeasurementSet& set = ws.Set();

    // As at the end of a batch transfer.
    void Printout(const std::string& text, bool mm = false)
    {
        // The millimetre mode is set before evaluating because it decides how mm readings are
        // shown (see the 0.82 mm cases).
        ws.SetMillimetreMode(mm);
        ws.Reset_Statistic();
        ws.SetTransferText(text);
        ws.Auswerten();
    }
    std::string Stat() const { return set.Statistics.StatisticsText; }
};

// Builds a numbered printout. For example, Numbered({"10","11"}, um) gives "1: 10 um\r\n2: 11
// um\r\n" with um's text.
std::string Numbered(const std::vector<std::string>& values, const std::string& unit)
{
    std::string t;
    for (std::size_t i = 0; i < values.size(); ++i) t += std::to_string(i + 1) + ": " + values[i] + " " + unit + "\r\n";
    return t;
}

}  // namespace

TEST_F(Evaluation, WorkedExamplePrintout)
{
    // Readings 4 and 5 are dropped because 3 never comes. 98.46 is shown as 98.5 and 125 with no
    // decimals, and the trailing FE is kept after two spaces.
    Printout("HOLTAR-SENSOR\r\nDate : 12.05.12\r\n1:  125 ym FE\r\n2:  98.46 ym FE\r\n"
             "4:  110 ym FE\r\n5:  111 ym FE\r\nEnd\r\n");
    EXPECT_EQ(set.Lines, (std::vector<std::string>{"1: 125 " + um + "  FE", "2: 98.5 " + um + "  FE"}));
    EXPECT_EQ(set.Header.Date, "12.05.12");
    EXPECT_EQ(set.ReadingCount, 2);
    EXPECT_TRUE(host.formsShown);
    EXPECT_TRUE(host.messages.empty());
    // Every lock the evaluation takes on the host is released.
    EXPECT_EQ(host.locks, host.unlocks);
}

TEST_F(Evaluation, SingleReadingLines)
{
    struct Case {
        std::string line;
        bool mm;
        std::string tolMax;
        // Each case evaluates one line on its own. The expectations fix the rounding, unit
        // conversion and clamping for each magnitude and unit.
        std::string result;  // empty: not a reading
    } cases[] = {
        {"1: -5 " + um, false, "", "1: 0.0 " + um},
        {"1: -5 mT", false, "", "1: 5.00 mT"},
        {"1: 0.82 mm", false, "", "1: 800 " + um},
        {"1: 0.82 mm", true, "", "1: 0.8 mm"},
        {"1: 700 mm", false, "", "1: 700 mm"},
        {"1: 660.5 mm", false, "", "1: 660500 " + um},
        {"1: 1.5K A/cm", false, "", "1: 1500 A/cm"},
        {"1: 1234.5 mT", false, "", "1: 1234.5 mT"},
        {"1: 123.456 mT", false, "", "1: 123.5 mT"},
        {"1: 12.3456 mT", false, "", "1: 12.35 mT"},
        {"1: 150 kA/m", false, "", "1: 150.0 kA/m"},
        {"1: 12 mils", false, "", "1: 12.0 mils"},
        {"1: 5.25 Oe", false, "", "1: 5.25 Oe(G)"},
        {"1: 103.4 " + um + " NFE", false, "", "1: 103.4 " + um + " NFE"},
        {"1: 1.25 mT FE", false, "1", "1: 1.25 mT  FE     >"},
        {"1: 0 " + um, false, "", "1: 0.0 " + um},
        {"1: xyz " + um, false, "", "1: 0.0 " + um},
        {"1:5" + um, false, "", ""},  // unit before character 6
        {"2: 12 " + um, false, "", ""},  // not the next number
        {"11: 12 " + um, false, "", ""},
    };
    for (const Case& c : cases) {
        ws.SetHeaderField(7, c.tolMax);
        // The unit carries over from earlier lines (see the next test), so it is cleared to keep
        // one case from feeding the next.
        ws.ClearUnit();
        Printout(c.line + "\r\n", c.mm);
        std::vector<std::string> expected;
        if (!c.result.empty()) expected.push_back(c.result);
        EXPECT_EQ(set.Lines, expected) << c.line;
    }
}

TEST_F(Evaluation, UnitNamedOnceAfterTheMakerLine)
{
    // The unit line after the maker line applies to the readings below it that name no unit; 13.25
    // is shown as 13.3.
    Printout("HOLTAR-SENSOR\r\n   Unit: " + um + "\r\n1:  12\r\n2:  13.25\r\n");
    EXPECT_EQ(set.Lines, (std::vector<std::string>{"1: 12.0 " + um, "2: 13.3 " + um}));
}

TEST_F(Evaluation, MakerLineStopsReadingsUntilTheNextUnit)
{
    // After the maker line, readings without a unit are not taken, because no unit has been named
    // since.
    Printout("1: 10 " + um + "\r\nHOLTAR-SENSOR\r\n2: 11\r\n3: 12\r\n");
    EXPECT_EQ(set.Lines, (std::vector<std::string>{"1: 10.0 " + um}));
}

TEST_F(Evaluation, GapInNumberingEndsRecognition)
{
    // Line "4:" is skipped because 3 is expected. The "3:" line after it is still taken, as the
    // third line.
    Printout(Numbered({"10", "11"}, um) + "4: 13 " + um + "\r\n3: 12 " + um + "\r\n");
    ASSERT_EQ(set.Lines.size(), 3u);
    EXPECT_EQ(set.Lines[2], "3: 12.0 " + um);
}

TEST_F(Evaluation, OnlyTheNextNumberedReadingIsCounted)
{
    // A repeated number is no reading, so it reaches neither the statistics nor the chart.
    Printout("1: 10 " + um + "\r\n1: 99 " + um + "\r\n2: 20 " + um + "\r\n");
    EXPECT_EQ(set.Lines.size(), 2u);
    EXPECT_EQ(set.Statistics.n, 2);
    EXPECT_EQ(charts.points.size(), 2u);
    // Only 10 and 20 count, so the mean is 15.
    EXPECT_NE(Stat().find("Mean:    15.00 " + um), std::string::npos) << Stat();
}

TEST_F(Evaluation, HeaderLinesFillDateAndTolerances)
{
    // The date keeps the rest of its line. "10.50" becomes "10.5", and a High of 0 clears TolMax.
    Printout("Date : 12.05.12 xyz\r\nLow  : 10.50\r\nHigh : 0\r\n" + Numbered({"10", "9.9", "12"}, um));
    EXPECT_EQ(set.Header.Date, "12.05.12 xyz");
    EXPECT_EQ(set.Header.TolMin, "10.5");
    EXPECT_EQ(set.Header.TolMax, "");  // a limit that reads as 0 leaves the field empty
    EXPECT_EQ(set.Lines[0], "1: 10.0 " + um + "     <");
    EXPECT_EQ(set.Lines[1], "2: 9.9 " + um + "     <");
    EXPECT_EQ(set.Lines[2], "3: 12.0 " + um);
    EXPECT_NE(set.HeaderText.find("Tolerance < :10.5\r\n"), std::string::npos);
}

TEST_F(Evaluation, ReadingOnALimitIsInside)
{
    // Both limits are inclusive: 10 and 12 get no marker, while 9.9 and 12.1 do.
    ws.SetHeaderField(6, "10");
    ws.SetHeaderField(7, "12");
    Printout(Numbered({"10", "9.9", "12", "12.1"}, um));
    EXPECT_EQ(set.Lines, (std::vector<std::string>{"1: 10.0 " + um, "2: 9.9 " + um + "     <", "3: 12.0 " + um,
                                                   "4: 12.1 " + um + "     >"}));
}

TEST_F(Evaluation, FewerThanTwoReadingsIsFaulty)
{
    // One reading is too few. The line is still listed, but the forms stay hidden and no
    // statistics text is built.
    Printout("1: 10 " + um + "\r\n");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The read-in data is faulty !");
    EXPECT_EQ(host.messages[0].title, "Data conversion error !");
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_FALSE(host.formsShown);
    EXPECT_EQ(set.Lines.size(), 1u);
    EXPECT_EQ(Stat(), "");
    EXPECT_EQ(set.Header.Date, "12.12.2026");  // an empty date gets today's
}

TEST_F(Evaluation, ClipboardHoldsHeaderStatisticsAndLines)
{
    ws.SetHeaderField(0, "ACME");
    // Builds the header text from the customer field, so that the clipboard starts with it.
    ws.Formular_Texteingabe();
    Printout(Numbered({"10", "12", "14"}, um));
    const std::string header = "Customer :ACME\r\nTitel    :\r\nBatch No.:\r\nInspector:\r\nDate     :\r\n"
                               "Company  :\r\nTolerance < :\r\nTolerance > :\r\n\r\n\r\n";
    const std::string stats = "No:        3\r\nMin:       10.00 " + um + "\r\nMax:      14.00 " + um +
                              "\r\nMean:    12.00 " + um + "\r\nStd.Dev:2.00 " + um + "\r\n";
    const std::string lines = "1: 10.0 " + um + "\r\n2: 12.0 " + um + "\r\n3: 14.0 " + um + "\r\n";
    // Layout: header text, a blank line pair, statistics, CRLF, the lines, then two CRLFs.
    EXPECT_EQ(host.clipboard, header + "\r\n\r\n" + stats + "\r\n" + lines + "\r\n\r\n");
    EXPECT_EQ(ws.EvaluationText(), host.clipboard);
}

TEST_F(Evaluation, StatisticsTexts)
{
    struct Case {
        std::vector<std::string> values;
        std::string tolMin, tolMax;
        std::string text;
    } cases[] = {
        {{"10", "12", "14"}, "9", "13",
         "No:        3\r\nMin:       10.00 U\r\nMax:      14.00 U\r\nMean:    12.00 U\r\nStd.Dev:2.00 U\r\n"
         "Tol.<:  9 U\r\nTol.>:  13 U\r\n"},
        {{"10", "20"}, "", "abc",
         "No:        2\r\nMin:       10.00 U\r\nMax:      20.00 U\r\nMean:    15.00 U\r\nStd.Dev:7.07 U\r\n"},
        {{"150", "250"}, "", "",
         "No:        2\r\nMin:       150.0 U\r\nMax:      250.0 U\r\nMean:    200.0 U\r\nStd.Dev:70.71 U\r\n"},
        {{"100", "400"}, "", "",
         "No:        2\r\nMin:       100.0 U\r\nMax:      400.0 U\r\nMean:    250.0 U\r\nStd.Dev:212.0 U\r\n"},
        {{"5", "5", "5"}, "", "",
         "No:        3\r\nMin:       5.00 U\r\nMax:      5.00 U\r\nMean:    5.00 U\r\nStd.Dev:0.00 U\r\n"},
        // Extremes come from the readings themselves.
        {{"0", "0"}, "", "",
         "No:        2\r\nMin:       0.00 U\r\nMax:      0.00 U\r\nMean:    0.00 U\r\nStd.Dev:0.00 U\r\n"},
        {{"65000", "70000"}, "", "",
         "No:        2\r\nMin:       65000.0 U\r\nMax:      70000.0 U\r\nMean:    67500.0 U\r\nStd.Dev:3535.0 U\r\n"},
        {{"123456789", "123456790"}, "", "",
         "No:        2\r\nMin:       12345678 U\r\nMax:      12345679 U\r\nMean:    12345678 U\r\nStd.Dev:0.71 U\r\n"},
    };
    for (const Case& c : cases) {
        ws.SetHeaderField(6, c.tolMin);
        ws.SetHeaderField(7, c.tolMax);
        Printout(Numbered(c.values, um));
        std::string expected = c.text;
        // Swaps the two characters " U" for " " plus um, keeping "\r\n", until no placeholder is
        // left.
        for (std::size_t p; (p = expected.find(" U\r\n")) != std::string::npos;) expected.replace(p, 2, " " + um);
        EXPECT_EQ(Stat(), expected) << c.values[0];
    }
    // After an all-zero set, a new set shows its own extremes.
    Printout(Numbered({"3", "4"}, um));
    EXPECT_NE(Stat().find("Min:       3.00"), std::string::npos);
    EXPECT_NE(Stat().find("Max:      4.00"), std::string::npos);
}

// The values differ only in their last digits on top of a large offset. A formula that subtracts
// large sums would lose those digits, while the expected deviation stays "0.10" or "1.00".
TEST_F(Evaluation, NistUnivariateSetsGiveCertifiedStandardDeviations)
{
    // The centre value followed by 500 low/high pairs, 1001 values in all.
    auto alternating = [](const std::string& centre, const std::string& low, const std::string& high) {
        std::vector<std::string> v{centre};
        for (int i = 0; i < 500; ++i) {
            v.push_back(low);
            v.push_back(high);
        }
        return v;
    };
    struct Case {
        const char* name;
        std::vector<std::string> values;
        const char* stddev;
    } cases[] = {
        {"NumAcc1", {"10000001", "10000003", "10000002"}, "1.00"},
        {"NumAcc2", alternating("1.2", "1.1", "1.3"), "0.10"},
        {"NumAcc3", alternating("1000000.2", "1000000.1", "1000000.3"), "0.10"},
        {"NumAcc4", alternating("10000000.2", "10000000.1", "10000000.3"), "0.10"},
    };
    for (const Case& c : cases) {
        Printout(Numbered(c.values, um));
        EXPECT_EQ(set.Statistics.StdDevText, c.stddev) << c.name;
        // n is 64-bit, so the vector size is cast for the comparison.
        EXPECT_EQ(set.Statistics.n, static_cast<std::int64_t>(c.values.size())) << c.name;
    }
}

TEST_F(Evaluation, ReadingsNearTheLargestDoubleGiveFiniteStatistics)
{
    // Summing three values of 1E308 would overflow a double. The expected texts fix finite output
    // for this input and for the pair 1E308, 0.
    Printout(Numbered({"1E308", "1E308", "1E308"}, "mT"));
    EXPECT_EQ(Stat(), "No:        3\r\nMin:       10000000 mT\r\nMax:      10000000 mT\r\n"
                      "Mean:    10000000 mT\r\nStd.Dev:0.00 mT\r\n");
    Printout(Numbered({"1E308", "0"}, "mT"));
    EXPECT_EQ(set.Statistics.MeanText, "50000000");
    EXPECT_EQ(set.Statistics.StdDevText.substr(0, 7), "7071067");
}

TEST_F(Evaluation, LargePrintoutIsEvaluatedWhole)
{
    std::string text = "HOLTAR-SENSOR\r\nUnit " + um + "\r\n";
    const int n = 100000;
    for (int i = 1; i <= n; ++i) text += std::to_string(i) + ":  " + std::to_string(100 + i % 7) + " ym\r\n";
    text += "End\r\n";
    Printout(text);
    ASSERT_EQ(set.Lines.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(set.Lines.back(), std::to_string(n) + ": " + std::to_string(100 + n % 7) + " " + um);
    EXPECT_EQ(set.Statistics.n, n);
    EXPECT_EQ(charts.points.size(), static_cast<std::size_t>(n));
    EXPECT_NE(Stat().find("No:        100000\r\n"), std::string::npos);
}

TEST_F(Evaluation, UnitFarIntoALongLineStillCounts)
{
    // The unit is still found after 300 spaces.
    Printout("1: 12" + std::string(300, ' ') + um + "\r\n2: 13" + std::string(300, ' ') + um + "\r\n");
    EXPECT_EQ(set.Lines.size(), 2u);
}

TEST_F(Evaluation, LineFeedWithoutCarriageReturnStaysInTheLine)
{
    Printout("1: 10 " + um + "\n2: 20 " + um + "\r\n");
    ASSERT_EQ(set.Lines.size(), 1u);
    EXPECT_EQ(set.Lines[0], "1: 10.0 " + um);
}

TEST_F(Evaluation, GarbageNeverCrashes)
{
    std::string all;
    for (int rep = 0; rep < 3; ++rep)
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    Printout(all);
    // 50 << 20 bytes of 'x' with no line end. The reading after them still gives one line.
    Printout(std::string(50u << 20, 'x') + " 1: 5 " + um);  // 50 MB without a line end
    EXPECT_EQ(set.Lines.size(), 1u);
    std::string noise;
    unsigned seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        // A linear congruential step from a fixed seed gives the same noise on every run; bits 16
        // to 23 make each byte.
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>((seed >> 16) & 0xFF);
    }
    Printout(noise);
    EXPECT_EQ(host.locks, host.unlocks);
}

TEST_F(Evaluation, ChartStepsFollowTheReadings)
{
    Printout(Numbered({"10", "20", "30"}, um));
    // Each point pairs the reading number with its value; the tolerance lines are drawn once.
    EXPECT_EQ(charts.points, (std::vector<std::pair<std::int64_t, double>>{{1, 10}, {2, 20}, {3, 30}}));
    EXPECT_EQ(charts.tolerances, 1);
}

TEST_F(Evaluation, EvaluateLineForOneLiveReading)
{
    // Online measurement hands one numbered line at a time.
    ws.Reset_Statistic();
    for (const char* v : {"10", "20"}) {
        // A live line carries the next reading number, ReadingNumber + 1, after a leading space.
        ws.SetCurrentLine(" " + std::to_string(set.ReadingNumber + 1) + ": " + v + " " + um);
        ws.Evaluate_Line();
        // Evaluate_Line fills the transfer buffer, which is cleared before the next line is handed
        // in.
        EXPECT_FALSE(ws.Parser().TransferBuffer.empty());
        ws.ClearTransferBuffer();
    }
    EXPECT_TRUE(ws.Parser().CurrentLine.empty());
    EXPECT_NE(Stat().find("Mean:    15.00 " + um), std::string::npos);
}

// A live reading becomes the list's new last row through one LineAppended, also after an
// edit re-evaluated the list; a line that gives no reading changes nothing.
TEST(LiveRows, AppendReadingRowAddsOneRowAndTellsTheViews)
{
    struct RowHost : FakeHost {
        std::vector<std::string> appended;
        int rebuilt = 0;
        // Counts full rebuilds, so the test can check that appending a row never rebuilds the
        // list.
        void LinesChanged() override { ++rebuilt; }
        void LineAppended(const std::string& line) override { appended.push_back(line); }
    } host;
    RecordingCharts charts;
    kalmio::test::VirtualClock clock;
    Workspace ws{host, clock, charts, "/nonexistent-kalmio"};
    ws.Reset_Statistic();

    // Evaluates one line, appends its row if it gave a reading, and fails if a full rebuild
    // happened on the way.
    auto live = [&](const std::string& line) {
        const int rebuilt = host.rebuilt;
        ws.SetCurrentLine(line);
        ws.ClearTransferBuffer();
        ws.Evaluate_Line();
        const bool row = ws.AppendReadingRow();
        EXPECT_EQ(host.rebuilt, rebuilt) << line;
        return row;
    };
    EXPECT_TRUE(live(" 1:   10.0 " + um));
    EXPECT_TRUE(live(" 2:   12.5 " + um + "  FE"));
    // 7 is not the next number, so no row is added and the list is unchanged.
    EXPECT_FALSE(live(" 7:   11.0 " + um));  // not the next number: no reading
    EXPECT_EQ(ws.Set().Lines, (std::vector<std::string>{"1: 10.0 " + um, "2: 12.5 " + um + "  FE"}));
    EXPECT_EQ(host.appended, ws.Set().Lines);
    EXPECT_EQ(ws.Set().ListPosition, 2u);
    EXPECT_EQ(ws.Set().Statistics.StatisticsText.substr(0, 13), "No:        2\r");

    // After the list is re-evaluated, a live reading must still arrive as one appended row at
    // position 3.
    ws.Reevaluate();
    host.appended.clear();
    EXPECT_TRUE(live(" 3:   11.0 " + um));
    EXPECT_EQ(host.appended, std::vector<std::string>{"3: 11.0 " + um});
    EXPECT_EQ(ws.Set().Lines.back(), "3: 11.0 " + um);
    EXPECT_EQ(ws.Set().ListPosition, 3u);
}
