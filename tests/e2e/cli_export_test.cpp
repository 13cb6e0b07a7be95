// kalmio-cli export: the CSV read back by a CSV parser and by LibreOffice Calc, the PDF
// report read back with pdftotext, and the exit statuses.
#include <gtest/gtest.h>

#include "Process.h"

#include "FileText.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <iterator>
#include <tuple>
#include <vector>

#include "CsvRead.h"

namespace fs = std::filesystem;
using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

namespace {

const std::string kMicroUtf8 = "\xC2\xB5m";

int Shell(const std::string& cmd)
{
    return kalmio::test::RunShell(cmd);
}

bool Have(const std::string& tool) { return Shell("command -v " + tool + " >/dev/null 2>&1") == 0; }

struct CliResult {
    int status;
    std::string err;
};

class Export : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("kalmio-export-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    CliResult Cli(const std::string& args)
    {
        const fs::path err = dir / "stderr.txt";
        const std::string cmd = "cd '" + dir.string() + "' && KALMIO_HOME=/nonexistent-kalmio " + KALMIO_CLI +
                                " export " + args + " >/dev/null 2>'" + err.string() + "'";
        return {Shell(cmd), ReadAll(err)};
    }
};

// A saved set: header block, then `n` readings in µm with substrates and a few dashes.
struct Fixture {
    std::string mes;
    // number -> value text, substrate, tolerance mark (with --low 11 --high 25)
    std::vector<std::tuple<std::string, std::string, std::string>> rows;
};

Fixture MakeSet(int n)
{
    Fixture f;
    f.mes = "Customer :Nordwerft AG\r\nTitel    :Deck coating\r\nBatch No.:L-0815\r\nInspector:K. Berg\r\n"
            "Date     :03.11.2026\r\nCompany  :Pruefdienst Ost\r\nTolerance < :11\r\nTolerance > :25\r\n"
            "\r\n\r\n\r\n\r\n\r\n";
    for (int k = 1; k <= n; ++k) {
        const bool dash = k % 41 == 7;
        const double v = dash ? 0.0 : 10.0 + (k % 37) * 0.5;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", v);
        const std::string substrate = k % 3 == 0 ? "FE" : k % 3 == 1 ? "NFE" : "";
        const std::string marker = substrate == "FE" ? "  FE" : substrate == "NFE" ? " NFE" : "";
        f.mes += std::to_string(k) + ": " + (dash ? std::string("-") : std::string(text)) + " \xB5m" + marker + "\r\n";
        f.rows.emplace_back(text, substrate, v < 11 ? "<" : v > 25 ? ">" : "");
    }
    f.mes += "\r\n";
    return f;
}

void ExpectCsvRows(const std::string& bytes, char sep, const Fixture& f)
{
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const auto table = kalmio::test::ParseCsv(bytes.substr(3), sep);
    ASSERT_EQ(table.size(), f.rows.size() + 1);
    EXPECT_EQ(table[0], (std::vector<std::string>{"Number", "Value", "Unit", "Substrate", "Tolerance"}));
    for (std::size_t i = 0; i < f.rows.size(); ++i) {
        auto [value, substrate, mark] = f.rows[i];
        // With ';' the values are written with the decimal comma.
        if (sep == ';') std::replace(value.begin(), value.end(), '.', ',');
        EXPECT_EQ(table[i + 1], (std::vector<std::string>{std::to_string(i + 1), value, kMicroUtf8, substrate, mark}))
            << "row " << i + 1;
    }
}

}  // namespace

TEST_F(Export, CsvReadBackEqualsTheReadingsWithEitherSeparator)
{
    const Fixture f = MakeSet(120);
    WriteAll(dir / "set.mes", f.mes);
    ASSERT_EQ(Cli("--csv comma.csv set.mes").status, 0);
    ExpectCsvRows(ReadAll(dir / "comma.csv"), ',', f);
    ASSERT_EQ(Cli("--csv-separator ';' --csv=semi.csv set.mes").status, 0);
    ExpectCsvRows(ReadAll(dir / "semi.csv"), ';', f);
    // A printout evaluates as `evaluate --printout` does: "ym" is µm, a dash a zero.
    WriteAll(dir / "p.txt", "HOLTAR-SENSOR\r\n 1:  125 ym FE\r\n 2:  98.46 ym NFE\r\n 3:  - ym\r\n");
    ASSERT_EQ(Cli("--printout --low 50 --csv p.csv p.txt").status, 0);
    const auto table = kalmio::test::ParseCsv(ReadAll(dir / "p.csv").substr(3), ',');
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1], (std::vector<std::string>{"1", "125", kMicroUtf8, "FE", ""}));
    EXPECT_EQ(table[2], (std::vector<std::string>{"2", "98.5", kMicroUtf8, "NFE", ""}));
    EXPECT_EQ(table[3], (std::vector<std::string>{"3", "0.0", kMicroUtf8, "", "<"}));
}

