#include "core/online/Journal.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/Encoding.h"
#include "core/data/Workspace.h"

namespace kalmio {

namespace {

constexpr const char* kJournalHeading = "KALMIO ONLINE JOURNAL 1";
constexpr std::size_t kMostHolderBytes = 200;

std::string Reason() { return std::strerror(errno); }

std::string Shown(const std::filesystem::path& path) { return Utf8ToCp1252(path.string()); }

// Who holds the lock, as the refusal of another run names it.
std::string ThisHolder()
{
    return std::string(program_invocation_short_name) + ", process " + std::to_string(::getpid());
}

// The lock file's text with anything but printable ASCII shown as "?".
std::string HolderIn(int fd)
{
    char buf[kMostHolderBytes];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    std::string holder;
    for (ssize_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(buf[i]);
        if (c == '\n') break;
        holder += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return holder.empty() ? std::string("another program") : holder;
}

bool AllDigits(std::string_view text)
{
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A free name beside `path` for a journal that could not be read whole.
std::filesystem::path SetAsideName(const std::filesystem::path& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path.filename().string() + ".unreadable-" + stamp;
    for (int n = 1;; ++n) {
        const std::filesystem::path candidate = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) return candidate;
    }
}

// Cuts a record the crash cut off from the end of the file, so that a record appended
// next stands on a line of its own. Reads only the file's end.
bool DropCutOffRecord(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    char buf[4096];
    for (off_t end = st.st_size; end > 0;) {
        const off_t start = end > static_cast<off_t>(sizeof buf) ? end - static_cast<off_t>(sizeof buf) : 0;
        if (::pread(fd, buf, static_cast<std::size_t>(end - start), start) != end - start) return false;
        for (off_t i = end - start - 1; i >= 0; --i) {
            if (buf[i] != '\n') continue;
            char before = 0;
            if (i > 0) before = buf[i - 1];
            else if (start > 0 && ::pread(fd, &before, 1, start - 1) != 1) return false;
            if (before == '\r') return ::ftruncate(fd, start + i + 1) == 0;
        }
        end = start;
    }
    return ::ftruncate(fd, 0) == 0;
}

// The lines of a file, read in blocks: memory for one block and one line, however long
// the file. A line longer than kMostLineBytes is given as one cut line (the caller takes
// it for no record).
class LineReader {
public:
    static constexpr std::size_t kMostLineBytes = 64 * 1024;
    explicit LineReader(int fd) : fd_(fd) {}
    // The next line with its line feed; false at the end of the file (a last line without
    // a line feed is given with `cutOff`), or on a read error (Failed()).
    bool Next(std::string& line, bool& tooLong)
    {
        line.clear();
        tooLong = false;
        for (;;) {
            if (pos_ == filled_) {
                const ssize_t n = ::read(fd_, block_, sizeof block_);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) failed_ = errno;
                if (n <= 0) return false;
                pos_ = 0;
                filled_ = static_cast<std::size_t>(n);
            }
            const char* from = block_ + pos_;
            const void* lf = std::memchr(from, '\n', filled_ - pos_);
            const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1 : filled_ - pos_;
            if (line.size() + take <= kMostLineBytes) line.append(from, take);
            else tooLong = true;
            pos_ += take;
            if (lf) return true;
        }
    }
    int Failed() const { return failed_; }

private:
    int fd_;
    char block_[64 * 1024];
    std::size_t pos_ = 0, filled_ = 0;
    int failed_ = 0;
};

}  // namespace

Journal::Journal(std::filesystem::path programFolder) : SyncFile(::fdatasync), path_(PathIn(programFolder)) {}

Journal::~Journal()
{
    CloseFile();
    Release();
}

std::filesystem::path Journal::PathIn(const std::filesystem::path& programFolder)
{
    return programFolder / kJournalFileName;
}

void Journal::CloseFile()
{
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Journal::Failed(const std::string& what)
{
    error_ = "The journal " + Shown(path_) + " could not be " + what + ": " + Reason() + ".";
}

bool Journal::Acquire()
{
    if (lockFd_ >= 0) return true;
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    const std::filesystem::path lockPath = path_.parent_path() / kJournalLockFileName;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error_ = "The journal " + Shown(lockPath) + " could not be opened: " + Reason() + ".";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error_ = "Another online measurement is running in this program folder (" + HolderIn(fd) +
                 "): its journal " + Shown(path_) + " is in use. End that measurement first.";
        ::close(fd);
        return false;
    }
    const std::string holder = ThisHolder() + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, holder.data(), holder.size(), 0);
    lockFd_ = fd;
    return true;
}

