// Port.txt that is not a plain file: the commands that read or store it must not wait on it.
#include <gtest/gtest.h>

#include "Process.h"

#ifdef KALMIO_HAVE_SERIAL

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "FileText.h"

namespace {

namespace fs = std::filesystem;

TEST(PortFileNotPlain, ANamedPipeIsNoPortAndNothingWaitsOnIt)
{
    // The folder name carries the process id, so two runs of this test binary at the same time do
    // not share a Port.txt.
    const fs::path dir = fs::temp_directory_path() / ("kalmio-port-fifo-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Port.txt is made a named pipe, and opening a pipe for reading blocks until a writer appears,
    // so a command that opens it as it would a plain file hangs.
    ASSERT_EQ(mkfifo((dir / "Port.txt").c_str(), 0644), 0);
    // Each case gives the command's arguments, its expected exit status and a text its standard
    // error must contain. The two readers report no usable port with 2, and ports --set refuses to
    // store with 1.
    const struct { std::string args; int status; std::string message; } cases[] = {
        {"calibration save " + (dir / "x.cal").string() + " --master a --number b", 2, "no usable COM port in"},
        {"transfer kora2-qx", 2, "no usable COM port in"},
        {"ports --set 3", 1, "The file " + (dir / "Port.txt").string() + " could not be saved: it is not a regular file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // timeout kills a hanging command after 10 s and exits with 124; standard error goes to a
        // file so the message can be checked.
        const std::string cmd = "KALMIO_HOME=" + dir.string() + " timeout 10 " + KALMIO_CLI + " " + c.args +
                                " >/dev/null 2>" + (dir / "err").string();
        const int rc = kalmio::test::RunShell(cmd);
        // A status of 128 or more is taken as an end by a signal, and it stops the whole test.
        ASSERT_LT(rc, 128);
        EXPECT_NE(rc, 124) << "still waiting on the pipe after 10 s";
        EXPECT_EQ(rc, c.status);
        EXPECT_NE(kalmio::test::ReadAll(dir / "err").find(c.message), std::string::npos)
            << kalmio::test::ReadAll(dir / "err");
    }
    // None of the commands may replace or remove the pipe.
    EXPECT_TRUE(fs::is_fifo(dir / "Port.txt"));
    fs::remove_all(dir);
}

}  // namespace

#endif
