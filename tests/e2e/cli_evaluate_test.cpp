// kalmio-cli evaluate on stored printouts and .mes files, compared byte for byte with the
// expected evaluation text, messages and exit status.
#include <gtest/gtest.h>

#include "FileText.h"
#include "Process.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

// Strips only trailing newlines and spaces, so an .args or .rc file ending in "0\n" compares equal
// to the text "0". Leading blanks and inner newlines stay, and an empty string comes back empty.
std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// One finished run of kalmio-cli. `status` is compared with the numbers the tables below give: 0,
// 1, 2 and 3.
struct CliRun {
    int status;
    std::string out, err;
    long maxRssKb;  // the largest the program's memory grew
};

// Runs kalmio-cli with `args` (shell words). `redirect` follows the captured stdout and
// stderr, so "> /dev/full" replaces the first.
CliRun RunCli(const std::string& args, const std::string& redirect = "")
{
    // `exec` makes the shell replace itself with kalmio-cli, so the status and memory figures that
    // Run reports belong to kalmio-cli rather than to a wrapping shell. Any `<` in `args` is
    // carried out by that shell, because `args` is spliced into the command line.
    kalmio::test::Command command =
        kalmio::test::Command::Shell(std::string("exec ") + KALMIO_CLI + " " + args + " " + redirect);
    // Every run gets the same fixed KALMIO_HOME, which overrides whatever the caller's environment
    // holds.
    command.env["KALMIO_HOME"] = "/nonexistent-kalmio";
    const kalmio::test::ProcessResult r = kalmio::test::Run(command);
    return {r.status, r.out, r.err, r.maxRssKb};
}

// Counts occurrences, overlapping ones included, because the search resumes one byte past each
// match. For example, Count("aaa", "aa") is 2. An empty `what` matches at every position, so the
// result is text.size() + 1.
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Each stored case is a base name with sibling files: .in (the input), .args, .out, .err and .rc.
const fs::path kData = fs::path(KALMIO_TEST_DATA) / "evaluate";

}  // namespace

TEST(CliEvaluate, StoredCasesGiveTheExpectedTextByteForByte)
{
    int cases = 0;
    // The order of directory_iterator is unspecified, so every expectation is tagged with the case
    // name instead of relying on the order.
    for (const auto& entry : fs::directory_iterator(kData)) {
        if (entry.path().extension() != ".in") continue;
        fs::path base = entry.path();
        // With no argument, replace_extension drops ".in". For example, "kora2.in" gives the base
        // "kora2", and the siblings "kora2.args", "kora2.out" and so on.
        base.replace_extension();
        const std::string name = base.filename().string();
        // The .args text is spliced in unquoted, so it may hold several shell words. The input
        // path is single-quoted, so spaces in it survive.
        const std::string args = Trimmed(ReadAll(base.string() + ".args"));
        CliRun r = RunCli("evaluate " + args + " '" + entry.path().string() + "'");
        EXPECT_EQ(r.out, ReadAll(base.string() + ".out")) << name;
        EXPECT_EQ(r.err, ReadAll(base.string() + ".err")) << name;
        // The status is compared as text with the trimmed .rc contents, so an .rc file holding
        // "3\n" matches status 3.
        EXPECT_EQ(std::to_string(r.status), Trimmed(ReadAll(base.string() + ".rc"))) << name;
        ++cases;
    }
    // Fails the test if the data folder held no .in file at all, instead of passing without
    // checking anything.
    EXPECT_GT(cases, 0);
}

TEST(CliEvaluate, SaveWritesWhatOpenReadsBack)
{
    // The pid in the folder name keeps concurrent test runs from sharing one folder.
    fs::path dir = fs::temp_directory_path() / ("kalmio-cli-save-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    CliRun first = RunCli("evaluate --printout --save '" + (dir / "a.mes").string() + "' '" +
                       (kData / "kora2.in").string() + "'");
    ASSERT_EQ(first.status, 0) << first.err;
    // This run has no --printout, so the file written by --save is read back as a measurement
    // file. Its stdout must equal the printout run's stdout.
    CliRun again = RunCli("evaluate '" + (dir / "a.mes").string() + "'");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, first.out);  // the header block, readings and statistics come back
    // "Customer :" is 10 bytes, plus CR and LF makes 12, so the saved file must open with that
    // header line and CRLF line ends.
    EXPECT_EQ(ReadAll(dir / "a.mes").substr(0, 12), "Customer :\r\n");
    fs::remove_all(dir);
}

