// Online runs under hostile conditions: a journal left without readings, a journal that
// stops taking records in the middle of a run (a full disk), an instrument that sends an
// endless line.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "FileText.h"
#include "core/online/LineAssembler.h"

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
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
    const pid_t sim = fork();
    if (sim == 0) {
        execl("/bin/sh", "sh", "-c", simCmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(tty); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(tty));

    const std::string cli = "exec env KALMIO_HOME=" + (d.path / "home").string() + " KALMIO_COM3=" + tty.string() +
                            " " + KALMIO_CLI + " online kora2-vantage --port 3 2>" + (d.path / "err").string();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t run = fork();
    if (run == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // Files of this process may grow to 2 KiB: the journal takes some 60 readings.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &limit);
        execl("/bin/sh", "sh", "-c", cli.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    // The 400 readings arrive within a few seconds.
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline && out.find("\n400: ") == std::string::npos) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buf[4096];
            const ssize_t n = read(pipeFds[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    kill(run, SIGTERM);  // ends the run in order
    int status = 0;
    waitpid(run, &status, 0);
    close(pipeFds[0]);
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << ReadAll(d.path / "err");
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

// An instrument that sends text without ever a carriage return (a faulty cable, a wrong
// baud rate) must not make the line collected so far grow without bound: an instrument
// line is a few dozen characters. A good line after the junk is still taken.
TEST(OnlineLines, AnEndlessLineDoesNotGrowWithoutBound)
{
    kalmio::LineAssembler lines;
    const std::string junk(4096, '7');
    for (int i = 0; i < 64; ++i) lines.FeedCharacters(junk, [](std::string) {});  // 256 KiB, no CR
    EXPECT_LE(lines.Pending().size(), 64u * 1024u);
    std::string last;
    lines.FeedCharacters("\r\n   12.5 ym FE\r\n", [&](std::string l) { last = std::move(l); });
    EXPECT_EQ(kalmio::ClassifyLine(last, "\xB5m", false).kind, kalmio::LineAction::Reading);
    EXPECT_NE(last.find("12.5 ym FE"), std::string::npos);
}

}  // namespace
