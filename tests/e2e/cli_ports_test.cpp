// kalmio-cli ports against pseudo-terminals linked in under KALMIO_COM<n>, and ports --set.
#include <gtest/gtest.h>

#include "FileText.h"
#include "Process.h"

#ifdef KALMIO_HAVE_SERIAL

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

// status is -1 when the program ended by a signal (see Run), so it never matches an expected exit
// code.
struct Result {
    int status = -1;
    std::string out, err;
};

class CliPorts : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("kalmio-ports-" + std::to_string(getpid()));
    std::map<std::string, std::string> env;
    // The master sides stay open until TearDown, so every plugged pseudo-terminal stays present
    // while the CLI looks for ports.
    std::vector<int> masters;

    void SetUp() override
    {
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
        env["KALMIO_HOME"] = (dir / "home").string();
        // Every COM number points into the test folder, so the machine's own ports stay out.
        for (int n = 1; n <= 16; ++n) env["KALMIO_COM" + std::to_string(n)] = (dir / ("com" + std::to_string(n))).string();
    }
    void TearDown() override
    {
        for (int m : masters) close(m);
        fs::remove_all(dir);
    }

    // A pseudo-terminal plugged in as COM n (a link to its slave side); its device path.
    std::string Plug(int n)
    {
        int master = -1, slave = -1;
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        // ttyname gives the slave's device path. The slave descriptor is then closed because only
        // its path is needed, while the kept master holds the pair alive.
        const std::string path = ttyname(slave);
        close(slave);
        masters.push_back(master);
        fs::create_symlink(path, dir / ("com" + std::to_string(n)));
        return path;
    }
    // This is the KALMIO_COMn link path, not the device path, and it is what ports prints.
    std::string Com(int n) const { return env.at("KALMIO_COM" + std::to_string(n)); }

    Result Run(const std::vector<std::string>& args)
    {
        kalmio::test::Command command({KALMIO_CLI});
        command.argv.insert(command.argv.end(), args.begin(), args.end());
        command.env = env;
        const kalmio::test::ProcessResult r = kalmio::test::Run(std::move(command));
        // Statuses of 128 or more become -1, like an end by a signal.
        return {r.status < 128 ? r.status : -1, r.out, r.err};
    }
};

TEST_F(CliPorts, ListsWhatOpensInTheChoosersOrder)
{
    // Nothing plugged in: no lines, still success.
    Result r = Run({"ports"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    Plug(12);
    Plug(3);
    // Neither a dangling link nor a plain file is a port.
    fs::create_symlink(dir / "nowhere", dir / "com5");
    WriteAll(dir / "com7", "not a device");
    r = Run({"ports"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Lines are "COM n", the link path and an empty third field, each tab-separated, in number
    // order. COM 3 comes before COM 12 although COM 12 was plugged first, and com5 and com7 are
    // left out.
    EXPECT_EQ(r.out, "COM 3\t" + Com(3) + "\t\nCOM 12\t" + Com(12) + "\t\n");
    EXPECT_EQ(r.err, "");

    // Unplugged: gone from the list.
    fs::remove(dir / "com12");
    r = Run({"ports"});
    EXPECT_EQ(r.out, "COM 3\t" + Com(3) + "\t\n");
}

TEST_F(CliPorts, SetStoresThePortAsTheChooserDoes)
{
    // Whole numbers from 1 to 16 are stored as " n \r\n". Zero, 17, a word, a decimal and an empty
    // argument are usage faults (2) that write nothing.
    const struct { const char* arg; int status; const char* stored; } cases[] = {
        {"3", 0, " 3 \r\n"}, {"16", 0, " 16 \r\n"}, {"0", 2, nullptr}, {"17", 2, nullptr},
        {"x", 2, nullptr},   {"3.5", 2, nullptr},   {"", 2, nullptr},
    };
    for (const auto& c : cases) {
        // Removing Port.txt before each case lets a rejected case show that nothing was written,
        // rather than finding the previous case's file.
        fs::remove(dir / "home" / "Port.txt");
        const Result r = Run({"ports", "--set", c.arg});
        EXPECT_EQ(r.status, c.status) << c.arg << ": " << r.err;
        if (c.stored) {
            EXPECT_EQ(ReadAll(dir / "home" / "Port.txt"), c.stored);
            EXPECT_EQ(r.out, "COM " + std::string(c.arg) + " stored in " + (dir / "home" / "Port.txt").string() + "\n");
        } else {
            EXPECT_FALSE(fs::exists(dir / "home" / "Port.txt")) << c.arg;
            EXPECT_NE(r.err.find("--set needs a number from 1 to 16"), std::string::npos) << r.err;
        }
    }
    // A program folder not made yet is made; one that cannot be made is reported, exit 1.
    env["KALMIO_HOME"] = (dir / "new" / "home").string();
    EXPECT_EQ(Run({"ports", "--set", "4"}).status, 0);
    EXPECT_EQ(ReadAll(dir / "new" / "home" / "Port.txt"), " 4 \r\n");
    // A plain file named "file" sits where a folder must be, so the program folder below it cannot
    // be created.
    WriteAll(dir / "file", "");
    env["KALMIO_HOME"] = (dir / "file" / "home").string();
    const Result r = Run({"ports", "--set", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
}

TEST_F(CliPorts, UsageErrors)
{
    // An extra word, an option ports does not take, and --set without its number are each a usage
    // fault with status 2. args[1] names the failing case.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"ports", "extra"},
                                                  std::vector<std::string>{"ports", "--port", "3"},
                                                  std::vector<std::string>{"ports", "--set"}})
        EXPECT_EQ(Run(args).status, 2) << args[1];
    const Result help = Run({"ports", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: kalmio-cli ports [--set N]"), std::string::npos);
}

}  // namespace

#endif
