#include "core/online/Journal.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "core/base/Encoding.h"
#include "core/data/Workspace.h"
#include "core/files/FileWriter.h"

namespace kalmio {

namespace {

constexpr const char* kJournalHeading = "KALMIO ONLINE JOURNAL 1";

std::string Reason() { return std::strerror(errno); }

}  // namespace

Journal::Journal(std::filesystem::path programFolder) : path_(PathIn(programFolder)) {}

Journal::~Journal() { CloseFile(); }

std::filesystem::path Journal::PathIn(const std::filesystem::path& programFolder)
{
    return programFolder / kJournalFileName;
}

void Journal::CloseFile()
{
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool Journal::Begin(const std::string& unit, bool millimetreMode)
{
    restoredSet_.Reset();
    CloseFile();
    error_.clear();
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) {
        error_ = "The journal " + Utf8ToCp1252(path_.string()) + " could not be written: " + Reason() + ".";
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

bool Journal::Sync()
{
    if (!file_) return false;
    if (!unsynced_) return true;
    unsynced_ = false;
    if (::fdatasync(::fileno(file_)) != 0) {
        error_ = "The journal " + Utf8ToCp1252(path_.string()) + " could not be written: " + Reason() + ".";
        CloseFile();
        return false;
    }
    return true;
}

bool Journal::End()
{
    const bool ok = Append("E") && Sync();
    CloseFile();
    // A journal that could not be marked ended (it failed during the run) would be taken for
    // one whose run did not end; the run's readings are in the set, kept by its save question.
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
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
        error_ = "The journal " + Utf8ToCp1252(path_.string()) + " could not be written: " + Reason() + ".";
        CloseFile();
        return false;
    }
    unsynced_ = true;
    return true;
}

std::optional<JournalContents> Journal::Read(const std::filesystem::path& programFolder)
{
    std::error_code ec;
    const std::filesystem::path path = PathIn(programFolder);
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    std::string text;
    if (!ReadFileLimited(path, text, kMaxReadFileBytes, false, true).ok) return std::nullopt;

    JournalContents contents;
    std::size_t start = 0;
    bool first = true;
    // Only whole records count: a last line cut off by the crash has no CR LF.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string_view line(text.data() + start, end - start);
        if (first) {
            if (line != kJournalHeading) return std::nullopt;
            first = false;
            continue;
        }
        const std::string_view rest = line.size() > 2 ? line.substr(2) : std::string_view();
        if (line.starts_with("R ")) {
            contents.Rows.emplace_back(rest);
        } else if (line.starts_with("D ")) {
            std::size_t index = 0;
            for (char c : rest) index = index * 10 + static_cast<std::size_t>(c - '0');
            if (index < contents.Rows.size()) contents.Rows.erase(contents.Rows.begin() + static_cast<std::ptrdiff_t>(index));
        } else if (line.starts_with("U")) {
            contents.Unit = std::string(rest);
        } else if (line == "M 1" || line == "M 0") {
            contents.MillimetreMode = line == "M 1";
        } else if (line == "E") {
            contents.Ended = true;
        }
    }
    if (first) return std::nullopt;
    return contents;
}

std::optional<JournalContents> Journal::FindUnfinished(const std::filesystem::path& programFolder)
{
    std::optional<JournalContents> contents = Read(programFolder);
    // A run that ended before its first reading left nothing to restore.
    if (!contents || contents->Ended || contents->Rows.empty()) return std::nullopt;
    return contents;
}

bool Journal::Restore(Workspace& work, const JournalContents& contents)
{
    if (contents.Rows.empty()) return false;
    work.RestoreOnlineRows(contents.Rows, contents.Unit, contents.MillimetreMode);
    // From here on the readings are the program's unsaved set, kept by its save questions
    // like the set of a run that ended; the journal is no longer offered.
    // A record the crash cut off is dropped first, so that the mark stands on a line of its own.
    const std::filesystem::path path = PathIn(work.ProgramFolder());
    std::string text;
    if (!ReadFileLimited(path, text, kMaxReadFileBytes, false, true).ok) return true;
    const std::size_t whole = text.rfind("\r\n");
    std::error_code ec;
    std::filesystem::resize_file(path, whole == std::string::npos ? 0 : whole + 2, ec);
    if (ec) return true;
    if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fputs("E\r\n", f);
        std::fflush(f);
        ::fdatasync(::fileno(f));
        std::fclose(f);
    }
    return true;
}

void Journal::Remove(const std::filesystem::path& programFolder)
{
    std::error_code ec;
    std::filesystem::remove(PathIn(programFolder), ec);
}

bool Journal::RestoreUntilSaved(Workspace& work, const JournalContents& contents)
{
    if (!Restore(work, contents)) return false;
    // Saved or given up, the set is no longer an unsaved one: the journal has done its work.
    restoredSet_ = work.ObserveSaves([this](SaveEvent) { Remove(); });
    return true;
}

void Journal::Remove()
{
    restoredSet_.Reset();
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

}  // namespace kalmio