TEST_F(Export, ExitStatusesAndNothingWrittenOnFailure)
{
    WriteAll(dir / "set.mes", MakeSet(5).mes);
    WriteAll(dir / "one.mes", "1: 12.3 \xB5m\r\n");
    WriteAll(dir / "keep.csv", "old");
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"set.mes", 2, "export needs --pdf OUT.pdf or --csv OUT.csv"},
        {"--csv x.csv", 2, "export needs a FILE"},
        {"--csv x.csv a.mes b.mes", 2, "only one FILE"},
        {"--csv x.csv --csv-separator tab set.mes", 2, "--csv-separator takes ',' or ';'"},
        {"--csv keep.csv one.mes", 3, "The read-in data is faulty !"},
        {"--csv x.csv missing.mes", 1, "missing.mes"},
        {"--csv no/such/folder/x.csv set.mes", 1, "x.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadAll(dir / "keep.csv"), "old");
    EXPECT_FALSE(fs::exists(dir / "x.csv"));
    EXPECT_EQ(Cli("--help").status, 0);
}

// An output is compared with the input and with the other output as files, whatever
// their names: the same name, "./", "..", a symbolic or a hard link, one that does not
// exist yet. Such a command writes nothing and leaves the input as it was.
TEST_F(Export, OutputThatIsTheInputOrTheOtherOutputIsRefused)
{
    const std::string mes = MakeSet(5).mes;
    WriteAll(dir / "set.mes", mes);
    fs::create_directories(dir / "sub");
    fs::create_symlink("set.mes", dir / "link.mes");
    fs::create_hard_link(dir / "set.mes", dir / "hard.mes");
    fs::create_symlink("later.csv", dir / "later-link.pdf");
    struct Case {
        std::string args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"--csv set.mes set.mes", "--csv set.mes is the file being exported"},
        {"--csv ./set.mes set.mes", "--csv ./set.mes is the file being exported"},
        {"--pdf sub/../set.mes set.mes", "--pdf sub/../set.mes is the file being exported"},
        {"--csv link.mes set.mes", "--csv link.mes is the file being exported"},
        {"--csv set.mes link.mes", "--csv set.mes is the file being exported"},
        {"--csv hard.mes set.mes", "--csv hard.mes is the file being exported"},
        {"--csv " + (dir / "set.mes").string() + " set.mes", "--csv " + (dir / "set.mes").string() + " is the file being exported"},
        {"--pdf r.pdf --csv ./r.pdf set.mes", "--pdf r.pdf and --csv ./r.pdf are the same file"},
        {"--pdf later-link.pdf --csv later.csv set.mes", "--pdf later-link.pdf and --csv later.csv are the same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("kalmio-cli: " + c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadAll(dir / "set.mes"), mes);
    EXPECT_TRUE(fs::is_symlink(dir / "link.mes"));
    EXPECT_FALSE(fs::exists(dir / "r.pdf"));
    EXPECT_FALSE(fs::exists(dir / "later.csv"));
    // Another file of the same folder, and the same name in another folder, are written.
    ASSERT_EQ(Cli("--csv set.csv set.mes").status, 0);
    ASSERT_EQ(Cli("--csv sub/set.mes set.mes").status, 0);
    EXPECT_EQ(ReadAll(dir / "set.mes"), mes);
}

TEST_F(Export, CalcReadsTheCsvAsNumbersInTheirColumns)
{
    if (!Have("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // soffice opens CSV files only with Calc's filters (Debian: libreoffice-calc-nogui).
    if (Shell("test -e \"$(dirname \"$(readlink -f \"$(command -v soffice)\")\")/libsclo.so\"") != 0)
        GTEST_SKIP() << "LibreOffice Calc is not installed";
    const Fixture f = MakeSet(12);
    WriteAll(dir / "set.mes", f.mes);
    ASSERT_EQ(Cli("--csv comma.csv set.mes").status, 0);
    ASSERT_EQ(Cli("--csv semi.csv --csv-separator ';' set.mes").status, 0);
    // A profile of its own: a LibreOffice already running for the user is not disturbed.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "lo-profile").string();
    // The semicolon form is read as a spreadsheet set to German reads it (language 1031:
    // the decimal comma), the comma form as one set to English (1033).
    for (const auto& [name, options] : {std::pair{"comma", "44,34,76,1,,1033"}, std::pair{"semi", "59,34,76,1,,1031"}}) {
        SCOPED_TRACE(name);
        const int rc = Shell("cd '" + dir.string() + "' && timeout 180 soffice " + profile +
                             " --headless \"--infilter=Text - txt - csv (StarCalc):" + options + "\" --convert-to fods " + name +
                             ".csv >/dev/null 2>&1");
        ASSERT_EQ(rc, 0);
        const std::string fods = ReadAll(dir / (std::string(name) + ".fods"));
        // Each reading's value is a number cell, its unit a text cell of its own.
        for (std::size_t i = 0; i < f.rows.size(); ++i) {
            const std::string value = std::get<0>(f.rows[i]);
            const std::string cell = "office:value-type=\"float\" office:value=\"" +
                                     (value.ends_with(".0") ? value.substr(0, value.size() - 2) : value) + "\"";
            EXPECT_NE(fods.find(cell), std::string::npos) << "reading " << i + 1 << " " << value;
        }
        EXPECT_NE(fods.find("<text:p>" + kMicroUtf8 + "</text:p>"), std::string::npos);
        EXPECT_NE(fods.find("<text:p>NFE</text:p>"), std::string::npos);
        EXPECT_EQ(fods.find("12.0,"), std::string::npos);  // no row left unsplit
    }
}

#ifdef KALMIO_HAVE_SERIAL  // a build with Qt: the PDF report is built in
TEST_F(Export, PdfReportHoldsHeaderStatisticsEveryReadingAndPageNumbers)
{
    if (!Have("pdftotext") || !Have("pdfinfo")) GTEST_SKIP() << "poppler-utils are not installed";
    const Fixture f = MakeSet(250);
    WriteAll(dir / "set.mes", f.mes);
    const CliResult r = Cli("--pdf report.pdf --csv r.csv set.mes");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(Shell("cd '" + dir.string() + "' && pdftotext -layout report.pdf report.txt && pdfinfo report.pdf > info.txt"), 0);
    const std::string text = ReadAll(dir / "report.txt");
    std::smatch m;
    const std::string info = ReadAll(dir / "info.txt");
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")));
    const int pages = std::stoi(m[1]);
    EXPECT_GE(pages, 3);  // the first page, then the readings over more than one page
    EXPECT_NE(info.find("A4"), std::string::npos);
    for (int p = 1; p <= pages; ++p)
        EXPECT_NE(text.find("Page " + std::to_string(p) + " of " + std::to_string(pages)), std::string::npos) << p;
    for (const std::string s : {"Nordwerft AG", "Deck coating", "L-0815", "K. Berg", "03.11.2026", "Pruefdienst Ost",
                                "set.mes", "Number of readings", "250", "Minimum", "Maximum", "Mean",
                                "Standard deviation", "Line chart", "Bar chart", "Coating thickness", "Tolerance < :"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    EXPECT_TRUE(std::regex_search(text, std::regex("Report made\\s+\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d")));

    // Every reading: number, value, unit, then its substrate and mark where it has them.
    std::istringstream words(text.substr(text.find('\f')));  // the pages after the first
    std::vector<std::string> tok{std::istream_iterator<std::string>(words), {}};
    std::map<int, std::tuple<std::string, std::string, std::string>> found;
    for (std::size_t i = 0; i + 2 < tok.size(); ++i) {
        if (tok[i + 2] != kMicroUtf8 || !std::regex_match(tok[i], std::regex("\\d+"))) continue;
        std::string substrate, mark;
        std::size_t j = i + 3;
        if (j < tok.size() && (tok[j] == "FE" || tok[j] == "NFE")) substrate = tok[j++];
        if (j < tok.size() && (tok[j] == "<" || tok[j] == ">")) mark = tok[j];
        found.emplace(std::stoi(tok[i]), std::tuple{tok[i + 1], substrate, mark});
    }
    for (std::size_t i = 0; i < f.rows.size(); ++i) {
        const auto it = found.find(int(i + 1));
        ASSERT_NE(it, found.end()) << "reading " << i + 1;
        EXPECT_EQ(it->second, f.rows[i]) << "reading " << i + 1;
    }
}
#endif