void Journal::Release()
{
    CloseFile();
    if (lockFd_ < 0) return;
    ::close(lockFd_);  // lets the flock go
    lockFd_ = -1;
}

bool Journal::Begin(const std::string& unit, bool millimetreMode)
{
    restoredSet_.Reset();
    CloseFile();
    error_.clear();
    if (!Acquire()) return false;
    // What could not be read is never replaced: it is set aside first.
    if (const std::optional<JournalContents> old = Read(path_.parent_path()); old && !old->ReadWhole()) {
        const std::filesystem::path aside = SetAsideName(path_);
        if (::rename(path_.c_str(), aside.c_str()) != 0) {
            Failed("set aside");
            return false;
        }
    }
    unsynced_ = false;
    everSynced_ = false;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) file_ = ::fdopen(fd, "wb");
    written_ = file_ != nullptr;
    if (!file_) {
        Failed("written");
        if (fd >= 0) ::close(fd);
        return false;
    }
    return Append(kJournalHeading) && SetUnit(unit, millimetreMode);
}

bool Journal::SetUnit(const std::string& unit, bool millimetreMode)
{
    return Append("U " + unit) && Append(millimetreMode ? "M 1" : "M 0");
}

bool Journal::Reading(const std::string& row) { return Append("R " + row); }

bool Journal::Deletion(std::size_t row) { return Append("D " + std::to_string(row)); }

bool Journal::SyncNow()
{
    unsynced_ = false;
    ++syncs_;
    if (SyncFile(::fileno(file_)) != 0) {
        Failed("written");
        CloseFile();
        return false;
    }
    return true;
}

bool Journal::Sync()
{
    if (!file_) return false;
    if (!unsynced_) return true;
    return SyncNow();
}

bool Journal::SyncDue(std::int64_t nowMs)
{
    if (!file_) return false;
    if (MsUntilSyncDue(nowMs) != 0) return true;
    everSynced_ = true;
    lastSyncMs_ = nowMs;
    return SyncNow();
}

int Journal::MsUntilSyncDue(std::int64_t nowMs) const
{
    if (!file_ || !unsynced_) return -1;
    if (!everSynced_) return 0;
    const std::int64_t due = lastSyncMs_ + kJournalSyncIntervalMs - nowMs;
    return due <= 0 ? 0 : static_cast<int>(due);
}

bool Journal::End()
{
    const bool ok = Append("E") && Sync();
    CloseFile();
    // A journal that could not be marked ended (it failed during the run) would be taken for
    // one whose run did not end; the run's readings are safe by now.
    if (!ok && written_ && Held()) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    written_ = false;
    Release();
    return ok;
}

bool Journal::Append(const std::string& record)
{
    if (!file_) return false;
    std::string line = record;
    line += "\r\n";
    // Handed to the system before the row is shown: a crash or a kill of the program right
    // after loses nothing that was shown.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        Failed("written");
        CloseFile();
        return false;
    }
    unsynced_ = true;
    return true;
}

