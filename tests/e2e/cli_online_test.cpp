// kalmio-cli online against kalmio-sim --online over a pseudo-terminal: rows as they are
// taken, a burst at 38400 baud taken whole and in order, Ctrl+C, the journal after a kill,
// the exit statuses.
#include <gtest/gtest.h>

#include "Process.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef KALMIO_HAVE_SERIAL

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so the err
// file of a run that never started reads as "".
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits on '\n' and drops it; a last line without '\n' still counts, a '\r' stays in the line,
// and empty text gives no lines.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A child process (a shell command line) with its stdout captured.
struct Child {
    std::unique_ptr<kalmio::test::Process> process;
    // Copied from the process at Start so that kill() can be called on it, and set back to -1 once
    // Wait has reaped the child.
    pid_t pid = -1;
    std::string text;  // its stdout so far

    // The "exec" makes the shell replace itself with the command, so the pid and any signal sent
    // to it belong to kalmio-cli and not to a shell around it.
    void Start(const std::string& cmd)
    {
        kalmio::test::Command command = kalmio::test::Command::Shell("exec " + cmd);
        command.err = kalmio::test::Stream::Inherit();
        process = std::make_unique<kalmio::test::Process>(std::move(command));
        pid = process->Pid();
    }
    // Reads stdout until it holds `lines` lines or `ms` have passed.
    bool WaitForLines(std::size_t lines, int ms)
    {
        // Counts every '\n' in all the output so far, not only new output; on a timeout `text`
        // still gets what came, so a failed assertion can print it.
        const bool got = process->WaitForOutput(
            [&](const std::string& out) { return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) >= lines; },
            ms);
        text = process->Out();
        return got;
    }
    // Blocks until the child ends and keeps its full stdout in `text`; the status is what the test
    // compares against the CLI's exit codes.
    int Wait()
    {
        const kalmio::test::ProcessResult r = process->Wait();
        text = r.out;
        pid = -1;
        return r.status;
    }
};

class CliOnline : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<kalmio::test::Process> sim;

    // Each test gets its own temporary folder with a "home" program folder, so journals and locks
    // of one test never meet another's.
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "kalmio-online-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "home");
    }
    void TearDown() override
    {
        StopSim();
        fs::remove_all(dir);
    }
    void StartSim(const std::string& args)
    {
        // The old link is removed first, so the wait below sees the link of this simulator and not
        // one left by an earlier StartSim in the same test.
        fs::remove(dir / "tty");
        const std::string cmd = std::string("exec ") + KALMIO_BIN_DIR + "/" + KALMIO_SIM + " " + args + " --link " +
                                (dir / "tty").string() + " --log " + (dir / "simlog").string();
        kalmio::test::Command command = kalmio::test::Command::Shell(cmd);
        command.out = command.err = kalmio::test::Stream::Inherit();
        sim = std::make_unique<kalmio::test::Process>(std::move(command));
        // An ASSERT here only returns from StartSim; the test goes on, and its first wait then
        // fails.
        ASSERT_TRUE(sim->WaitUntil([&] { return fs::exists(dir / "tty"); }, 2000));
    }
    // Once `sim` is reset, a second call does nothing; TearDown relies on this after tests that
    // already stopped the simulator.
    void StopSim()
    {
        if (sim) {
            sim->Signal(SIGTERM);
            sim->Wait();
            sim.reset();
        }
    }
    // Every run writes its stderr to the same <dir>/err, so each run replaces what the previous
    // one wrote there.
    std::string Cli(const std::string& args) const
    {
        return "env KALMIO_HOME=" + (dir / "home").string() + " KALMIO_COM3=" + (dir / "tty").string() + " " + KALMIO_CLI +
               " online " + args + " 2>" + (dir / "err").string();
    }
    // Runs to the end and returns the exit status; stdout is handed back only when `out` is given.
    int RunCli(const std::string& args, std::string* out = nullptr)
    {
        Child c;
        c.Start(Cli(args));
        const int rc = c.Wait();
        if (out) *out = c.text;
        return rc;
    }
};

TEST_F(CliOnline, ABurstAt38400BaudIsTakenWholeAndInOrder)
{
    constexpr int kReadings = 1000;
    // Values 1.5, 2.5, … 1000.5, one per line, played back by the simulator at its full rate with
    // no gap.
    std::ofstream values(dir / "values");
    for (int i = 1; i <= kReadings; ++i) values << i << ".5\n";
    values.close();
    StartSim("kora2-vantage --online --gap 0 --start-delay 1200 --readings " + (dir / "values").string());
    Child c;
    c.Start(Cli("kora2-vantage --port 3 --save " + (dir / "run.mes").string()));
    ASSERT_TRUE(c.WaitForLines(kReadings, 20000)) << c.text.size() << " bytes: " << Read(dir / "err");
    kill(c.pid, SIGINT);  // Ctrl+C ends the run as Escape does
    EXPECT_EQ(c.Wait(), 0) << Read(dir / "err");
    const std::vector<std::string> rows = Split(c.text);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kReadings));
    for (int i = 1; i <= kReadings; ++i) {
        const std::string value = std::to_string(i) + ".5";
        // Rows on stdout carry µ in UTF-8 (C2 B5), while the saved file below holds the single
        // byte B5 and CRLF line ends.
        ASSERT_EQ(rows[static_cast<std::size_t>(i - 1)], std::to_string(i) + ": " + value + " \xC2\xB5m  FE") << i;
    }
    const std::string saved = Read(dir / "run.mes");
    EXPECT_NE(saved.find("\r\n1000: 1000.5 \xB5m  FE\r\n"), std::string::npos);
    // A run that ends in order and saves leaves no journal behind.
    EXPECT_FALSE(fs::exists(dir / "home" / "online.journal"));
}

