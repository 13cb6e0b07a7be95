// The one file writer and the bounded file reader: links, long names, devices, permissions,
// files a library writes by name, the clean-up of temporary files on a termination signal, size bounds and read errors.
#include <gtest/gtest.h>

#include "FileText.h"
#include "Process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/files/FileWriter.h"

using namespace kalmio;
namespace fs = std::filesystem;

namespace {

using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

class Files : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("kalmio-files-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Names in the folder other than `except`: what a write left behind.
    std::vector<std::string> Leftovers(std::initializer_list<std::string> except) const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (std::find(except.begin(), except.end(), n) == except.end()) names.push_back(n);
        }
        return names;
    }
};

}  // namespace

TEST_F(Files, LinksAreWrittenThroughAndDanglingOnesCreateTheirTarget)
{
    // A link to a file not yet there (relative, through a second link): the file is
    // created where the last link points and both links stay links.
    fs::create_directories(dir / "sub");
    fs::create_symlink("sub/second.mes", dir / "first.mes");
    fs::create_symlink("real.mes", dir / "sub" / "second.mes");
    ASSERT_TRUE(WriteFileReplacing(dir / "first.mes", "new").ok);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "first.mes")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "sub" / "second.mes")));
    EXPECT_EQ(ReadAll(dir / "sub" / "real.mes"), "new");
    ASSERT_TRUE(WriteFileReplacing(dir / "first.mes", "newer").ok);
    EXPECT_EQ(ReadAll(dir / "sub" / "real.mes"), "newer");

    // A link into a missing folder, and a loop of links, are reported; nothing changes.
    fs::create_symlink("nowhere/x.mes", dir / "lost.mes");
    FileResult r = WriteFileReplacing(dir / "lost.mes", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "The file " + (dir / "lost.mes").string() + " could not be saved: No such file or directory.");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "lost.mes")));
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    r = WriteFileReplacing(dir / "loop-a", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("could not be saved: Too many levels of symbolic links."), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "loop-a")));
    EXPECT_TRUE(Leftovers({"first.mes", "sub", "lost.mes", "loop-a", "loop-b"}).empty());
}

// In a sticky folder others can write to (as /tmp), another user's link is not followed: it
// could point the write at any file of the user. The user's own link there still is.
TEST_F(Files, AnotherUsersLinkInASharedStickyFolderIsNotFollowed)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteAll(dir / "victim.txt", "the user's own file");
    fs::create_symlink(dir / "victim.txt", shared / "readings.csv");
    ASSERT_EQ(::lchown((shared / "readings.csv").c_str(), 65534, 65534), 0);
    const FileResult planted = WriteFileReplacing(shared / "readings.csv", "1,2\r\n");
    EXPECT_FALSE(planted.ok);
    EXPECT_NE(planted.error.find("readings.csv"), std::string::npos) << planted.error;
    EXPECT_EQ(ReadAll(dir / "victim.txt"), "the user's own file");

    fs::create_symlink(dir / "mine.txt", shared / "mine.csv");
    EXPECT_TRUE(WriteFileReplacing(shared / "mine.csv", "1,2\r\n").ok);
    EXPECT_EQ(ReadAll(dir / "mine.txt"), "1,2\r\n");
}

TEST_F(Files, NamesUpToTheFolderLimitAreWritten)
{
    const long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    for (std::size_t length : {std::size_t{245}, std::size_t{250}, static_cast<std::size_t>(nameMax)}) {
        const std::string name = std::string(length - 4, 'n') + ".mes";
        FileResult r = WriteFileReplacing(dir / name, "readings");
        ASSERT_TRUE(r.ok) << length << ": " << r.error;
        EXPECT_EQ(ReadAll(dir / name), "readings");
        ASSERT_TRUE(WriteFileReplacing(dir / name, "replaced").ok) << length;
        EXPECT_EQ(ReadAll(dir / name), "replaced");
        fs::remove(dir / name);
    }
    EXPECT_TRUE(Leftovers({}).empty());
}