std::optional<JournalContents> Journal::Read(const std::filesystem::path& programFolder)
{
    const std::filesystem::path path = PathIn(programFolder);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return std::nullopt;
    JournalContents contents;
    auto failed = [&](std::string why) {
        contents.ReadFailed = true;
        contents.ReadError = std::move(why);
        return contents;
    };
    // Not followed: a link in its place is not this program's journal.
    if (S_ISLNK(st.st_mode)) return failed("it is a symbolic link");
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failed(Reason());
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed("it is not a regular file");
    }
    // The rows take their room once: a first pass counts the lines (a bound of the rows), so
    // that the list does not grow by doubling (a long run's list would stand twice in
    // memory while it moves).
    {
        std::size_t lines = 0;
        char block[64 * 1024];
        for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
            for (ssize_t i = 0; i < n; ++i) lines += block[i] == '\n';
        if (::lseek(fd, 0, SEEK_SET) != 0) {
            ::close(fd);
            return failed(Reason());
        }
        contents.Rows.reserve(lines);
    }
    auto reader = std::make_unique<LineReader>(fd);
    std::string raw;
    bool tooLong = false;
    bool first = true;
    // Only whole records count: a last line cut off by the crash has no CR LF.
    while (reader->Next(raw, tooLong)) {
        const bool whole = !tooLong && raw.size() >= 2 && raw[raw.size() - 2] == '\r' &&
                           raw.find('\0') == std::string::npos;
        const std::string_view line = whole ? std::string_view(raw).substr(0, raw.size() - 2) : std::string_view();
        if (first) {
            first = false;
            if (line == kJournalHeading) continue;
            // A damaged heading: the records after it are read all the same.
            ++contents.UnreadableLines;
            if (!whole) continue;
        }
        if (!whole) {
            ++contents.UnreadableLines;
            continue;
        }
        const std::string_view rest = line.size() > 2 ? line.substr(2) : std::string_view();
        if (line.starts_with("R ") && !rest.empty()) {
            contents.Rows.emplace_back(rest);
        } else if (line.starts_with("D ") && AllDigits(rest)) {
            std::size_t index = 0;
            for (char c : rest) index = index * 10 + static_cast<std::size_t>(c - '0');
            if (index < contents.Rows.size()) contents.Rows.erase(contents.Rows.begin() + static_cast<std::ptrdiff_t>(index));
        } else if (line == "U" || line.starts_with("U ")) {
            contents.Unit = std::string(rest);
        } else if (line == "M 1" || line == "M 0") {
            contents.MillimetreMode = line == "M 1";
        } else if (line == "E") {
            contents.Ended = true;
        } else {
            ++contents.UnreadableLines;
        }
    }
    const int readErrno = reader->Failed();
    ::close(fd);
    if (readErrno != 0) {
        errno = readErrno;
        return failed(Reason());
    }
    return contents;
}

std::optional<JournalContents> Journal::FindUnfinished(const std::filesystem::path& programFolder)
{
    std::optional<JournalContents> contents = Read(programFolder);
    if (!contents) return std::nullopt;
    if (!contents->ReadWhole()) {
        // Never replaced by the next run: kept beside it, and what could be read is offered.
        const std::filesystem::path path = PathIn(programFolder);
        const std::filesystem::path aside = SetAsideName(path);
        if (::rename(path.c_str(), aside.c_str()) == 0) contents->SetAside = aside;
        else contents->ReadError += std::string(contents->ReadError.empty() ? "" : "; ") + "not set aside: " + Reason();
        return contents;
    }
    // A run that ended, or ended before its first reading, left nothing to restore.
    if (!contents->HoldsUnfinishedRun()) return std::nullopt;
    return contents;
}

bool Journal::Restore(Workspace& work, JournalContents contents)
{
    if (contents.Rows.empty()) return false;
    const bool setAside = !contents.SetAside.empty();
    work.RestoreOnlineRows(std::move(contents.Rows), contents.Unit, contents.MillimetreMode);
    // A journal set aside stays as it was found.
    if (setAside) return true;
    // From here on the readings are the program's unsaved set, kept by its save questions
    // like the set of a run that ended; the journal is no longer offered.
    // A record the crash cut off is dropped first, so that the mark stands on a line of its own.
    const std::filesystem::path path = PathIn(work.ProgramFolder());
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return true;
    if (DropCutOffRecord(fd)) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            static constexpr char kEnd[] = "E\r\n";
            (void)!::pwrite(fd, kEnd, sizeof kEnd - 1, st.st_size);
            ::fdatasync(fd);
        }
    }
    ::close(fd);
    return true;
}

void Journal::Remove(const std::filesystem::path& programFolder)
{
    Journal journal(programFolder);
    journal.Remove();
}

bool Journal::RestoreUntilSaved(Workspace& work, JournalContents contents)
{
    if (!Restore(work, std::move(contents))) return false;
    // Saved or given up, the set is no longer an unsaved one: the journal has done its work.
    restoredSet_ = work.ObserveSaves([this](SaveEvent) { Remove(); });
    return true;
}

void Journal::Remove()
{
    restoredSet_.Reset();
    CloseFile();
    written_ = false;
    // Another run holds it: the journal is that run's now.
    if (Acquire()) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    Release();
}

}  // namespace kalmio
