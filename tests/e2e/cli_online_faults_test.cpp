// Online runs under hostile conditions: a journal left without readings, a journal that
// stops taking records in the middle of a run (a full disk), a save that fails at the end,
// two runs in one program folder, a journal that cannot be read whole, a display stream
// that falls silent.
#include <gtest/gtest.h>

#include "Process.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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

// A kalmio-sim playing `args` on <dir>/tty.
std::unique_ptr<kalmio::test::Process> StartSim(const TempDir& d, const std::string& args)
{
    const fs::path tty = d.path / "tty";
    kalmio::test::Command command = kalmio::test::Command::Shell(std::string("exec ") + KALMIO_BIN_DIR + "/" +
                                                                 KALMIO_SIM + " " + args + " --link " + tty.string());
    command.out = command.err = kalmio::test::Stream::Inherit();
    auto sim = std::make_unique<kalmio::test::Process>(std::move(command));
    if (!sim->WaitUntil([&] { return fs::exists(tty); }, 2000)) ADD_FAILURE() << "no tty from kalmio-sim";
    return sim;
}

// kalmio-cli online with the program folder <dir>/home and COM3 on <dir>/tty; stderr to `err`.
std::string Online(const TempDir& d, const std::string& args, const std::string& err = "err")
{
    return "env KALMIO_HOME=" + (d.path / "home").string() + " KALMIO_COM3=" + (d.path / "tty").string() + " " +
           KALMIO_CLI + " online " + args + " 2>" + (d.path / err).string();
}

std::unique_ptr<kalmio::test::Process> StartOnline(const TempDir& d, const std::string& args,
                                                   const std::string& err = "err")
{
    kalmio::test::Command command = kalmio::test::Command::Shell("exec " + Online(d, args, err));
    command.err = kalmio::test::Stream::Inherit();
    return std::make_unique<kalmio::test::Process>(std::move(command));
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// The save at the end fails (no such folder): the readings stay in a journal of a run that
// did not end, so that the next run refuses to replace it and --restore brings them back.
TEST(CliOnlineJournal, ASaveThatFailsAtTheEndLeavesTheReadingsForRestore)
{
    TempDir d;
    auto sim = StartSim(d, "kora2-vantage --online --gap 0 --start-delay 1200 --count 300");
    auto run = StartOnline(d, "kora2-vantage --port 3 --save " + (d.path / "no-such-folder" / "x.mes").string());
    ASSERT_TRUE(run->WaitForOutput([](const std::string& out) { return out.find("\n300: ") != std::string::npos; },
                                   15000))
        << ReadAll(d.path / "err");
    run->Signal(SIGTERM);
    EXPECT_EQ(run->Wait().status, 1);
    sim->Signal(SIGTERM);
    sim->Wait();
    EXPECT_NE(ReadAll(d.path / "err").find("could not be saved"), std::string::npos) << ReadAll(d.path / "err");
    EXPECT_NE(ReadAll(d.path / "err").find("--restore"), std::string::npos) << ReadAll(d.path / "err");

    EXPECT_EQ(Shell(Online(d, "kora2-vantage --port 3", "err2") + " >/dev/null"), 7) << ReadAll(d.path / "err2");
    const fs::path back = d.path / "back.mes";
    EXPECT_EQ(Shell(Online(d, "--restore --save " + back.string(), "err3") + " >/dev/null"), 0)
        << ReadAll(d.path / "err3");
    EXPECT_NE(ReadAll(back).find("\r\n300: "), std::string::npos);
    EXPECT_FALSE(fs::exists(d.path / "home" / "online.journal"));
}

// The journal cannot be written (a file size limit stands for a full disk) and the save at
// the end fails too: the run says the readings are not kept, never that --restore has them.
TEST(CliOnlineJournal, ASaveThatFailsWithoutAJournalSaysTheReadingsAreNotKept)
{
    TempDir d;
    auto sim = StartSim(d, "kora2-vantage --online --gap 0 --start-delay 1200 --count 2000");
    kalmio::test::Command command = kalmio::test::Command::Shell(
        "ulimit -f 16 && exec " + Online(d, "kora2-vantage --port 3 --save " + (d.path / "no-such-folder" / "x.mes").string()));
    command.err = kalmio::test::Stream::Inherit();
    kalmio::test::Process run(std::move(command));
    ASSERT_TRUE(run.WaitForOutput([](const std::string& out) { return out.find("\n2000: ") != std::string::npos; }, 30000))
        << ReadAll(d.path / "err");
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait().status, 1);
    sim->Signal(SIGTERM);
    sim->Wait();
    const std::string err = ReadAll(d.path / "err");
    EXPECT_NE(err.find("could not be saved"), std::string::npos) << err;
    EXPECT_NE(err.find("it does not hold these readings"), std::string::npos) << err;
    EXPECT_EQ(err.find("--restore"), std::string::npos) << err;
}