TEST_F(CliOnline, DeletionsAndTheFluxio3Threshold)
{
    // Four readings with a deletion after every second one: "1:", "2:", "DELETE !", "2:", "3:",
    // "DELETE !", six rows in all.
    StartSim("kora3-cable --online --gap 20 --start-delay 1100 --count 4 --delete-every 2");
    Child c;
    c.Start(Cli("kora3 --port 3"));
    ASSERT_TRUE(c.WaitForLines(6, 10000)) << c.text;
    kill(c.pid, SIGINT);
    EXPECT_EQ(c.Wait(), 0);
    std::vector<std::string> rows = Split(c.text);
    ASSERT_EQ(rows.size(), 6u) << c.text;
    EXPECT_EQ(rows[2], "DELETE !");
    EXPECT_EQ(rows[5], "DELETE !");
    EXPECT_EQ(rows[3].rfind("2: ", 0), 0u);  // renumbered after the deletion
    StopSim();

    // 0.05 mT after every reading is below the threshold.
    StartSim("fluxio3 --online --gap 20 --start-delay 1100 --count 4 --small-every 1");
    Child f;
    f.Start(Cli("fluxio3 --port 3"));
    // Waits for a fifth line that should never come; the 2.5 s timeout is expected, and the check
    // below shows that the small values gave no extra row.
    f.WaitForLines(5, 2500);
    kill(f.pid, SIGINT);
    EXPECT_EQ(f.Wait(), 0);
    rows = Split(f.text);
    ASSERT_EQ(rows.size(), 4u) << f.text;
    EXPECT_EQ(rows[3].rfind("4: ", 0), 0u);
}

TEST_F(CliOnline, AKilledRunIsRestoredFromTheJournal)
{
    StartSim("kora1 --online --gap 50 --start-delay 1100 --count 200");
    Child c;
    c.Start(Cli("kora1 --port 3"));
    ASSERT_TRUE(c.WaitForLines(5, 10000)) << Read(dir / "err");
    // SIGKILL cannot be caught, so the run has no chance to end in order and its journal stays in
    // the program folder.
    kill(c.pid, SIGKILL);
    c.Wait();
    const std::vector<std::string> shown = Split(c.text);
    ASSERT_GE(shown.size(), 5u);

    // A new run does not replace the readings of the killed one.
    EXPECT_EQ(RunCli("kora1 --port 3"), 7);
    EXPECT_NE(Read(dir / "err").find("--restore"), std::string::npos);

    // Shown without --save, the readings stay in the journal.
    std::string restored;
    // Without --save the journal is kept, which is why the restore that follows still finds the
    // same readings.
    ASSERT_EQ(RunCli("--restore", &restored), 0);
    EXPECT_EQ(Split(restored).size() >= shown.size(), true);
    ASSERT_EQ(RunCli("--restore --save " + (dir / "back.mes").string(), &restored), 0) << Read(dir / "err");
    const std::vector<std::string> rows = Split(restored);
    // Every row shown before the kill is back (one more may have been journalled in time).
    ASSERT_GE(rows.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(rows[i], shown[i]);
    // The saved file ends with a reading numbered as many as the rows restored.
    EXPECT_NE(Read(dir / "back.mes").find("\r\n" + std::to_string(rows.size()) + ": "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "home" / "online.journal"));
}

// Exit statuses seen here: 4 port not opened, 2 usage, 5 no instrument answering, 6 display stream
// stopped.
TEST_F(CliOnline, ExitStatuses)
{
    // The port cannot be opened.
    EXPECT_EQ(RunCli("kora3 --port 3"), 4);
    EXPECT_NE(Read(dir / "err").find("COM3"), std::string::npos) << Read(dir / "err");
    // Usage.
    EXPECT_EQ(RunCli("kora9 --port 3"), 2);
    EXPECT_EQ(RunCli("kora1 --probe mm --port 3"), 2);
    // No KORA-2 QX answers.
    StartSim("kora2-qx --silent");
    EXPECT_EQ(RunCli("kora2-qx --port 3"), 5);
    EXPECT_NE(Read(dir / "err").find("No KORA-2 QX connected or instrument not switched on !"), std::string::npos);
    StopSim();
    // The display stream stops in the middle of a frame: the run ends, the readings stay.
    StartSim("kora2-qx --online --count 3 --stall-frame 12");
    std::string out;
    EXPECT_EQ(RunCli("kora2-qx --probe um --port 3 --save " + (dir / "qx.mes").string(), &out), 6);
    // Only one row arrives before the simulator stalls, yet that reading is still saved.
    EXPECT_EQ(Split(out).size(), 1u) << out;
    EXPECT_TRUE(fs::exists(dir / "qx.mes"));
}

}  // namespace

#endif  // KALMIO_HAVE_SERIAL
