// Online runs under hostile conditions: a journal left without readings, a journal that
// stops taking records in the middle of a run (a full disk).
#include <gtest/gtest.h>

#include "Process.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "FileText.h"

namespace {

namespace fs = std::filesystem;
using kalmio::test::ReadAll;

struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "kalmio-online-faults-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
        fs::create_directories(path / "home");
    }
    ~TempDir() { fs::remove_all(path); }
};

// Runs a shell command line; its exit status.
[[maybe_unused]] int Shell(const std::string& cmd)
{
    return kalmio::test::RunShell(cmd);
}

#ifdef KALMIO_HAVE_SERIAL
// A run killed before its first reading leaves a journal with nothing in it. The command-line
// tool must not refuse every later run over it: either the new run starts, or --restore
// clears what holds nothing. Here the new run gets as far as the port (which does not
// exist: status 4), not to the "run that did not end" refusal (status 7).
TEST(CliOnlineJournal, AJournalWithoutReadingsDoesNotBlockTheNextRun)
{
    TempDir d;
    std::ofstream(d.path / "home" / "online.journal", std::ios::binary) << "KALMIO ONLINE JOURNAL 1\r\nU \r\nM 0\r\n";
    const std::string env = "env KALMIO_HOME=" + (d.path / "home").string() + " KALMIO_COM3=" +
                            (d.path / "no-such-tty").string() + " " + KALMIO_CLI + " online ";
    const std::string quiet = " >/dev/null 2>" + (d.path / "err").string();

    // What the refusal tells the user to do.
    Shell(env + "--restore --save " + (d.path / "run.mes").string() + quiet);
    EXPECT_EQ(Shell(env + "kora2-vantage --port 3" + quiet), 4) << ReadAll(d.path / "err");
}

// The journal stops taking records during a run (here the file size limit stands in for a
// full disk). The run goes on, but the user is told that the readings are no longer kept,
// and a run that then ends in order does not leave a journal that the next run refuses to
// start over as "a run that did not end".
TEST(CliOnlineJournal, AJournalThatFillsUpDuringARunIsReportedAndDoesNotBlockTheNextRun)
{
    TempDir d;
    const fs::path tty = d.path / "tty";
    const std::string simCmd = std::string("exec ") + KALMIO_BIN_DIR + "/" + KALMIO_SIM +
                               " kora2-vantage --online --gap 0 --start-delay 1200 --count 400 --link " + tty.string() +
                               " --log " + (d.path / "simlog").string();
    kalmio::test::Command simCommand = kalmio::test::Command::Shell(simCmd);
    simCommand.out = simCommand.err = kalmio::test::Stream::Inherit();
    kalmio::test::Process sim(std::move(simCommand));
    ASSERT_TRUE(sim.WaitUntil([&] { return fs::exists(tty); }, 2000));

    const std::string cli = "exec env KALMIO_HOME=" + (d.path / "home").string() + " KALMIO_COM3=" + tty.string() +
                            " " + KALMIO_CLI + " online kora2-vantage --port 3 2>" + (d.path / "err").string();
    kalmio::test::Command runCommand = kalmio::test::Command::Shell(cli);
    runCommand.err = kalmio::test::Stream::Inherit();
    // Files of this process may grow to 2 KiB: the journal takes some 60 readings.
    runCommand.inChild = [] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    kalmio::test::Process run(std::move(runCommand));
    // The 400 readings arrive within a few seconds.
    run.WaitForOutput([](const std::string& out) { return out.find("\n400: ") != std::string::npos; }, 15000);
    run.Signal(SIGTERM);  // ends the run in order
    const kalmio::test::ProcessResult ended = run.Wait();
    const std::string& out = ended.out;
    sim.Signal(SIGTERM);
    sim.Wait();
    ASSERT_EQ(ended.status, 0) << ReadAll(d.path / "err");
    ASSERT_NE(out.find("\n400: "), std::string::npos) << out.size() << " bytes: " << ReadAll(d.path / "err");

    EXPECT_NE(ReadAll(d.path / "err").find("journal"), std::string::npos)
        << "nothing told the user that the readings are no longer kept:\n"
        << ReadAll(d.path / "err");
    const std::string next = "env KALMIO_HOME=" + (d.path / "home").string() + " KALMIO_COM3=" +
                             (d.path / "no-such-tty").string() + " " + KALMIO_CLI + " online kora2-vantage --port 3" +
                             " >/dev/null 2>" + (d.path / "err2").string();
    EXPECT_NE(Shell(next), 7) << ReadAll(d.path / "err2");
}
#endif

}  // namespace