// A second run started in the same program folder while the first has no reading yet is
// refused, naming the first; the first run's journal keeps exactly what it showed.
TEST(CliOnlineJournal, ASecondRunInTheSameFolderIsRefusedNamingTheFirst)
{
    TempDir d;
    auto sim = StartSim(d, "kora2-vantage --online --gap 40 --start-delay 2500 --count 60");
    auto first = StartOnline(d, "kora2-vantage --port 3");
    const fs::path lock = d.path / "home" / "online.journal.lock";
    ASSERT_TRUE(first->WaitUntil([&] { return ReadAll(lock).find("process") != std::string::npos; }, 10000));
    EXPECT_EQ(Shell(Online(d, "kora2-vantage --port 3", "err2") + " >/dev/null"), 7);
    EXPECT_NE(ReadAll(d.path / "err2").find("kalmio-cli, process " + std::to_string(first->Pid())), std::string::npos)
        << ReadAll(d.path / "err2");
    EXPECT_EQ(Shell(Online(d, "--restore", "err3") + " >/dev/null"), 7) << ReadAll(d.path / "err3");

    ASSERT_TRUE(first->WaitForOutput([](const std::string& out) { return out.find("\n60: ") != std::string::npos; },
                                     15000));
    first->Signal(SIGKILL);
    const std::string shown = first->Wait().out;
    sim->Signal(SIGTERM);
    sim->Wait();
    std::string restored;
    {
        auto restore = StartOnline(d, "--restore", "err4");
        const kalmio::test::ProcessResult r = restore->Wait();
        EXPECT_EQ(r.status, 0) << ReadAll(d.path / "err4");
        restored = r.out;
    }
    EXPECT_EQ(restored, shown);
    EXPECT_EQ(restored.find('\0'), std::string::npos);
}

// A journal with a damaged heading is not taken for "nothing to restore": it is set aside
// (the message names where), what can be read of it is restored, and the next run does not
// replace it.
TEST(CliOnlineJournal, AJournalThatCannotBeReadWholeIsSetAsideAndRestored)
{
    TempDir d;
    const std::string text = "KALMIO ONLINE JOURNAM 1\r\nU \xB5m\r\nM 0\r\nR 1: 12.0 \xB5m  FE\r\nR 2: 13.5 \xB5m  FE\r\n";
    std::ofstream(d.path / "home" / "online.journal", std::ios::binary) << text;
    const fs::path back = d.path / "back.mes";
    std::string out;
    {
        auto restore = StartOnline(d, "--restore --save " + back.string());
        const kalmio::test::ProcessResult r = restore->Wait();
        EXPECT_EQ(r.status, 0) << ReadAll(d.path / "err");
        out = r.out;
    }
    EXPECT_EQ(out, "1: 12.0 \xC2\xB5m  FE\n2: 13.5 \xC2\xB5m  FE\n");
    EXPECT_NE(ReadAll(back).find("\r\n2: 13.5 \xB5m  FE\r\n"), std::string::npos);
    const std::string err = ReadAll(d.path / "err");
    const std::size_t at = err.find((d.path / "home" / "online.journal.unreadable-").string());
    ASSERT_NE(at, std::string::npos) << err;
    std::string aside = err.substr(at);
    aside = aside.substr(0, aside.find(".\n"));
    EXPECT_EQ(ReadAll(aside), text);
}

// The KORA-2 QX's display stream ends (the instrument switched off): the run ends 2 s
// later with a message and status 6; the readings taken are saved.
TEST(CliOnlineJournal, ADisplayStreamThatFallsSilentEndsTheRun)
{
    TempDir d;
    auto sim = StartSim(d, "kora2-qx --online --count 3");
    const fs::path saved = d.path / "qx.mes";
    auto run = StartOnline(d, "kora2-qx --probe um --port 3 --save " + saved.string());
    const kalmio::test::ProcessResult r = run->Wait();
    sim->Signal(SIGTERM);
    sim->Wait();
    EXPECT_EQ(r.status, 6) << ReadAll(d.path / "err");
    EXPECT_NE(ReadAll(d.path / "err").find("The KORA-2 QX stopped sending display frames."), std::string::npos)
        << ReadAll(d.path / "err");
    EXPECT_EQ(Count(r.out, "\n"), 3u) << r.out;
    EXPECT_NE(ReadAll(saved).find("\r\n3: "), std::string::npos);
}
#endif


}  // namespace
