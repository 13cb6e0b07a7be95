#include "core/files/FileWriter.h"
#include "core/files/StreamedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <system_error>
#include <vector>

#include "core/base/Encoding.h"

namespace kalmio {

namespace {

std::string ErrnoText(int err) { return std::generic_category().message(err); }

std::string PathText(const std::filesystem::path& p) { return Utf8ToCp1252(p.string()); }

// The temporary files of the writes in progress, as fixed C strings a signal handler may
// read: a slot is filled, then marked in use; the handler only reads marked slots.
constexpr std::size_t kTempSlots = 16;
constexpr std::size_t kTempPathMax = 4096;
struct TempSlot {
    std::atomic<bool> claimed{false};  // owned by one write
    std::atomic<bool> live{false};     // `path` names a file to remove
    char path[kTempPathMax];
};
TempSlot g_temps[kTempSlots];
static_assert(std::atomic<bool>::is_always_lock_free);

// A slot for `path`, or nullptr when all are taken or the path is too long (the write
// goes on; only the clean-up on a signal is then not possible).
TempSlot* ClaimSlot(const std::string& path)
{
    if (path.size() >= kTempPathMax) return nullptr;
    for (TempSlot& slot : g_temps) {
        bool expected = false;
        if (!slot.claimed.compare_exchange_strong(expected, true)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.live.store(true);
        return &slot;
    }
    return nullptr;
}

void ReleaseSlot(TempSlot* slot)
{
    if (!slot) return;
    slot->live.store(false);
    slot->claimed.store(false);
}

// A written file: the link `path` names, followed to its end (the file need not exist);
// `path` itself when it is no link. Empty with `err` set for a loop of links.
std::filesystem::path FollowLinks(std::filesystem::path path, int& err)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        // As the kernel's protected links rule: in a sticky folder others can write to (/tmp),
        // a link is followed only when it is the user's own or the folder owner's; another
        // user's link there could point the write at any file of this user.
        struct stat folder;
        const std::filesystem::path holder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
        if (::stat(holder.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) &&
            st.st_uid != ::geteuid() && st.st_uid != folder.st_uid) {
            err = EACCES;
            return {};
        }
        std::error_code ec;
        const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
        if (ec) {
            err = ec.value();
            return {};
        }
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    err = ELOOP;
    return {};
}

// Creates a new file ".kalmio-XXXXXX" in `dir` (short, so any name the folder accepts
// can be written) with the permissions a new file gets; its path in `tmp`.
int CreateTemp(const std::filesystem::path& dir, TempSlot*& slot, std::filesystem::path& tmp)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device rd;
    std::minstd_rand gen(rd());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".kalmio-";
        for (int k = 0; k < 6; ++k) name += kChars[gen() % (sizeof kChars - 1)];
        tmp = (dir.empty() ? std::filesystem::path(".") : dir) / name;
        slot = ClaimSlot(tmp.string());
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        const int err = errno;
        ReleaseSlot(slot);
        slot = nullptr;
        if (err != EEXIST) {
            errno = err;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, std::string_view content, int& err)
{
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

extern "C" void RemoveTempsAndEnd(int sig)
{
    RemoveTempFilesNow();
    // The handler was reset to the default action on entry: the signal, raised again,
    // ends the process once this handler returns.
    std::raise(sig);
}

}  // namespace

namespace {

// The one way a file is written: what `stream` writes into the open file, or what `produce`
// writes by name (exactly one of them is given).
FileResult Replace(const std::filesystem::path& path, const std::function<bool(int fd, int& err)>* stream,
                   const FileProducer* produce)
{
    namespace fs = std::filesystem;
    auto failText = [&](const std::string& reason) {
        FileResult r;
        r.error = "The file " + PathText(path) + " could not be saved: " + reason + ".";
        return r;
    };
    auto fail = [&](int err) { return failText(ErrnoText(err)); };
    // A link is written through, to the file it names; a link to a file that does not
    // exist yet creates that file and keeps the link.
    int linkError = 0;
    const fs::path target = FollowLinks(path, linkError);
    if (target.empty()) return fail(linkError);

    // An existing file keeps its permissions, and one without any write permission is
    // not replaced, as opening it for writing would be refused.
    struct stat existing;
    bool keep = false;
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return fail(EISDIR);
        if (!S_ISREG(existing.st_mode)) {
            std::string produced;  // a device's or pipe's bytes, produced first
            if (produce) {
                // Produced in the temporary folder, then written into the target as bytes.
                TempSlot* slot = nullptr;
                fs::path tmp;
                std::error_code ec;
                const int fd = CreateTemp(fs::temp_directory_path(ec), slot, tmp);
                if (fd < 0) return fail(errno ? errno : EIO);
                std::string reason = (*produce)(tmp);
                ::close(fd);
                if (reason.empty()) {
                    const FileResult read = ReadFileLimited(tmp, produced);
                    if (!read.ok) reason = read.error;
                }
                ::unlink(tmp.c_str());
                ReleaseSlot(slot);
                if (!reason.empty()) return failText(reason);
            }
            // A device or a pipe is written into, never replaced by a file.
            const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) return fail(errno);
            int err = 0;
            bool ok = produce ? WriteAll(fd, produced, err) : (*stream)(fd, err);
            if (::close(fd) != 0 && ok) {
                ok = false;
                err = errno;
            }
            if (!ok) return fail(err ? err : EIO);
            return {true, {}};
        }
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail(EACCES);
        keep = true;
    }

