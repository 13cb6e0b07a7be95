// kalmio-cli evaluate on stored printouts and .mes files, compared byte for byte with the
// expected evaluation text, messages and exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

struct CliRun {
    int status;
    std::string out, err;
};

CliRun RunCli(const std::string& args)
{
    static int counter = 0;
    fs::path errFile = fs::temp_directory_path() / ("kalmio-cli-err-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(counter++));
    std::string cmd = std::string("KALMIO_HOME=/nonexistent-kalmio ") + KALMIO_CLI + " " + args + " 2>" +
                      errFile.string();
    CliRun r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, got);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = ReadAll(errFile);
    fs::remove(errFile);
    return r;
}

const fs::path kData = fs::path(KALMIO_TEST_DATA) / "evaluate";

}  // namespace

TEST(CliEvaluate, StoredCasesGiveTheExpectedTextByteForByte)
{
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(kData)) {
        if (entry.path().extension() != ".in") continue;
        fs::path base = entry.path();
        base.replace_extension();
        const std::string name = base.filename().string();
        const std::string args = Trimmed(ReadAll(base.string() + ".args"));
        CliRun r = RunCli("evaluate " + args + " '" + entry.path().string() + "'");
        EXPECT_EQ(r.out, ReadAll(base.string() + ".out")) << name;
        EXPECT_EQ(r.err, ReadAll(base.string() + ".err")) << name;
        EXPECT_EQ(std::to_string(r.status), Trimmed(ReadAll(base.string() + ".rc"))) << name;
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

TEST(CliEvaluate, SaveWritesWhatOpenReadsBack)
{
    fs::path dir = fs::temp_directory_path() / ("kalmio-cli-save-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    CliRun first = RunCli("evaluate --printout --save '" + (dir / "a.mes").string() + "' '" +
                       (kData / "kora2.in").string() + "'");
    ASSERT_EQ(first.status, 0) << first.err;
    CliRun again = RunCli("evaluate '" + (dir / "a.mes").string() + "'");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, first.out);  // the header block, readings and statistics come back
    EXPECT_EQ(ReadAll(dir / "a.mes").substr(0, 12), "Customer :\r\n");
    fs::remove_all(dir);
}

TEST(CliEvaluate, FailuresAndUsage)
{
    struct Case {
        std::string args;
        int status;
        std::string errContains;
    } cases[] = {
        {"evaluate /nonexistent/x.mes", 1, "/nonexistent/x.mes could not be opened: No such file or directory"},
        {"evaluate --printout /nonexistent/p.txt", 1, "/nonexistent/p.txt"},
        {"evaluate /", 1, "could not be read: Is a directory"},
        {"evaluate --printout /", 1, "could not be read: Is a directory"},
        {"evaluate --printout --save /nonexistent/dir/o.mes '" + (kData / "kora2.in").string() + "'", 1,
         "/nonexistent/dir/o.mes could not be saved"},
        {"evaluate", 2, "needs a FILE"},
        {"evaluate --low", 2, "--low needs a value"},
        {"evaluate --bogus x.mes", 2, "unknown option --bogus"},
        {"frobnicate", 2, "unknown command"},
        {"", 2, "a command is needed"},
    };
    for (const Case& c : cases) {
        CliRun r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << c.args << "\n" << r.err;
    }
    CliRun help = RunCli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("kalmio-cli evaluate"), std::string::npos);
}
