// --help and --version of the three programs: on standard output with status 0, without a
// display for the window program (the manual pages are written from these texts); a faulty
// command line of the window program is a usage fault (status 2) before any window opens.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Process.h"

namespace {

using kalmio::test::Command;


// program is the path to run and is empty when that program is not built; name is both the
// expected text in the output and the source of the test name.
struct ProgramCase {
    const char* program;
    const char* name;
    // gtest prints this name in test output instead of the struct's raw bytes.
    friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
};

// The version comes from the build as the KALMIO_VERSION macro and must match what --version
// prints.
std::string Version() { return KALMIO_VERSION; }

class ProgramsHelpVersion : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramsHelpVersion, AnswerOnStandardOutputWithoutADisplay)
{
    const ProgramCase c = GetParam();
    if (std::string(c.program).empty()) GTEST_SKIP() << c.name << " is not built here";
    for (const char* option : {"--help", "--version"}) {
        Command command({c.program, option});
        // With these variables unset the window program has no display to use, so it must answer
        // these options without opening one.
        command.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
        const auto r = kalmio::test::Run(command);
        EXPECT_TRUE(r.Exited(0)) << c.name << " " << option << ": " << r.status << " " << r.err;
        EXPECT_EQ(r.err, "") << c.name << " " << option;
        // --version must be exactly "name version" and a newline; --help only has to mention the
        // program's name.
        if (std::string(option) == "--version")
            EXPECT_EQ(r.out, std::string(c.name) + " " + Version() + "\n");
        else
            EXPECT_NE(r.out.find(std::string(c.name)), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(All, ProgramsHelpVersion,
                         ::testing::Values(ProgramCase{KALMIO_CLI, "kalmio-cli"},
                                           ProgramCase{KALMIO_BIN_DIR "/" KALMIO_SIM, "kalmio-sim"},
                                           ProgramCase{KALMIO_WINDOW_PROGRAM, "kalmio"}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n) if (ch == '-') ch = '_';
                             return n;
                         });

TEST(WindowProgramCommandLine, UnknownOptionIsAUsageFaultBeforeAnyWindow)
{
    if (std::string(KALMIO_WINDOW_PROGRAM).empty()) GTEST_SKIP() << "kalmio is not built here";
    Command command({KALMIO_WINDOW_PROGRAM, "--bogus"});
    // The offscreen platform means an attempt to open a window needs no display, and KALMIO_HOME
    // points the program folder into gtest's temporary folder.
    command.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"KALMIO_HOME", ::testing::TempDir() + "kalmio-cmdline"}};
    // A 30 s limit ends the test if the program does not exit.
    command.timeoutMs = 30000;
    const auto r = kalmio::test::Run(command);
    EXPECT_TRUE(r.Exited(2)) << r.status << " " << r.err;
    EXPECT_NE(r.err.find("unknown option --bogus"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: kalmio"), std::string::npos) << r.err;
}

}  // namespace
