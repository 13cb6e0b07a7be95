// kalmio-cli export --xlsx: the workbook of every stored evaluation case read back with
// openpyxl holds exactly the readings `evaluate` reports; the statistics sheet with the
// header and the acceptance verdict; LibreOffice Calc reads every value as a number; a
// failed export leaves no file and replaces none.
#include <gtest/gtest.h>

#ifdef KALMIO_HAVE_XLSX

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FileText.h"
#include "Process.h"
#include "core/report/ReadingRows.h"

namespace fs = std::filesystem;
using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

namespace {

// The same stored evaluation cases that the evaluate tests compare byte for byte.
const fs::path kData = fs::path(KALMIO_TEST_DATA) / "evaluate";
// The path climbs out of the test data folder with "..". The script prints a header line per sheet
// ("worksheet NAME ..." or "chartsheet NAME ..."), then one line per row: the row number and
// tab-separated cells, with text cells marked "s:" and numbers "n:".
const fs::path kDump = fs::path(KALMIO_TEST_DATA) / ".." / "support" / "xlsx_dump.py";
// The system's interpreter, where Debian's python3-openpyxl is.
const char* const kPython = "/usr/bin/python3";

// Unlike the evaluate tests, no memory figure is kept.
struct CliRun {
    int status;
    std::string out, err;
};

// Changes into `cwd` first, so relative output names such as "a.xlsx" land in the test's own
// folder. `exec` makes the status that of kalmio-cli itself.
CliRun Cli(const std::string& args, const fs::path& cwd)
{
    kalmio::test::Command c = kalmio::test::Command::Shell("cd '" + cwd.string() + "' && exec " + KALMIO_CLI + " " + args);
    c.env["KALMIO_HOME"] = "/nonexistent-kalmio";
    const kalmio::test::ProcessResult r = kalmio::test::Run(c);
    return {r.status, r.out, r.err};
}

bool HaveOpenpyxl()
{
    // The import succeeds only if openpyxl is installed for this interpreter. Tests that read a
    // workbook back skip otherwise.
    return kalmio::test::RunShell(std::string(kPython) + " -c 'import openpyxl' >/dev/null 2>&1") == 0;
}

// The workbook as xlsx_dump.py prints it, line by line.
std::vector<std::string> Dump(const fs::path& book)
{
    // The interpreter, script and workbook are passed as separate arguments rather than through
    // Command::Shell.
    kalmio::test::Command c({kPython, kDump.string(), book.string()});
    const kalmio::test::ProcessResult r = kalmio::test::Run(c);
    // This is EXPECT, not ASSERT, so a failed dump still returns the lines it printed, and the
    // comparisons that follow report what differs.
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of one sheet, its title line first.
std::vector<std::string> Sheet(const std::vector<std::string>& dump, const std::string& title)
{
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : dump) {
        if (line.starts_with("worksheet ") || line.starts_with("chartsheet ")) in = line.find(" " + title + " ") != std::string::npos;
        if (in) out.push_back(line);
    }
    return out;
}

// Strips only trailing newlines and spaces. It is used on the .args text of each stored case.
std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// An empty field stays empty, so that trailing empty cells can be trimmed from the row. Any other
// field gets the dump's text-cell mark.
std::string Cell(const std::string& text) { return text.empty() ? "" : "s:" + text; }

// The Readings rows a workbook must hold for these readings, as the dump prints them.
std::vector<std::string> ExpectedReadings(const std::vector<kalmio::ReadingRow>& rows)
{
    std::vector<std::string> out = {"1\ts:Number\ts:Value\ts:Unit\ts:Substrate\ts:Tolerance"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const kalmio::ReadingRow& r = rows[i];
        std::string line = std::to_string(i + 2) + "\tn:" + std::to_string(r.Number) + "\tn:" + r.ValueText + "\t" +
                           Cell(r.Unit) + "\t" + Cell(r.Substrate) + "\t" + Cell(r.Mark);
        while (line.back() == '\t') line.pop_back();
        out.push_back(line);
    }
    return out;
}

class ExportXlsx : public ::testing::Test {
protected:
    // The pid and the test name keep tests and concurrent runs from sharing one folder.
    fs::path dir = fs::temp_directory_path() / ("kalmio-xlsx-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override
    {
        // Removes anything an earlier run with the same pid and test name left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(ExportXlsx, EveryStoredCaseReadsBackAsTheReadingsTheEvaluationReports)
{
    if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(kData)) {
        if (entry.path().extension() != ".in") continue;
        fs::path base = entry.path();
        base.replace_extension();
        const std::string name = base.filename().string();
        SCOPED_TRACE(name);
        const std::string args = Trimmed(ReadAll(base.string() + ".args"));
        const std::string in = "'" + entry.path().string() + "'";
        // The evaluate output is the reference: lines that SplitReadingLine rejects return an
        // empty optional and are skipped.
        const CliRun evaluated = Cli("evaluate " + args + " " + in, dir);
        std::vector<kalmio::ReadingRow> rows;
        std::istringstream lines(evaluated.out);
        for (std::string line; std::getline(lines, line);)
            if (auto row = kalmio::SplitReadingLine(line)) rows.push_back(*row);

        const fs::path book = dir / (name + ".xlsx");
        // The export gets the same arguments as the evaluation, so both read the input the same
        // way.
        const CliRun exported = Cli("export " + args + " --xlsx '" + book.string() + "' " + in, dir);
        ++cases;
        // When the evaluation refuses the input, the export must fail with the same status and
        // leave no workbook.
        if (evaluated.status != 0) {
            // A set the evaluation refuses is not exported.
            EXPECT_EQ(exported.status, evaluated.status) << exported.err;
            EXPECT_FALSE(fs::exists(book));
            continue;
        }
        ASSERT_EQ(exported.status, 0) << exported.err;
        ASSERT_GE(rows.size(), 2u);
        const std::vector<std::string> dump = Dump(book);
        ASSERT_FALSE(dump.empty());
        // The first sheet is Readings. The filter spans the heading plus every reading; for
        // example, 10 readings give A1:E11.
        EXPECT_EQ(dump.front(), "worksheet Readings freeze=A2 filter=A1:E" + std::to_string(rows.size() + 1));
        const std::vector<std::string> readings = Sheet(dump, "Readings");
        // The sheet's title line is skipped before comparing the rows.
        EXPECT_EQ(std::vector<std::string>(readings.begin() + 1, readings.end()), ExpectedReadings(rows));
        // The statistics sheet has the count and the line chart draws every reading.
        const std::vector<std::string> stats = Sheet(dump, "Statistics");
        EXPECT_NE(std::find_if(stats.begin(), stats.end(), [&](const std::string& l) {
                      return l.ends_with("\ts:Number of readings\tn:" + std::to_string(rows.size()));
                  }), stats.end());
        // The last sheet is the chart. Its series runs down column B, the values, from row 2 to
        // the last reading.
        EXPECT_EQ(dump.back(), "chartsheet Line chart charts=1 series=Readings!$B$2:$B$" + std::to_string(rows.size() + 1))
            << dump.back();
    }
    // Counts refused cases too. The data folder must hold at least eight .in files.
    EXPECT_GE(cases, 8);
    // Nothing but the workbooks is left in the folder: no temporary file of a write.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().extension(), ".xlsx") << e.path();
}

TEST_F(ExportXlsx, StatisticsSheetHoldsTheHeaderTheStatisticsAndTheVerdict)
{
    if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string in = "'" + (kData / "mes_header.in").string() + "'";
    // The verdict below must end in FAIL, and 7 is the status this run is expected to return with
    // it.
    ASSERT_EQ(Cli("export --accept iso19840:12 --xlsx a.xlsx " + in, dir).status, 7);
    const std::vector<std::string> stats = Sheet(Dump(dir / "a.xlsx"), "Statistics");
    const std::string um = "\xC2\xB5m";
    // Rows 11 and 19 never appear, so blank rows are absent from the dump. Row 2 is left out here
    // and checked apart.
    const std::vector<std::string> expected = {
        "worksheet Statistics freeze=None filter=None",
        "1\ts:Source\ts:mes_header.in",
        "3\ts:Customer\ts:ACME GmbH",
        "4\ts:Title\ts:Hull 4",
        "5\ts:Batch No.\ts:B-17",
        "6\ts:Inspector\ts:J. Doe",
        "7\ts:Date\ts:01.02.2026",
        "8\ts:Company\ts:Shipyard",
        "9\ts:Lower tolerance\tn:10",
        "10\ts:Upper tolerance\tn:14",
        "12\ts:Number of readings\tn:4",
        "13\ts:Minimum\tn:9.00\ts:" + um,
        "14\ts:Maximum\tn:15.50\ts:" + um,
        "15\ts:Mean\tn:12.45\ts:" + um,
        "16\ts:Standard deviation\tn:2.68\ts:" + um,
        "17\ts:Lower tolerance\tn:10\ts:" + um,
        "18\ts:Upper tolerance\tn:14\ts:" + um,
    };
    // There must be at least one line beyond the expected rows once row 2 is removed, so the
    // verdict line exists.
    ASSERT_GT(stats.size(), expected.size() + 1);
    // Row 2 is the moment of the export.
    EXPECT_TRUE(stats[2].starts_with("2\ts:Exported\ts:20")) << stats[2];
    std::vector<std::string> fixed = stats;
    // Index 2 is row 2, because index 0 holds the sheet's title line and index 1 holds row 1.
    fixed.erase(fixed.begin() + 2);
    EXPECT_EQ(std::vector<std::string>(fixed.begin(), fixed.begin() + static_cast<long>(expected.size())), expected);
    // After a blank row: the verdict line, then its reasons.
    const std::string& verdict = fixed[expected.size()];
    EXPECT_TRUE(verdict.starts_with("20\ts:Acceptance\ts:ISO 19840 (")) << verdict;
    EXPECT_TRUE(verdict.ends_with("FAIL")) << verdict;
    // At least one reason line must follow the verdict.
    EXPECT_GT(fixed.size(), expected.size() + 1);

    // Without --accept there is no acceptance row.
    ASSERT_EQ(Cli("export --xlsx b.xlsx " + in, dir).status, 0);
    for (const std::string& line : Sheet(Dump(dir / "b.xlsx"), "Statistics"))
        EXPECT_EQ(line.find("Acceptance"), std::string::npos) << line;
}

TEST_F(ExportXlsx, FailuresLeaveNoFileAndReplaceNone)
{
    const std::string in = (kData / "mes_header.in").string();
    fs::copy_file(in, dir / "set.mes");
    WriteAll(dir / "keep.xlsx", "good");
    WriteAll(dir / "one.mes", "1: 12.3 \xB5m\r\n");
    // A folder carrying a workbook name makes the save fail with "Is a directory".
    fs::create_directories(dir / "folder.xlsx");
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"set.mes", 2, "export needs --pdf OUT.pdf or --csv OUT.csv or --xlsx OUT.xlsx"},
        {"--xlsx '' set.mes", 2, "an output file name is empty"},
        {"--xlsx set.mes set.mes", 2, "is the file being exported"},
        {"--xlsx ./set.mes set.mes", 2, "is the file being exported"},
        {"--xlsx keep.xlsx one.mes", 3, "The read-in data is faulty !"},
        {"--xlsx folder.xlsx set.mes", 1, "folder.xlsx could not be saved: Is a directory."},
        {"--xlsx no/such/folder/x.xlsx set.mes", 1, "x.xlsx could not be saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli("export " + c.args, dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The input and the earlier workbook must be unchanged after every failure above.
    EXPECT_EQ(ReadAll(dir / "set.mes"), ReadAll(in));
    EXPECT_EQ(ReadAll(dir / "keep.xlsx"), "good");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // The listing proves that no x.xlsx and no temporary files were left behind.
    EXPECT_EQ(names, (std::vector<std::string>{"folder.xlsx", "keep.xlsx", "one.mes", "set.mes"}));

    // A good export replaces the old file.
    ASSERT_EQ(Cli("export --xlsx keep.xlsx set.mes", dir).status, 0);
    // An xlsx file is a ZIP container, and ZIP data starts with "PK". This shows the old text was
    // replaced by a workbook.
    EXPECT_EQ(ReadAll(dir / "keep.xlsx").substr(0, 2), "PK");
}

TEST_F(ExportXlsx, CalcReadsEveryValueAsANumber)
{
    if (kalmio::test::RunShell("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is not installed";
    if (kalmio::test::RunShell("test -e \"$(dirname \"$(readlink -f \"$(command -v soffice)\")\")/libsclo.so\"") != 0)
        GTEST_SKIP() << "LibreOffice Calc is not installed";
    const std::string in = "'" + (kData / "kora4_um.in").string() + "'";
    const CliRun evaluated = Cli("evaluate --printout " + in, dir);
    std::vector<kalmio::ReadingRow> rows;
    std::istringstream lines(evaluated.out);
    for (std::string line; std::getline(lines, line);)
        if (auto row = kalmio::SplitReadingLine(line)) rows.push_back(*row);
    ASSERT_GE(rows.size(), 2u);
    ASSERT_EQ(Cli("export --printout --low 1 --high 1000 --xlsx book.xlsx " + in, dir).status, 0);
    // A profile of its own: a LibreOffice already running for the user is not disturbed.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "lo-profile").string();
    // Converts to a flat ODF spreadsheet (fods), which is one XML file, so cells can be searched
    // as text.
    ASSERT_EQ(kalmio::test::RunShell("cd '" + dir.string() + "' && timeout 180 soffice " + profile +
                                     " --headless --convert-to fods book.xlsx >/dev/null 2>&1"),
              0);
    const std::string fods = ReadAll(dir / "book.fods");
    // Each reading's value is a number cell showing the value as the data window does.
    for (const kalmio::ReadingRow& r : rows) {
        std::ostringstream value;
        // Default stream formatting drops trailing zeros, so a ValueText of "12.50" streams as
        // "12.5", the form Calc writes in office:value.
        value << r.Value;
        const std::string cell =
            "office:value-type=\"float\" office:value=\"" + value.str() + "\" calcext:value-type=\"float\">";
        const std::size_t at = fods.find(cell);
        ASSERT_NE(at, std::string::npos) << "reading " << r.Number << " " << r.ValueText;
        // The displayed text is the first <text:p> after the cell's attributes. The offset 8 skips
        // the eight characters of "<text:p>".
        const std::size_t p = fods.find("<text:p>", at), e = fods.find("</text:p>", p);
        ASSERT_NE(e, std::string::npos);
        EXPECT_EQ(fods.substr(p + 8, e - p - 8), r.ValueText) << "reading " << r.Number;
    }
    // No cell anywhere in the workbook holds a number as text.
    std::size_t texts = 0;
    for (std::size_t at = fods.find("office:value-type=\"string\""); at != std::string::npos;
         at = fods.find("office:value-type=\"string\"", at + 1)) {
        const std::size_t p = fods.find("<text:p>", at), e = fods.find("</text:p>", p);
        ASSERT_NE(e, std::string::npos);
        const std::string text = fods.substr(p + 8, e - p - 8);
        ++texts;
        // A text cell matching an optional minus, digits and an optional fraction (for example
        // "12.3") would be a number stored as text. A cell such as the unit passes.
        EXPECT_FALSE(std::regex_match(text, std::regex("-?[0-9]+(\\.[0-9]+)?"))) << text;
    }
    // There must be at least one text cell, so the scan above did not pass without checking
    // anything.
    EXPECT_GT(texts, 0u);
}

#endif
