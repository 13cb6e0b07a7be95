// kalmio-cli against what goes wrong outside it: a file size limit during a save, a reader
// that has gone away, a named pipe without writer, a capture file and a failed start.
#include <gtest/gtest.h>

#include "FileText.h"
#include "Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace {

using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kData = fs::path(KALMIO_TEST_DATA) / "evaluate";

// How the child's standard output is set up before the program starts.
enum class Stdout { File, Null, ClosedPipe };

struct CliResult {
    int status = -1;  // exit status; 128 + N when ended by signal N
    std::string out, err;
};

// One temporary folder for the program folder, the files and the outputs.
class CliFaults : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "kalmio-probe-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "home");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Runs kalmio-cli with `args`, KALMIO_HOME, LC_ALL=C and `env` set, its standard output
    // as `how` says, a file size limit, and at most `limit` long.
    CliResult Cli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
            Stdout how = Stdout::File, rlim_t fileSizeLimit = RLIM_INFINITY, std::chrono::milliseconds limit = 60s)
    {
        kalmio::test::Command command({KALMIO_CLI});
        command.argv.insert(command.argv.end(), args.begin(), args.end());
        command.env = env;
        command.env["KALMIO_HOME"] = (dir / "home").string();
        command.env["LC_ALL"] = "C";
        command.out = how == Stdout::ClosedPipe ? kalmio::test::Stream::ClosedPipe()
                      : how == Stdout::Null     ? kalmio::test::Stream::Null()
                                                : kalmio::test::Stream::Capture();
        command.inChild = [fileSizeLimit] {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        command.timeoutMs = static_cast<int>(limit.count());
        const kalmio::test::ProcessResult r = kalmio::test::Run(std::move(command));
        if (r.timedOut) ADD_FAILURE() << "process did not end in time";
        return {r.timedOut ? -1 : r.status, r.out, r.err};
    }

    std::vector<std::string> TemporaryFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(".kalmio-", 0) == 0) names.push_back(e.path().filename());
        return names;
    }

    // A .mes text of `n` readings, large enough for a save to pass a small file size limit.
    static std::string ManyReadings(int n)
    {
        std::string text;
        for (int i = 1; i <= n; ++i) text += std::to_string(i) + ": " + std::to_string(10 + i % 7) + ".5 \xb5m\r\n";
        return text;
    }
};

// A save that passes the process's file size limit (ulimit -f) is a failed save with a
// message: the program is not killed by SIGXFSZ, leaves no temporary file beside the
// target, and the existing file stays as it was.
TEST_F(CliFaults, FileSizeLimitDuringASaveIsAFailedSaveWithoutLeftovers)
{
    const fs::path good = dir / "good.mes";
    ASSERT_EQ(Cli({"evaluate", "--printout", "--save", good.string(), (kData / "kora2.in").string()}).status, 0);
    const std::string before = ReadAll(good);
    WriteAll(dir / "many.mes", ManyReadings(20000));
    const CliResult r = Cli({"evaluate", "--save", good.string(), (dir / "many.mes").string()}, {}, Stdout::Null, 64 * 1024);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("could not be saved: File too large."), std::string::npos) << r.err;
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(ReadAll(good), before);
}

// Output into a pipe whose reader has gone (kalmio-cli ... | head -c1): the program says so
// and exits 1, and the save it was asked for still happens, as with a full output device.
TEST_F(CliFaults, ClosedPipeIsAnOutputErrorAndTheSaveStillHappens)
{
    const fs::path saved = dir / "o.mes";
    const CliResult r = Cli({"evaluate", "--printout", "--save", saved.string(), (kData / "kora2.in").string()}, {},
                      Stdout::ClosedPipe);
    EXPECT_EQ(r.status, 1) << "ended by signal " << r.status - 128;
    EXPECT_NE(r.err.find("kalmio-cli: the output could not be written: Broken pipe."), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(saved).substr(0, 12), "Customer :\r\n");
}

// A named pipe that nobody writes into (chosen by mistake in File -> Open, which reads
// .mes files as evaluate does) does not hang the program: it ends with a message.
TEST_F(CliFaults, NamedPipeWithoutWriterEndsWithAMessage)
{
    const fs::path fifo = dir / "fifo.mes";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const CliResult r = Cli({"evaluate", fifo.string()}, {}, Stdout::File, RLIM_INFINITY, 10s);
    EXPECT_NE(r.status, -1) << "still waiting after 10 s";
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err, "");
}

#ifdef KALMIO_HAVE_SERIAL

class CliFaultsTransfer : public CliFaults {
protected:
    fs::path Link() const { return dir / "ttyA"; }
    CliResult Transfer(std::vector<std::string> args)
    {
        args.insert(args.begin(), "transfer");
        return Cli(args, {{"KALMIO_COM3", Link().string()}});
    }
};

// The capture file keeps what came in an earlier run until something arrives: a port that
// cannot be opened does not empty it.
TEST_F(CliFaultsTransfer, CaptureFileIsNotEmptiedWhenThePortCannotBeOpened)
{
    const fs::path capture = dir / "capture.txt";
    const std::string earlier = ReadAll(kData / "kora2.in");
    WriteAll(capture, earlier);
    const CliResult r = Transfer({"kora2-fn", "--port", "3", "--capture", capture.string()});  // no simulator
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_EQ(ReadAll(capture), earlier);
}

// The files a transfer writes may not be one another (compared as files): refused as a
// usage fault before the port is opened, and the files that were there stay.
TEST_F(CliFaultsTransfer, OutputsThatAreOneFileAreRefused)
{
    const fs::path kept = dir / "same.mes";
    WriteAll(kept, "earlier readings");
    for (const auto& [a, b] : {std::pair<std::string, std::string>{"--save", "--capture"}, {"--save", "--capture-raw"},
                               {"--capture", "--capture-raw"}}) {
        const CliResult r = Transfer({"kora2-fn", "--port", "3", a, kept.string(), b, (dir / "." / "same.mes").string()});
        EXPECT_EQ(r.status, 2) << a << " " << b << ": " << r.err;
        EXPECT_NE(r.err.find("are the same file"), std::string::npos) << r.err;
        EXPECT_EQ(ReadAll(kept), "earlier readings");
    }
}

#endif  // KALMIO_HAVE_SERIAL

}  // namespace
