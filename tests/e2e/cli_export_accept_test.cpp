// kalmio-cli export --accept: the verdict and its reasons in the PDF report after the
// statistics, the exit status of the verdict, and bad rules refused before anything is written.
#include <gtest/gtest.h>

#include "Process.h"

#include "FileText.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

namespace {

int Shell(const std::string& cmd)
{
    return kalmio::test::RunShell(cmd);
}

class ExportAccept : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kalmio-export-accept-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void Set(const std::string& name, const std::vector<std::string>& values)
    {
        std::string text;
        for (std::size_t i = 0; i < values.size(); ++i) text += std::to_string(i + 1) + ": " + values[i] + " \xB5m\r\n";
        WriteAll(dir / name, text + "\r\n");
    }
    int Cli(const std::string& args, std::string* err = nullptr)
    {
        const int status = Shell("cd '" + dir.string() + "' && KALMIO_HOME=/nonexistent-kalmio " + KALMIO_CLI +
                                 " export " + args + " >out.txt 2>err.txt");
        EXPECT_EQ(ReadAll(dir / "out.txt"), "") << "export prints nothing on stdout";
        if (err) *err = ReadAll(dir / "err.txt");
        return status;
    }
    std::string PdfText(const std::string& pdf)
    {
        EXPECT_EQ(Shell("cd '" + dir.string() + "' && pdftotext -layout " + pdf + " text.txt"), 0);
        return ReadAll(dir / "text.txt");
    }
};

// ISO 19840, NDFT 100: 2 of 10 readings from 80 up to below 100 pass, 3 fail.
const std::vector<std::string> kPassing = {"80", "99.9", "110", "110", "110", "110", "110", "110", "110", "110"};
const std::vector<std::string> kFailing = {"80", "90", "99.9", "110", "110", "110", "110", "110", "110", "110"};

}  // namespace

TEST_F(ExportAccept, BadRuleIsAUsageErrorAndNothingIsWritten)
{
    Set("set.mes", kFailing);
    std::string err;
    EXPECT_EQ(Cli("--accept iso19840:abc --pdf r.pdf --csv r.csv set.mes", &err), 2);
    EXPECT_NE(err.find("--accept iso19840:abc"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "r.pdf"));
    EXPECT_FALSE(fs::exists(dir / "r.csv"));
}

TEST_F(ExportAccept, CsvAloneGivesTheVerdictsExitStatus)
{
    Set("pass.mes", kPassing);
    Set("fail.mes", kFailing);
    EXPECT_EQ(Cli("--accept iso19840:100 --csv p.csv pass.mes"), 0);
    EXPECT_EQ(Cli("--accept iso19840:100 --csv f.csv fail.mes"), 7);
    // A FAIL still writes what was asked.
    EXPECT_TRUE(fs::exists(dir / "f.csv"));
}

#ifdef KALMIO_HAVE_SERIAL  // a build with Qt: the PDF report is built in
TEST_F(ExportAccept, PdfHoldsTheVerdictAfterTheStatistics)
{
    if (Shell("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils are not installed";
    Set("pass.mes", kPassing);
    Set("fail.mes", kFailing);

    ASSERT_EQ(Cli("--pdf plain.pdf fail.mes"), 0);
    EXPECT_EQ(PdfText("plain.pdf").find("Acceptance"), std::string::npos);

    ASSERT_EQ(Cli("--accept iso19840:100 --pdf pass.pdf pass.mes"), 0);
    EXPECT_NE(PdfText("pass.pdf").find("Acceptance: ISO 19840 (NDFT 100 \xC2\xB5m) \xE2\x80\x94 PASS"), std::string::npos);

    ASSERT_EQ(Cli("--accept iso19840:100:area=40 --pdf fail.pdf fail.mes"), 7);
    const std::string text = PdfText("fail.pdf");
    const std::size_t verdict = text.find("Acceptance: ISO 19840 (NDFT 100 \xC2\xB5m, area 40 m\xC2\xB2) \xE2\x80\x94 FAIL");
    ASSERT_NE(verdict, std::string::npos) << text;
    EXPECT_LT(text.find("Standard deviation"), verdict);
    EXPECT_LT(verdict, text.find("Line chart"));
    EXPECT_NE(text.find("3 of 10 readings (30 %)"), std::string::npos);
    EXPECT_NE(text.find("Warning: the sampling plan asks for at least 30 readings on 40 m\xC2\xB2"), std::string::npos);
}

TEST_F(ExportAccept, LongReasonListsContinueOnAPageOfTheirOwn)
{
    if (Shell("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils are not installed";
    // SSPC-PA 2: every spot mean below the minimum's 80 % is a reason of its own (30 spots).
    std::vector<std::string> low(90, "50");
    Set("low.mes", low);
    ASSERT_EQ(Cli("--accept sspc-pa2:100:200 --pdf low.pdf low.mes"), 7);
    const std::string text = PdfText("low.pdf");
    const std::size_t more = text.find("the whole list is on page 2");
    ASSERT_NE(more, std::string::npos) << text;
    const std::size_t page2 = text.find('\f');
    ASSERT_LT(more, page2);
    // Page 2 lists the verdict and every reason; the readings follow on page 3.
    const std::string second = text.substr(page2, text.find('\f', page2 + 1) - page2);
    EXPECT_NE(second.find("FAIL"), std::string::npos);
    EXPECT_NE(text.find("Page 3 of 3"), std::string::npos);
}

TEST_F(ExportAccept, ALongReasonIsWrappedInsideTheBoxWithEveryReadingNamed)
{
    if (Shell("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils are not installed";
    // ISO 19840, NDFT 110: every third of 150 readings lies from 80 % up to below NDFT, and
    // the one reason names all 50 of them.
    std::vector<std::string> values;
    std::string named;
    for (int i = 1; i <= 150; ++i) {
        const bool band = i % 3 == 1;
        values.push_back(band ? "100" : "120");
        if (band) named += (named.empty() ? "" : ", ") + std::to_string(i);
    }
    Set("big.mes", values);
    ASSERT_EQ(Cli("--accept iso19840:110:area=500 --pdf big.pdf big.mes"), 7);
    const std::string text = PdfText("big.pdf");
    const std::size_t from = text.find("Acceptance: ISO 19840"), to = text.find("Line chart");
    ASSERT_LT(from, to) << text;
    // The box on page 1, its rows joined again.
    std::string box;
    for (char c : text.substr(from, to - from))
        if (!std::isspace(static_cast<unsigned char>(c)) || (!box.empty() && box.back() != ' ')) box += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    EXPECT_NE(box.find(named), std::string::npos) << box;
    // The verdict is said once, in the box's heading.
    EXPECT_EQ(text.find("Acceptance"), from);
    EXPECT_EQ(text.find("Acceptance", from + 1), std::string::npos);
    EXPECT_NE(text.find("Page 1 of"), std::string::npos);
}
#endif