TEST_F(Files, PermissionsAreKeptOrThoseOfANewFile)
{
    // A new file gets what any new file gets here (0666 less the umask).
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(WriteFileReplacing(dir / "new.mes", "x").ok);
    struct stat st;
    ASSERT_EQ(::stat((dir / "new.mes").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);

    // A replaced file keeps its own; a file without write permission is not replaced.
    ::chmod((dir / "new.mes").c_str(), 0604);
    ASSERT_TRUE(WriteFileReplacing(dir / "new.mes", "y").ok);
    ASSERT_EQ(::stat((dir / "new.mes").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    ::chmod((dir / "new.mes").c_str(), 0444);
    FileResult r = WriteFileReplacing(dir / "new.mes", "z");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "The file " + (dir / "new.mes").string() + " could not be saved: Permission denied.");
    EXPECT_EQ(ReadAll(dir / "new.mes"), "y");

    r = WriteFileReplacing(dir, "z");
    EXPECT_EQ(r.error, "The file " + dir.string() + " could not be saved: Is a directory.");
    EXPECT_TRUE(Leftovers({"new.mes"}).empty());
}

TEST_F(Files, APipeIsWrittenIntoNotReplaced)
{
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadAll(fifo); });
    const FileResult r = WriteFileReplacing(fifo, "through the pipe");
    reader.join();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(Leftovers({"pipe"}).empty());
}

