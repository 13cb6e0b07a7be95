// kalmio-cli calibration against kalmio-sim kora2-qx over a pseudo-terminal: the exact .cal
// bytes, the instrument's memory after a load, the exit statuses.
#include <gtest/gtest.h>

#include "Process.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

// The calibration command exists where the serial link is built in.
#ifdef KALMIO_HAVE_SERIAL

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds one slot's record as the simulator's memory JSON. Fields 32..35 hold 320+slot, 330+slot,
// 340+slot and 350+slot, so the .cal values in the tests below can be traced back to the slot they
// came from.
std::string Fields(int first, int slot)
{
    // 64 fields: texts where the record has them, numbers elsewhere.
    std::string out = "{\"fields\": [";
    for (int n = 0; n < 64; ++n) {
        if (n) out += ", ";
        // Text fields carry the slot number, so slot 1's record shows up in the dump as "PRB1"
        // padded with spaces.
        if (n == 1 || n == 5 || n == 6 || n == 17 || n == 18) out += "\"PRB" + std::to_string(slot) + "\"";
        else if (n == 2) out += "\"AB\"";
        else if (n == 0) out += std::to_string(first);
        else if (n == 3 || n == 4 || n == 12 || n == 13 || n == 14 || n == 16 || (n >= 24 && n <= 29 && n != 27))
            out += std::to_string(n + slot);  // byte fields
        else out += std::to_string(n * 10 + slot);
    }
    return out + "]}";
}

class CliCalibration : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<kalmio::test::Process> sim;

    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, which is why it is given the string's writable
        // buffer.
        std::string tmpl = (fs::temp_directory_path() / "kalmio-cal-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "home");
    }
    void TearDown() override
    {
        StopSim();
        fs::remove_all(dir);
    }
    void StartSim(bool slot1, const std::string& extra = "")
    {
        // Slot 0 always has 1 in field 0. Slot 1 has 1 only when slot1 is set, and only then do
        // the tests expect slot 1's four lines in a saved file.
        std::ofstream(dir / "mem.json") << "{\"slots\": [" << Fields(1, 0) << ", " << Fields(slot1 ? 1 : 0, 1) << "]}";
        // With exec the shell is replaced by the simulator, so the signal StopSim sends reaches
        // the simulator itself.
        const std::string cmd = std::string("exec ") + KALMIO_BIN_DIR + "/" + KALMIO_SIM + " kora2-qx --fast --link " +
                                (dir / "tty").string() + " --memory " + (dir / "mem.json").string() + " --dump " +
                                (dir / "dump.json").string() + " --log " + (dir / "log").string() + " " + extra;
        kalmio::test::Command command = kalmio::test::Command::Shell(cmd);
        command.out = command.err = kalmio::test::Stream::Inherit();
        sim = std::make_unique<kalmio::test::Process>(std::move(command));
        // The simulator creates the link at dir/tty. Waiting for it keeps the CLI from opening the
        // port too early.
        ASSERT_TRUE(sim->WaitUntil([&] { return fs::exists(dir / "tty"); }, 2000));
    }
    void StopSim()
    {
        if (sim) {
            sim->Signal(SIGTERM);
            sim->Wait();
            sim.reset();
        }
    }
    std::string env;  // variables set for the command, "NAME=value "
    int Cli(const std::string& args, std::string* out = nullptr)
    {
        const std::string cmd = env + "KALMIO_HOME=" + (dir / "home").string() + " KALMIO_COM3=" + (dir / "tty").string() +
                                " " + KALMIO_CLI + " calibration " + args + " --port 3 >" +
                                (dir / "out").string() + " 2>" + (dir / "err").string();
        const int rc = kalmio::test::RunShell(cmd);
        if (out) *out = Read(dir / "out");
        // Exit statuses of 128 and above are what a shell reports for a child killed by a signal.
        // They become -1 so they cannot match an expected status.
        return rc < 128 ? rc : -1;
    }
};

TEST_F(CliCalibration, SaveWritesTheFileExactly)
{
    for (bool slot1 : {false, true}) {
        SCOPED_TRACE(slot1);
        StartSim(slot1);
        const fs::path file = dir / "out.cal";
        EXPECT_EQ(Cli("save " + file.string() + " --master 'Master A' --number 7 --date 13.12.2026"), 0)
            << Read(dir / "err");
        std::string expected = "Master A\r\n7\r\n13.12.2026\r\n            \r\n320\r\n330\r\n340\r\n 350 \r\n";
        if (slot1) expected += "321\r\n331\r\n341\r\n 351 \r\n";
        EXPECT_EQ(Read(file), expected);
        StopSim();
        // The link is removed before the next start so that StartSim waits for a fresh link
        // instead of finding the old one.
        fs::remove(dir / "tty");
    }
}

