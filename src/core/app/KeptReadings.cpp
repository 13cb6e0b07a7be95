/*
 * Readings are kept in two steps: ReserveKeptReadingsFile claims a new empty file under mes, and
 * NoteKeptReadings appends that file's bare name to the pending list. At the next start,
 * TakeKeptReadings reads and deletes the list, keeping only names that pass the same name test and
 * still read as measurement files. KeptReadingsQuestion then words the offer for each. Because the
 * list holds names, not paths, every file is looked up in the program folder's mes folder.
 */
#include "core/app/KeptReadings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/Encoding.h"
#include "core/data/MesFile.h"

namespace kalmio {

namespace {

constexpr const char* kPrefix = "recovered-";
constexpr const char* kSuffix = ".mes";
// Reading stops once this much text is in, so the text can exceed it by up to one 4096-byte chunk.
constexpr std::size_t kMostListBytes = 64 * 1024;

// Needs something between prefix and suffix ("recovered-.mes" is refused), and no slash keeps the
// joined path inside mes.
bool KeptName(const std::string& name)
{
    return name.size() > std::strlen(kPrefix) + std::strlen(kSuffix) && name.starts_with(kPrefix) &&
           name.ends_with(kSuffix) && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Reading lines ("<number>: <value> ..."), not the other lines of a file.
std::size_t CountReadings(const std::string& lines)
{
    std::size_t readings = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = lines.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::size_t at = lines.find_first_not_of(' ', start);
        const std::size_t digits = at;
        while (at < end && lines[at] >= '0' && lines[at] <= '9') ++at;
        // Counts only lines ended by CRLF: " 12: 3.4" counts because digits are followed at once
        // by a colon; "12 :" and ": 3" do not count.
        if (at > digits && at < end && lines[at] == ':') ++readings;
    }
    return readings;
}

}  // namespace

std::optional<std::filesystem::path> ReserveKeptReadingsFile(const std::filesystem::path& programFolder,
                                                             const std::string& stamp, std::string& error)
{
    const std::filesystem::path folder = programFolder / "mes";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Tries <stamp>, then <stamp>-2 up to <stamp>-999; only a taken name (EEXIST) moves on, and
    // any other failure ends the search.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = kPrefix + stamp + (n == 1 ? "" : "-" + std::to_string(n)) + kSuffix;
        const std::filesystem::path path = folder / name;
        // Created only when the name is free: a file of an earlier recovery stays as it is.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            error = "The file " + Utf8ToCp1252(path.string()) + " could not be saved: " + std::strerror(errno) + ".";
            return std::nullopt;
        }
    }
    error = "No free name for the readings in " + Utf8ToCp1252(folder.string()) + ".";
    return std::nullopt;
}

bool NoteKeptReadings(const std::filesystem::path& programFolder, const std::filesystem::path& file)
{
    const std::string name = file.filename().string();
    if (!KeptName(name)) return false;
    const std::filesystem::path list = programFolder / kKeptReadingsListName;
    // The note is appended and synced so it is on disk before true is returned; a false return
    // leaves the file unlisted.
    const int fd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string line = name + "\n";
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::vector<KeptReadingsFile> TakeKeptReadings(const std::filesystem::path& programFolder)
{
    const std::filesystem::path list = programFolder / kKeptReadingsListName;
    std::vector<KeptReadingsFile> files;
    struct stat st {};
    // With no list there is nothing to offer; a list that is not a regular file yields no names
    // but is still removed below.
    if (::lstat(list.c_str(), &st) != 0) return files;
    std::string text;
    if (S_ISREG(st.st_mode)) {
        const int fd = ::open(list.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            char buf[4096];
            for (ssize_t n; text.size() < kMostListBytes && (n = ::read(fd, buf, sizeof buf)) > 0;)
                text.append(buf, static_cast<std::size_t>(n));
            ::close(fd);
        }
    }
    // Each is offered once: the list goes before the questions are asked.
    std::error_code ec;
    std::filesystem::remove(list, ec);
    std::size_t start = 0;
    // A last name without a newline is not taken; duplicates and files that are gone, not regular,
    // or unreadable are skipped.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string name = text.substr(start, end - start);
        if (!KeptName(name)) continue;
        const std::filesystem::path path = programFolder / "mes" / name;
        bool seen = false;
        for (const KeptReadingsFile& f : files) seen = seen || f.Path == path;
        if (seen || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        MesFileContents contents;
        if (!ReadMesFile(path, contents).ok) continue;
        files.push_back({path, CountReadings(contents.Lines)});
    }
    return files;
}

std::string KeptReadingsQuestion(const KeptReadingsFile& file)
{
    return "Readings were kept when the program was ended: " + Utf8ToCp1252(file.Path.string()) + " (" +
           std::to_string(file.Readings) + (file.Readings == 1 ? " reading" : " readings") + "). Open them now?";
}

}  // namespace kalmio