TEST_F(Files, AFileWrittenByNameIsProducedBesideTheTargetAndOnlyAGoodOneReplacesIt)
{
    WriteAll(dir / "book.xlsx", "good");
    ::chmod((dir / "book.xlsx").c_str(), 0640);
    // The producer gets a new empty file in the target's folder, writes it by name and fails
    // halfway: the old file stays, nothing is left behind, the reason is said.
    fs::path given;
    FileResult r = WriteFileReplacingWith(dir / "book.xlsx", [&](const fs::path& tmp) {
        given = tmp;
        EXPECT_TRUE(fs::is_regular_file(tmp));
        EXPECT_EQ(fs::file_size(tmp), 0u);
        WriteAll(tmp, "half");
        return std::string("disk full");
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "The file " + (dir / "book.xlsx").string() + " could not be saved: disk full.");
    EXPECT_EQ(given.parent_path(), dir);
    EXPECT_EQ(ReadAll(dir / "book.xlsx"), "good");
    EXPECT_TRUE(Leftovers({"book.xlsx"}).empty());

    // A good one replaces the file and keeps its permissions.
    r = WriteFileReplacingWith(dir / "book.xlsx", [](const fs::path& tmp) {
        WriteAll(tmp, "new book");
        return std::string();
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ReadAll(dir / "book.xlsx"), "new book");
    struct stat st;
    ASSERT_EQ(::stat((dir / "book.xlsx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(Leftovers({"book.xlsx"}).empty());

    // Into a pipe: produced in the temporary folder, then its bytes written into the pipe.
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadAll(fifo); });
    r = WriteFileReplacingWith(fifo, [&](const fs::path& tmp) {
        given = tmp;
        WriteAll(tmp, "through the pipe");
        return std::string();
    });
    reader.join();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(received, "through the pipe");
    EXPECT_FALSE(fs::exists(given));
    EXPECT_TRUE(Leftovers({"book.xlsx", "pipe"}).empty());
}

TEST_F(Files, TerminationSignalsRemoveTheTemporaryFilesOfWritesInProgress)
{
    const fs::path target = dir / "big.mes";
    const std::string content(16u << 20, 'r');
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        test::Process child([&] {
            InstallTempFileCleanup();
            for (;;) WriteFileReplacing(target, content);
            return 0;
        });
        ASSERT_GT(child.Pid(), 0);
        // Wait for a temporary file, then end the child in the middle of a write.
        bool seen = false;
        for (int i = 0; i < 20000 && !seen; ++i) {
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().filename().string().rfind(".kalmio-", 0) == 0) seen = true;
            if (!seen) ::usleep(100);
        }
        child.Signal(sig);
        const test::ProcessResult ended = child.Wait();
        EXPECT_TRUE(seen);
        ASSERT_EQ(ended.status, 128 + sig) << "ended by the signal";
        EXPECT_TRUE(Leftovers({"big.mes"}).empty()) << sig;
        if (fs::exists(target)) {
            EXPECT_EQ(fs::file_size(target), content.size());
        }
    }
}

TEST_F(Files, SignalsTheProgramHandlesItselfAreLeftToIt)
{
    test::Process child([&] {
        std::signal(SIGHUP, SIG_IGN);
        InstallTempFileCleanup();
        std::raise(SIGHUP);
        // Nothing in progress: nothing to remove, a finished file stays.
        WriteFileReplacing(dir / "kept.mes", "x");
        RemoveTempFilesNow();
        return fs::exists(dir / "kept.mes") ? 0 : 1;
    });
    EXPECT_EQ(child.Wait().status, 0);
}

// The standard input ("-"), from a pipe of unknown length or redirected from a file: the
// text arrives whole and is held in a string of its own size (room for the line end the
// evaluation adds), not in one that doubled while it grew; beyond the bound it is refused.
TEST_F(Files, StandardInputIsReadWholeIntoAStringOfItsSize)
{
    std::string text;
    for (int i = 1; i <= 200000; ++i) text += std::to_string(i) + ":  12.5 ym FE\r\n";   // about 3.6 MB
    WriteAll(dir / "printout.txt", text);
    struct Case {
        const char* name;
        bool piped;
        std::size_t limit;
        int status;   // 0 whole and tight, 1 wrong text, 2 string too large, 3 refused
    };
    for (const Case& c : {Case{"pipe", true, kMaxReadFileBytes, 0}, Case{"file", false, kMaxReadFileBytes, 0},
                          Case{"pipe beyond the bound", true, 1u << 20, 3}}) {
        SCOPED_TRACE(c.name);
        int fds[2] = {-1, -1};
        if (c.piped) {
            ASSERT_EQ(::pipe(fds), 0);
        }
        kalmio::test::Process reader([&] {
            if (c.piped) {
                ::dup2(fds[0], 0);
                ::close(fds[1]);
            } else {
                const int fd = ::open((dir / "printout.txt").c_str(), O_RDONLY);
                ::dup2(fd, 0);
            }
            std::string out;
            const FileResult r = ReadFileLimited("-", out, c.limit, true);
            if (!r.ok) return 3;
            if (out != text) return 1;
            return out.capacity() <= text.size() + 16 ? 0 : 2;
        });
        if (c.piped) {
            ::close(fds[0]);
            // Written in small pieces, as a pipe from another program brings it (a reader
            // that refused the text has gone: the write fails instead of ending the test).
            const auto previous = std::signal(SIGPIPE, SIG_IGN);
            for (std::size_t at = 0; at < text.size(); at += 4096)
                if (::write(fds[1], text.data() + at, std::min<std::size_t>(4096, text.size() - at)) < 0) break;
            ::close(fds[1]);
            std::signal(SIGPIPE, previous);
        }
        EXPECT_EQ(reader.Wait().status, c.status);
    }
}

TEST_F(Files, ReadingIsBoundedAndEveryFailureNamesTheFile)
{
    WriteAll(dir / "ten.txt", "0123456789");
    std::string out;
    FileResult r = ReadFileLimited(dir / "ten.txt", out, 10);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(out, "0123456789");
    r = ReadFileLimited(dir / "ten.txt", out, 9);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(r.error, "The file " + (dir / "ten.txt").string() + " is too large: more than 9 bytes cannot be read.");

    // A device without end and a sparse file beyond the bound are refused.
    r = ReadFileLimited("/dev/zero", out, 1u << 20);
    EXPECT_EQ(r.error, "The file /dev/zero is too large: more than 1 MB cannot be read.");
    {
        std::FILE* f = std::fopen((dir / "sparse.mes").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(f), static_cast<off_t>(kMaxReadFileBytes) + 1), 0);
        std::fclose(f);
    }
    r = ReadFileLimited(dir / "sparse.mes", out);
    EXPECT_EQ(r.error, "The file " + (dir / "sparse.mes").string() + " is too large: more than 64 MB cannot be read.");

    r = ReadFileLimited(dir / "missing.mes", out);
    EXPECT_EQ(r.error, "The file " + (dir / "missing.mes").string() + " could not be opened: No such file or directory.");
    r = ReadFileLimited(dir, out);
    EXPECT_EQ(r.error, "The file " + dir.string() + " could not be read: Is a directory.");
    if (::geteuid() != 0) {  // root reads any file
        ::chmod((dir / "ten.txt").c_str(), 0);
        r = ReadFileLimited(dir / "ten.txt", out);
        EXPECT_EQ(r.error, "The file " + (dir / "ten.txt").string() + " could not be opened: Permission denied.");
    }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(Files, MemoryThatCannotHoldTheFileCountsAsTooLarge)
{
    // Below the size bound, but more than the process may allocate.
    {
        std::FILE* f = std::fopen((dir / "sparse.mes").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(f), 200 << 20), 0);
        std::fclose(f);
    }
    test::Process child([&] {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (16u << 20);
        rlimit rl{limit, limit};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &rl) != 0) return 2;
        std::string out;
        const FileResult r = ReadFileLimited(dir / "sparse.mes", out, std::size_t{256} << 20);
        return !r.ok && r.error.find("is too large") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(child.Wait().status, 0);
}
#endif