TEST(CliEvaluate, FailuresAndUsage)
{
    // `errContains` is matched as a substring, so each case checks only the telling part of
    // stderr. Status 1 goes with files that cannot be opened, read or saved, and 2 with usage
    // errors.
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
        {"evaluate --printout /dev/zero", 1, "/dev/zero is too large"},
        {"evaluate /dev/zero", 1, "/dev/zero could not be opened: it is not a regular file."},
        {"evaluate --printout - </dev/zero", 1, "is too large"},
        {"evaluate a.mes b.mes", 2, "only one FILE"},
        {"evaluate --save", 2, "--save needs a file name"},
        {"evaluate --mm=1 x.mes", 2, "unknown option --mm=1"},
        {"evaluate", 2, "needs a FILE"},
        {"evaluate --low", 2, "--low needs a value"},
        {"evaluate --bogus x.mes", 2, "unknown option --bogus"},
        {"frobnicate", 2, "unknown command"},
        {"", 2, "a command is needed"},
    };
    for (const Case& c : cases) {
        CliRun r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        // On failure, prints the arguments and the whole stderr.
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(CliEvaluate, HelpForTheProgramAndEveryCommand)
{
    struct Case {
        std::string args, outContains;
    } cases[] = {
        {"--help", "kalmio-cli evaluate"},
        {"help", "kalmio-cli evaluate"},
        {"evaluate --help",
         "Usage: kalmio-cli evaluate [--printout] [--mm] [--low X] [--high Y] [--save OUT.mes] [--accept RULE] FILE"},
        {"evaluate -h x.mes", "Exit status: 0 evaluated, 3"},
#ifdef KALMIO_HAVE_SERIAL
        {"--help", "kalmio-cli transfer INSTRUMENT"},
        {"transfer --help", "Usage: kalmio-cli transfer INSTRUMENT [--port N]"},
        {"transfer kora1 --help", "SIGTERM and SIGHUP"},
#endif
    };
    for (const Case& c : cases) {
        CliRun r = RunCli(c.args);
        // Help always goes to stdout with status 0, and stderr must stay empty.
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_NE(r.out.find(c.outContains), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.err, "") << c.args;
    }
}

// A faulty evaluation saves nothing and leaves an existing file as it was; the faulty
// data is reported once.
TEST(CliEvaluate, FaultyDataIsNeverSavedOverAFile)
{
    fs::path dir = fs::temp_directory_path() / ("kalmio-cli-faulty-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path good = dir / "good.mes";
    // First makes a good saved file, whose bytes later runs must leave untouched.
    ASSERT_EQ(RunCli("evaluate --printout --save '" + good.string() + "' '" + (kData / "kora2.in").string() + "'").status,
              0);
    const std::string before = ReadAll(good);
    // The temporary ofstream creates a zero-byte file and closes it at the end of the statement,
    // giving an empty input.
    std::ofstream(dir / "empty.txt").flush();
    for (const fs::path& input : {kData / "faulty.in", dir / "empty.txt"}) {
        CliRun r = RunCli("evaluate --printout --save '" + good.string() + "' '" + input.string() + "'");
        EXPECT_EQ(r.status, 3) << input;
        // The message must appear exactly once, not once per failing step.
        EXPECT_EQ(Count(r.err, "The read-in data is faulty !"), 1u) << r.err;
        EXPECT_NE(r.err.find("nothing was saved to " + good.string()), std::string::npos) << r.err;
        // The earlier good file must still be identical byte for byte.
        EXPECT_EQ(ReadAll(good), before) << input;
    }
    // A new name is not created either.
    CliRun r = RunCli("evaluate --printout --save '" + (dir / "new.mes").string() + "' '" +
                      (kData / "faulty.in").string() + "'");
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(fs::exists(dir / "new.mes"));
    fs::remove_all(dir);
}

// An endless input is refused at the file bound, quickly and in bounded memory; as a
// measurement file, a device is refused before anything is read.
TEST(CliEvaluate, EndlessInputIsRefusedWithinTheBound)
{
    const std::pair<std::string, std::string> cases[] = {
        {"--printout /dev/zero", "is too large: more than 64 MB cannot be read."},
        {"/dev/zero", "could not be opened: it is not a regular file."},
        {"--printout - </dev/zero", "is too large: more than 64 MB cannot be read."},
    };
    for (const auto& [args, message] : cases) {
        CliRun r = RunCli("evaluate " + args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << args;
        // 256 * 1024 KB is 256 MB, four times the 64 MB read bound named in the messages.
        EXPECT_LT(r.maxRssKb, 256 * 1024) << args;
        // Writes the figure into the test's XML result, so memory use can be followed across runs.
        RecordProperty("max_rss_kb", std::to_string(r.maxRssKb));
    }
}

// A failed write to stdout is an error, reported on stderr; a save asked for still happens.
TEST(CliEvaluate, FullOutputDeviceIsAnError)
{
    fs::path dir = fs::temp_directory_path() / ("kalmio-cli-full-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string printout = "'" + (kData / "kora2.in").string() + "'";
    // The two help runs show that even help output that cannot be written gives status 1.
    for (const std::string& args : std::vector<std::string>{"evaluate --printout " + printout, "--help", "evaluate --help",
                                   "evaluate --printout --save '" + (dir / "o.mes").string() + "' " + printout}) {
        // Writes to /dev/full fail with ENOSPC, which is where "No space left on device" comes
        // from.
        CliRun r = RunCli(args, ">/dev/full");
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("kalmio-cli: the output could not be written: No space left on device."),
                  std::string::npos)
            << args << "\n" << r.err;
    }
    // Only the last command asks for a save. Its file must exist with a valid header even though
    // the stdout write failed.
    EXPECT_EQ(ReadAll(dir / "o.mes").substr(0, 12), "Customer :\r\n");
    fs::remove_all(dir);
}
