// kalmio-cli evaluate --accept: the evaluation text unchanged, a blank line, the verdict
// lines, and the exit status of the verdict.
#include <gtest/gtest.h>

#include "FileText.h"
#include "Process.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

struct CliRun {
    int status;
    std::string out, err;
};

// Runs kalmio-cli with `args` (shell words).
CliRun RunCli(const std::string& args)
{
    kalmio::test::Command command = kalmio::test::Command::Shell(std::string("exec ") + KALMIO_CLI + " " + args);
    command.env["KALMIO_HOME"] = "/nonexistent-kalmio";
    const kalmio::test::ProcessResult r = kalmio::test::Run(command);
    return {r.status, r.out, r.err};
}

// A .mes file of the readings (Windows-1252, CR LF), in µm unless told.
fs::path MesFile(const std::string& name, const std::vector<std::string>& values, const std::string& unit = "\xB5m")
{
    const fs::path dir = fs::temp_directory_path() / ("kalmio-accept-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += std::to_string(i + 1) + ": " + values[i] + " " + unit + "\r\n";
    WriteAll(dir / name, text);
    return dir / name;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

TEST(CliAccept, VerdictFollowsTheUnchangedEvaluationText)
{
    // ISO 19840, NDFT 100: 2 of 10 readings from 80 up to below 100 (exactly 20 %) pass;
    // a third one fails.
    const fs::path pass = MesFile("pass.mes", {"80", "99.9", "110", "110", "110", "110", "110", "110", "110", "110"});
    const fs::path fail = MesFile("fail.mes", {"80", "90", "99.9", "110", "110", "110", "110", "110", "110", "110"});

    const CliRun plain = RunCli("evaluate " + Quoted(pass));
    ASSERT_EQ(plain.status, 0);
    const CliRun ok = RunCli("evaluate --accept iso19840:100 " + Quoted(pass));
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, plain.out + "\nAcceptance: ISO 19840 (NDFT 100 \u00b5m) \u2014 PASS\n");
    EXPECT_EQ(ok.err, "");

    const CliRun bad = RunCli("evaluate --accept=iso19840:100 " + Quoted(fail));
    EXPECT_EQ(bad.status, 7);
    EXPECT_NE(bad.out.find("\nAcceptance: ISO 19840 (NDFT 100 \u00b5m) \u2014 FAIL\n"
                           "  3 of 10 readings (30 %) lie from 80 % of the NDFT up to below it, more than 20 %: "
                           "readings 1, 2, 3\n"),
              std::string::npos)
        << bad.out;
}

TEST(CliAccept, EachRuleAndTheExitStatus)
{
    const fs::path spots = MesFile("spots.mes", {"79.7", "80", "80.3", "130", "130", "130", "130", "130", "130",
                                                 "130", "130", "130", "130", "130", "130", "1"});
    const fs::path imo = MesFile("imo.mes", {"225", "250", "250", "250", "250", "250", "250", "250", "250", "250"});
    const fs::path field = MesFile("field.mes", {"12.5", "13.5"}, "mT");
    struct Case {
        std::string args;
        int status;
        std::string outHas, errHas;
    } cases[] = {
        {"--accept sspc-pa2:100:150 " + Quoted(spots), 0,
         "PASS\n  Note: reading 16 does not fill a spot of 3 readings and is left out\n", ""},
        {"--accept sspc-pa2:100:150:level=1 " + Quoted(spots), 7,
         "  spot 1 (readings 1\u20133): mean 80 \u00b5m is below the minimum (100 \u00b5m) by 20 \u00b5m\n", ""},
        {"--accept imo9010:250 " + Quoted(imo), 0, "Acceptance: IMO PSPC 90/10 (NDFT 250 \u00b5m) \u2014 PASS\n", ""},
        {"--accept imo9010:251 " + Quoted(imo), 7, "\u2014 FAIL\n", ""},
        {"--low 9 --high 15 --accept cp " + Quoted(MesFile("cp.mes", {"10", "12", "14"})), 0,
         "Acceptance: Process capability (lower 9 \u00b5m, upper 15 \u00b5m) \u2014 Cp 0.5, Cpk 0.5\n", ""},
        {"--accept cp " + Quoted(MesFile("cp0.mes", {"12", "12"})), 0, "\u2014 Cp \u2014, Cpk \u2014\n", ""},
        {"--accept iso19840:10:rough=fine " + Quoted(field), 2, "NOT APPLICABLE",
         "needs readings in \u00b5m, mils or mm; these are in mT"},
        {"--accept iso19840:100 " + Quoted(MesFile("one.mes", {"120"})), 3, "", "no acceptance verdict"},
    };
    for (const Case& c : cases) {
        const CliRun r = RunCli("evaluate " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(CliAccept, BadRuleIsAUsageErrorBeforeAnythingIsRead)
{
    for (const auto& [rule, message] : {std::pair<std::string, std::string>{"iso19840", "iso19840 needs the NDFT"},
                                        {"sspc-pa2:100:150:level=7", "level= takes a whole number from 1 to 5"},
                                        {"sspc-pa2:100:150:spot=2",
                                         "spot= takes at least 3, not \"2\": a spot is the mean of at least 3 gauge readings"},
                                        {"bogus", "unknown rule \"bogus\""},
                                        {"iso19840:12:area=30000000000", "area= must be at most"}}) {
        const CliRun r = RunCli("evaluate --accept " + rule + " /nonexistent/x.mes");
        EXPECT_EQ(r.status, 2) << rule;
        EXPECT_EQ(r.out, "") << rule;
        EXPECT_NE(r.err.find("kalmio-cli: --accept " + rule + ": " + message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: kalmio-cli evaluate"), std::string::npos) << r.err;
    }
}
