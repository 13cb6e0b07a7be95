// kalmio-sim on its own, driven through its pseudo-terminal like a program would.
#include <gtest/gtest.h>

#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SimOnly : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<kalmio::test::Process> sim;

    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "kalmio-sim-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so tmpl then holds the folder it created.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        if (sim) {
            // The simulator is stopped and waited for before the folder is removed, so it does not
            // outlive the test.
            sim->Signal(SIGTERM);
            sim->Wait();
        }
        fs::remove_all(dir);
    }
    void Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), std::string(KALMIO_BIN_DIR) + "/" + KALMIO_SIM);
        // --link and --log always go after the test's own arguments, pointing into the test
        // folder.
        args.insert(args.end(), {"--link", (dir / "tty").string(), "--log", (dir / "log").string()});
        kalmio::test::Command command(args);
        command.out = command.err = kalmio::test::Stream::Inherit();
        sim = std::make_unique<kalmio::test::Process>(std::move(command));
        // The simulator makes the link only once its pseudo-terminal exists, so waiting up to 3000
        // ms for it orders every open after that.
        ASSERT_TRUE(sim->WaitUntil([&] { return fs::is_symlink(dir / "tty"); }, 3000));
    }
    // Opens the instrument's line raw, as the program would.
    int OpenLine(speed_t speed)
    {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling
        // terminal.
        const int fd = open((dir / "tty").c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(fd, &t);
        // Raw mode turns off echo, line editing and CR/LF translation, so "\r\n" arrives and
        // leaves byte for byte.
        cfmakeraw(&t);
        // This speed is what the simulator paces its output at and logs in its "cmd" lines, such
        // as "38400,n,8,1".
        cfsetspeed(&t, speed);
        tcsetattr(fd, TCSANOW, &t);
        return fd;
    }
    static std::string ReadUntil(int fd, const std::string& end, std::chrono::milliseconds limit)
    {
        std::string got;
        const auto stop = std::chrono::steady_clock::now() + limit;
        // The loop ends when the end text has arrived or the limit has passed and returns all that
        // came, which may stop short of the end text. The 20 ms poll keeps the deadline checked
        // while the line is silent.
        while (got.find(end) == std::string::npos && std::chrono::steady_clock::now() < stop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
                char buf[512];
                const ssize_t n = read(fd, buf, sizeof buf);
                if (n > 0) got.append(buf, static_cast<std::size_t>(n));
            }
        }
        return got;
    }
    std::string Log()
    {
        std::ifstream in(dir / "log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(SimOnly, HandshakeFamilySendsStartMessageThenThePrintoutOnRequest)
{
    Start({"kora2-vantage", "--count", "3", "--fast", "--start-delay", "50", "--low", "90"});
    const int fd = OpenLine(B38400);
    // The handshake instrument sends "$s$" on its own before any request.
    EXPECT_EQ(ReadUntil(fd, "$s$", 3s), "$s$");
    // The printout follows only this 10-byte request.
    ASSERT_EQ(write(fd, "$lima0i$\r\n", 10), 10);
    const std::string printout = ReadUntil(fd, "End\r\n", 3s);
    // rfind from position 0 checks that the printout starts with the header.
    EXPECT_EQ(printout.rfind("HOLTAR-SENSOR\r\n", 0), 0u) << printout;
    EXPECT_NE(printout.find("Low  : 90 ym\r\n"), std::string::npos) << printout;
    EXPECT_NE(printout.find("   3: "), std::string::npos) << printout;
    EXPECT_NE(printout.find(" ym FE\r\n"), std::string::npos) << printout;
    close(fd);
    // The pause gives the simulator time to log the close before the log is read.
    std::this_thread::sleep_for(100ms);
    const std::string log = Log();
    EXPECT_NE(log.find("cmd 38400,n,8,1 $lima0i$<CR><LF>"), std::string::npos) << log;
    EXPECT_NE(log.find("close"), std::string::npos) << log;
}

TEST_F(SimOnly, PacedAtTheBaudRateTheProgramSet)
{
    // 120 bytes at 1200 baud take about one second; unpaced they take nothing.
    Start({"kora2-fn", "--count", "2", "--start-delay", "0"});
    const int fd = OpenLine(B1200);
    const auto start = std::chrono::steady_clock::now();
    const std::string printout = ReadUntil(fd, "End\r\n", 5s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(fd);
    ASSERT_NE(printout.find("End\r\n"), std::string::npos);
    // At 1200 baud about 120 bytes pass per second. A 240-byte printout must therefore take more
    // than 0.6 × 240 / 120 = 1.2 s, which an unpaced line would not.
    EXPECT_GT(seconds, 0.6 * static_cast<double>(printout.size()) / 120.0);
}

TEST_F(SimOnly, SilentInstrumentNeverAnswers)
{
    Start({"kora3-cable", "--silent"});
    const int fd = OpenLine(B9600);
    ASSERT_EQ(write(fd, "$lim10\n\r", 8), 8);
    // "x" is never expected, so the read runs the full 700 ms and any byte at all fails the test.
    EXPECT_EQ(ReadUntil(fd, "x", 700ms), "");
    close(fd);
}

}  // namespace