// Without --date the file gets today's date as the window program writes it: the short
// date of the user's locale.
TEST_F(CliCalibration, SaveDatesTheFileInTheUsersLocale)
{
    StartSim(false);
    env = "LC_ALL=de_DE.UTF-8 ";
    const fs::path file = dir / "out.cal";
    ASSERT_EQ(Cli("save " + file.string() + " --master a --number b"), 0) << Read(dir / "err");
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char today[16];
    // A two-digit year, matching the German short date that LC_ALL selects.
    std::strftime(today, sizeof today, "%d.%m.%y", &tm);
    EXPECT_EQ(Read(file).rfind("a\r\nb\r\n" + std::string(today) + "\r\n", 0), 0u) << Read(file);
}

TEST_F(CliCalibration, LoadChangesTheFileFieldsAndPrintsHeaderAndBackup)
{
    StartSim(true);
    // 70000 and "-8 " lie outside 0..65535. " 4 " has spaces around it.
    std::ofstream(dir / "in.cal", std::ios::binary) << "Master B\r\nNo 9\r\n1.1.2027\r\n            \r\n1\r\n70000\r\n3\r\n 4 \r\n5\r\n6\r\n7\r\n-8 \r\n";
    std::string out;
    ASSERT_EQ(Cli("load " + (dir / "in.cal").string(), &out), 0) << Read(dir / "err");
    EXPECT_EQ(out.rfind("Master B\nNo 9\n1.1.2027\nBackup: " + (dir / "home" / "cal").string(), 0), 0u) << out;
    StopSim();
    const std::string dump = Read(dir / "dump.json");
    // Fields 30, 31 and 36 keep their values, while 32..35 take 1, 70000 clamped to 65535, 3 and
    // 4.
    EXPECT_NE(dump.find("300, 310, 1, 65535, 3, 4, 360"), std::string::npos) << dump;
    EXPECT_NE(dump.find("301, 311, 5, 6, 7, 0, 361"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"PRB1  \""), std::string::npos);
}

TEST_F(CliCalibration, ExitStatuses)
{
    // The simulator gives no answers here, so save fails with status 5 and creates no file.
    StartSim(true, "--silent");
    EXPECT_EQ(Cli("save " + (dir / "x.cal").string() + " --master a --number b"), 5);
    EXPECT_NE(Read(dir / "err").find("No KORA-2 QX connected or instrument not switched on !"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "x.cal"));
    StopSim();
    // A usage error gives status 2. It is reached without a simulator running.
    EXPECT_EQ(Cli("save " + (dir / "x.cal").string()), 2);  // --master and --number missing

    fs::remove(dir / "tty");
    // The simulator stops answering partway through the save's reads, and the CLI reports status
    // 6.
    StartSim(true, "--stall-after 300");
    EXPECT_EQ(Cli("save " + (dir / "x.cal").string() + " --master a --number b"), 6);
    EXPECT_NE(Read(dir / "err").find("stopped answering"), std::string::npos) << Read(dir / "err");
    StopSim();

    fs::remove(dir / "tty");
    StartSim(true);
    std::ofstream(dir / "short.cal", std::ios::binary) << "a\r\nb\r\nc\r\n\r\n1\r\n2\r\n3\r\n4\r\n";
    EXPECT_EQ(Cli("load " + (dir / "short.cal").string()), 1);
    EXPECT_NE(Read(dir / "err").find("line 9 is missing"), std::string::npos) << Read(dir / "err");
    // The header lines on stdout stand for a finished load: none after a failed one.
    EXPECT_EQ(Read(dir / "out"), "");
    StopSim();

    fs::remove(dir / "tty");
    StartSim(true, "--stall-after 700");  // in the middle of the write
    std::ofstream(dir / "in.cal", std::ios::binary) << "a\r\nb\r\nc\r\n\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";
    EXPECT_EQ(Cli("load " + (dir / "in.cal").string()), 6);
    EXPECT_EQ(Read(dir / "out"), "");
    // The backup is written before the interrupted write, and stderr names its path even though
    // the load failed.
    EXPECT_NE(Read(dir / "err").find("Backup: " + (dir / "home" / "cal").string()), std::string::npos) << Read(dir / "err");
}

}  // namespace

#endif  // KALMIO_HAVE_SERIAL
