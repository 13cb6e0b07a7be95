// Every file the program writes goes through here: the bytes are written beside the
// target and renamed over it, so a failed write never leaves a cut-off file behind. And
// every file it reads whole is read with a size bound.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kalmio {

// Outcome of reading or writing a file.
struct FileResult {
    bool ok = false;
    std::string error;  // names the file and the reason when !ok (Windows-1252)
};

// Writes `content` beside `path` and renames it over `path`. On failure the message reads
// "The file <path> could not be saved: <reason>." and an existing file is left as it was.
FileResult WriteFileReplacing(const std::filesystem::path& path, std::string_view content);

// For files a library writes by name (a workbook): `produce` writes the file at the path it
// is given, a new empty file beside `path`, and answers an empty text or the reason it
// failed; then that file is renamed over `path` as WriteFileReplacing does. On failure
// nothing is left behind and an existing file stays as it was. A target that is a device
// or a pipe is produced in the temporary folder and its bytes written into the target.
using FileProducer = std::function<std::string(const std::filesystem::path& temporary)>;
FileResult WriteFileReplacingWith(const std::filesystem::path& path, const FileProducer& produce);

// Files read whole (measurement files, printouts given to the command-line tool) are
// refused above this size: far beyond any instrument's memory.
inline constexpr std::size_t kMaxReadFileBytes = std::size_t{64} << 20;

// Reads the whole file (or device, or "-" for standard input when `allowStdin`) into
// `out`, at most `limit` bytes; a longer input is refused ("... is too large ..."), as is
// one the memory cannot hold. With `regularFileOnly` a named pipe, a socket or a device is
// refused without waiting for it (a folder fails as it always does, "Is a directory"). The message names the file and the
// reason.
FileResult ReadFileLimited(const std::filesystem::path& path, std::string& out,
                           std::size_t limit = kMaxReadFileBytes, bool allowStdin = false,
                           bool regularFileOnly = false);

// Temporary files of writes in progress are removed when a termination signal ends the
// process; and a file size limit (SIGXFSZ) fails the write instead of ending the process. InstallTempFileCleanup sets handlers for SIGTERM, SIGHUP and SIGINT that remove
// them and then end the process as the signal would; a program that handles one of these
// signals itself calls RemoveTempFilesNow (async-signal-safe) from its own handler.
void InstallTempFileCleanup();
void RemoveTempFilesNow() noexcept;

}  // namespace kalmio