    // Written beside the target and renamed over it, so that a failed write never leaves
    // a cut-off file behind.
    TempSlot* slot = nullptr;
    fs::path tmp;
    const int fd = CreateTemp(target.parent_path(), slot, tmp);
    if (fd < 0) return fail(errno ? errno : EIO);
    int err = 0;
    std::string reason;
    bool ok = true;
    if (produce) {
        // The producer writes the file by its name; the descriptor stays open for the
        // permissions below.
        reason = (*produce)(tmp);
        ok = reason.empty();
    } else {
        ok = (*stream)(fd, err);
    }
    if (ok && keep && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        // The copy would not keep the file's permissions: it is not put in its place.
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) ::unlink(tmp.c_str());
    ReleaseSlot(slot);
    if (!reason.empty()) return failText(reason);
    if (!ok) return fail(err ? err : EIO);
    return {true, {}};
}

}  // namespace

FileResult WriteFileReplacing(const std::filesystem::path& path, std::string_view content)
{
    const std::function<bool(int, int&)> stream = [content](int fd, int& err) { return WriteAll(fd, content, err); };
    return Replace(path, &stream, nullptr);
}

FileResult WriteFileReplacingStreamed(const std::filesystem::path& path,
                                      const std::function<bool(int fd, int& err)>& stream)
{
    return Replace(path, &stream, nullptr);
}

FileResult WriteFileReplacingWith(const std::filesystem::path& path, const FileProducer& produce)
{
    return Replace(path, nullptr, &produce);
}

FileResult ReadFileLimited(const std::filesystem::path& path, std::string& out, std::size_t limit, bool allowStdin,
                           bool regularFileOnly)
{
    FileResult r;
    out.clear();
    const bool stdinRead = allowStdin && path == "-";
    errno = 0;
    std::FILE* f = nullptr;
    if (stdinRead) {
        f = stdin;
    } else if (regularFileOnly) {
        // Opened without waiting: a named pipe nobody writes into would block the opening.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        // (A folder opens and then fails to read, with its own reason.)
        if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            ::close(fd);
            r.error = "The file " + PathText(path) + " could not be opened: it is not a regular file.";
            return r;
        }
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            f = ::fdopen(fd, "rb");
            if (!f) ::close(fd);
        }
    } else {
        f = std::fopen(path.c_str(), "rb");
    }
    if (!f) {
        r.error = "The file " + PathText(path) + " could not be opened: " + ErrnoText(errno ? errno : EIO) + ".";
        return r;
    }
    const auto tooLarge = [&] {
        const bool megabytes = limit >= (std::size_t{1} << 20) && limit % (std::size_t{1} << 20) == 0;
        r.error = "The file " + PathText(path) + " is too large: more than " +
                  (megabytes ? std::to_string(limit >> 20) + " MB" : std::to_string(limit) + " bytes") +
                  " cannot be read.";
    };
    bool bad = false, large = false;
    int err = 0;
    try {
        // The text is held once, in a string of its own size (and the two bytes of a line
        // end the evaluation adds): a file's size is known beforehand; a pipe's text is
        // gathered in blocks and put together once it is all there, instead of in a string
        // that doubles as it grows.
        bool sized = false;
        if (!stdinRead) {
            std::error_code sizeError;
            const auto size = std::filesystem::file_size(path, sizeError);
            if (!sizeError && size > limit) large = true;
            else if (!sizeError) out.reserve(static_cast<std::size_t>(size) + 2);
            sized = !sizeError;
        } else if (struct stat st {}; ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
            const off_t at = ::lseek(::fileno(f), 0, SEEK_CUR);
            const auto left = static_cast<std::uint64_t>(st.st_size - (at > 0 ? at : 0));
            if (left > limit) large = true;
            else out.reserve(static_cast<std::size_t>(left) + 2);
            sized = true;
        }
        constexpr std::size_t kBlock = std::size_t{1} << 20;
        std::vector<std::string> blocks;
        std::size_t total = 0;
        std::vector<char> buf(std::size_t{1} << 16);
        std::size_t got;
        while (!large && (got = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
            if (total + got > limit) {
                large = true;
                break;
            }
            total += got;
            if (sized) {
                out.append(buf.data(), got);
                continue;
            }
            if (blocks.empty() || blocks.back().size() + got > kBlock) {
                blocks.emplace_back();
                blocks.back().reserve(kBlock);
            }
            blocks.back().append(buf.data(), got);
        }
        bad = !large && std::ferror(f) != 0;
        err = errno;
        if (!sized && !large && !bad) {
            out.reserve(total + 2);
            for (std::string& block : blocks) {
                out += block;
                std::string().swap(block);
            }
        }
    } catch (const std::bad_alloc&) {
        large = true;
    }
    if (!stdinRead) std::fclose(f);
    if (large) {
        std::string().swap(out);
        tooLarge();
        return r;
    }
    if (bad) {
        r.error = "The file " + PathText(path) + " could not be read: " + ErrnoText(err ? err : EIO) + ".";
        return r;
    }
    r.ok = true;
    return r;
}

void InstallTempFileCleanup()
{
    // A file size limit makes a write fail (EFBIG) and the save report it, instead of
    // ending the program in the middle of the write.
    {
        struct sigaction old;
        if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL)
            ::signal(SIGXFSZ, SIG_IGN);
    }
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction old;
        if (::sigaction(sig, nullptr, &old) != 0) continue;
        // A signal the program ignores or handles itself is left to it.
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction act;
        std::memset(&act, 0, sizeof act);
        act.sa_handler = RemoveTempsAndEnd;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &act, nullptr);
    }
}

void RemoveTempFilesNow() noexcept
{
    const int savedErrno = errno;
    for (TempSlot& slot : g_temps)
        if (slot.live.load()) ::unlink(slot.path);
    errno = savedErrno;
}

}  // namespace kalmio
