// Reading rows taken from data-window lines, the CSV export read back by a CSV parser, and
// the report model (statistics, header, charts) gathered from an evaluated set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "FakeHost.h"
#include "FileText.h"
#include "VirtualClock.h"
#include "core/data/Workspace.h"
#include "core/report/Csv.h"
#include "core/report/ReportModel.h"

#include "CsvRead.h"

using namespace kalmio;
namespace fs = std::filesystem;

namespace {

// Unit text shared by the expected rows. The CSV tests expect it written back as a different,
// two-byte sequence, so it is kept here as raw bytes.
const std::string um = "\xB5m";

// One line of data-window text, whether SplitReadingLine should accept it, and the row it should
// give. The row is compared only when reading is true, so rejected cases leave it empty.
struct SplitCase {
    std::string line;
    bool reading;
    ReadingRow row;
};

}  // namespace

TEST(ReportRows, DataWindowLinesSplitIntoTheirParts)
{
    // Accepted lines carry number, value, unit and an optional substrate and tolerance mark, in
    // that order, with any run of spaces between them. The value text is kept as written
    // ("1.5E+20") beside its parsed number. Rejected are a bare marker word, an empty line, a
    // non-numeric number and a line with no unit.
    const std::vector<SplitCase> cases = {
        {"1: 12.3 " + um, true, {1, "12.3", 12.3, um, "", ""}},
        {"17: 103.4 " + um + " NFE", true, {17, "103.4", 103.4, um, "NFE", ""}},
        {"3: 1.25 mT  FE     >", true, {3, "1.25", 1.25, "mT", "FE", ">"}},
        {"2: 9.9 " + um + "     <", true, {2, "9.9", 9.9, um, "", "<"}},
        {"4: 0.0 Oe(G) NFE     <", true, {4, "0.0", 0.0, "Oe(G)", "NFE", "<"}},
        {"5: 1500 A/cm", true, {5, "1500", 1500, "A/cm", "", ""}},
        {"12: 1.5E+20 kA/m", true, {12, "1.5E+20", 1.5e20, "kA/m", "", ""}},
        {"DEL", false, {}},
        {"", false, {}},
        {"x: 12.3 mm", false, {}},
        {"6: 12.3", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto row = SplitReadingLine(c.line);
        // ASSERT rather than EXPECT, so a missing row stops the case before it is dereferenced.
        ASSERT_EQ(row.has_value(), c.reading);
        if (c.reading) {
            EXPECT_EQ(*row, c.row);
        }
    }
}

// With ',' the values keep the decimal point; with ';' they are written with the decimal
// comma, as a spreadsheet set to such a language reads numbers ("100.4" would be text there,
// and "200.509" the number 200509).
// The rows of a report drawn after its set has gone (a project report's batches) keep their
// lines: the set's vector is freed before a row is asked for.
TEST(ReportRows, OwningRowsOutliveTheLinesTheyWereMadeFrom)
{
    // Declared outside the block so the rows outlive the vector of lines, which is destroyed at
    // the closing brace.
    kalmio::ReportRows rows;
    {
        std::vector<std::string> lines{"1: 10.5 \xB5m", "Mean:    10.75", "2: 11.0 \xB5m  FE"};
        rows = kalmio::ReportRows::Owning(lines);
    }
    // The "Mean:" line is not a reading and is skipped, which leaves two rows.
    ASSERT_EQ(rows.size(), 2u);
    const kalmio::ReportRows copy = rows;
    // Emptying the original after copying it checks that the copy does not rely on the original's
    // storage either.
    rows = kalmio::ReportRows();
    EXPECT_EQ(copy[0].ValueText, "10.5");
    EXPECT_EQ(copy[1].ValueText, "11.0");
    EXPECT_EQ(copy[1].Substrate, "FE");
}

TEST(ReportCsv, ReadBackEqualsTheReadingsWithEitherSeparator)
{
    const std::vector<ReadingRow> rows = {
        {1, "12.3", 12.3, um, "FE", ""}, {2, "9.9", 9.9, um, "NFE", "<"}, {3, "1500", 1500, "A/cm", "", ">"}};
    for (const char sep : {kCsvComma, kCsvSemicolon}) {
        SCOPED_TRACE(std::string(1, sep));
        // The decimal mark the values must carry: the comma with ';' and the point with ','.
        const std::string point = sep == kCsvSemicolon ? "," : ".";
        const std::string text = CsvText(rows, sep);
        // The text starts with the three-byte UTF-8 byte order mark, and the parser below is given
        // the text without it.
        ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
        // Every line ends with CR LF; no bare LF.
        for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
            EXPECT_EQ(text[i - 1], '\r');
        const auto table = kalmio::test::ParseCsv(text.substr(3), sep);
        // One header line plus one line per reading.
        ASSERT_EQ(table.size(), 4u);
        EXPECT_EQ(table[0], (std::vector<std::string>{"Number", "Value", "Unit", "Substrate", "Tolerance"}));
        // The unit is read back in its two-byte form, not as the single byte the row held.
        EXPECT_EQ(table[1], (std::vector<std::string>{"1", "12" + point + "3", "\xC2\xB5m", "FE", ""}));
        EXPECT_EQ(table[2], (std::vector<std::string>{"2", "9" + point + "9", "\xC2\xB5m", "NFE", "<"}));
        EXPECT_EQ(table[3], (std::vector<std::string>{"3", "1500", "A/cm", "", ">"}));
    }
    // An empty set still writes the header line, with the mark in front of it and CR LF after it.
    EXPECT_EQ(CsvText({}, kCsvComma), "\xEF\xBB\xBFNumber,Value,Unit,Substrate,Tolerance\r\n");
    // With ';' only the value's point becomes a comma. The empty substrate and tolerance become
    // empty fields between separators.
    EXPECT_EQ(CsvText({{7, "200.509", 200.509, "mm", "", ""}}, kCsvSemicolon),
              "\xEF\xBB\xBFNumber;Value;Unit;Substrate;Tolerance\r\n7;200,509;mm;;\r\n");
}

TEST(ReportCsv, FieldsAreQuotedOnlyWhereNeeded)
{
    struct Case {
        std::string in;
        char sep;
        std::string out;
    };
    // Quoting depends only on the separator in use: "a,b" is quoted with ',' but left bare with
    // ';'. Inner quotes are doubled, a line break forces quotes, and an empty field stays empty
    // rather than becoming a quoted pair.
    const std::vector<Case> cases = {
        {"12.3", ',', "12.3"},     {"a,b", ',', "\"a,b\""}, {"a,b", ';', "a,b"},
        {"a;b", ';', "\"a;b\""},   {"say \"x\"", ',', "\"say \"\"x\"\"\""},
        {"two\r\nlines", ',', "\"two\r\nlines\""}, {"", ',', ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvField(c.in, c.sep), c.out) << c.in;
}

TEST(ReportCsv, WritesThroughTheFileWriterAndReportsFailure)
{
    // The directory name carries the process id, so concurrent test runs do not write the same
    // file.
    const fs::path dir = fs::temp_directory_path() / ("kalmio-csv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<ReadingRow> rows = {{1, "12.3", 12.3, um, "", ""}};
    ASSERT_TRUE(WriteCsvFile(dir / "out.csv", rows).ok);
    // CsvText without a separator gives exactly what the file writer wrote, so the file holds the
    // default-separator form.
    EXPECT_EQ(kalmio::test::ReadAll(dir / "out.csv"), CsvText(rows));
    // The parent directory does not exist, so the write fails, and the error text must name the
    // file.
    const FileResult bad = WriteCsvFile(dir / "missing" / "out.csv", rows);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("out.csv"), std::string::npos);
    fs::remove_all(dir);
}

class Report : public ::testing::Test {
protected:
    kalmio::test::FakeHost host;
    NullChartFeed charts;
    kalmio::test::VirtualClock clock;
    Workspace ws{host, clock, charts, "/nonexistent-kalmio"};

    // Clears the previous statistics, puts the tolerances into header fields 6 and 7 and the batch
    // "B-7" into field 2, then hands over the printout and evaluates it. The header is filled
    // before Auswerten so that the evaluation sees the tolerances.
    void Evaluate(const std::string& printout, const std::string& low = "", const std::string& high = "")
    {
        ws.Reset_Statistic();
        ws.SetHeaderField(6, low);
        ws.SetHeaderField(7, high);
        ws.SetHeaderField(2, "B-7");
        ws.SetTransferText(printout);
        ws.Auswerten();
    }
};

TEST_F(Report, GathersHeaderStatisticsRowsAndMarks)
{
    // Readings 10, 20, a dash and 30 with tolerances 5 and 25. The dash becomes reading 3 with
    // value 0.0 and mark "<". That puts one reading below 5 and one (30) above 25, and the mean is
    // (10+20+0+30)/4 = 15.00. The "ym" unit of the printout reaches the model as the unit held in
    // um.
    Evaluate(" 1: 10 ym\r\n 2: 20 ym FE\r\n 3: - ym NFE\r\n 4: 30 ym\r\n", "5", "25");
    const ReportModel m = BuildReport(ws.Set(), "set.mes", "2026-12-13");
    ASSERT_EQ(m.Rows.size(), 4u);
    EXPECT_EQ(m.Rows[2], (ReadingRow{3, "0.0", 0.0, um, "NFE", "<"}));
    EXPECT_EQ(m.Below, 1);
    EXPECT_EQ(m.Above, 1);
    EXPECT_EQ(m.Unit, um);
    ASSERT_EQ(m.Header.size(), 8u);
    EXPECT_EQ(m.Header[2].Value, "B-7");
    EXPECT_EQ(m.Header[6].Value, "5");
    std::vector<std::string> labels, values;
    for (const auto& f : m.Statistics) labels.push_back(f.Label), values.push_back(f.Value);
    EXPECT_EQ(labels, (std::vector<std::string>{"Number of readings", "Minimum", "Maximum", "Mean",
                                                "Standard deviation", "Lower tolerance", "Upper tolerance"}));
    EXPECT_EQ(values[0], "4");
    EXPECT_EQ(values[3], "15.00 " + um);
    EXPECT_EQ(values[6], "25 " + um);
}

TEST_F(Report, ChartsAreThoseTheChartStepsDraw)
{
    // Only the lower tolerance 5 is given, so a single tolerance series and a single tolerance bar
    // are expected.
    Evaluate(" 1: 10 ym\r\n 2: 20 ym\r\n 3: - ym\r\n 4: 30 ym\r\n 5: 40 ym\r\n", "5", "");
    const ReportModel m = BuildReport(ws.Set(), "set.mes", "today");
    // Line: the measured series with every reading, then the tolerance line.
    ASSERT_EQ(m.Line.Series.size(), 2u);
    EXPECT_EQ(m.Line.Series[0].Name, "Coating thickness");
    EXPECT_EQ(m.Line.Series[0].Points.size(), 5u);
    EXPECT_EQ(m.Line.Series[1].Name, "Tolerance < :");
    // The tolerance line runs at height 5 from reading number 1 to the last reading number, 5.
    EXPECT_EQ(m.Line.Series[1].Points, (std::vector<std::pair<double, double>>{{1, 5}, {5, 5}}));
    EXPECT_EQ(m.Line.Title, "Batch No.:B-7");
    EXPECT_EQ(m.Line.YMin, 0);  // the zero reading
    // 41 is one above the largest reading, 40.
    EXPECT_EQ(m.Line.YMax, 41);
    EXPECT_TRUE(m.Line.Drawn);
    // Bar: tolerance bar and all five readings, the zero one at its own number.
    ASSERT_EQ(m.Bar.Series.size(), 2u);
    EXPECT_EQ(m.Bar.Series[0].Values, std::vector<double>{5});
    EXPECT_EQ(m.Bar.Series[1].Values, (std::vector<double>{10, 20, 0, 30, 40}));
    EXPECT_EQ(m.Bar.Labels, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(m.Bar.Drawn);
}

TEST_F(Report, ASetTooSmallLeavesTheChartsUndrawn)
{
    // A single reading still gives a row, but no statistics, and neither chart is drawn.
    Evaluate(" 1: 10 ym\r\n");
    const ReportModel m = BuildReport(ws.Set(), "one.mes", "today");
    EXPECT_EQ(m.Rows.size(), 1u);
    EXPECT_TRUE(m.Statistics.empty());
    EXPECT_FALSE(m.Line.Drawn);
    EXPECT_FALSE(m.Bar.Drawn);
}
