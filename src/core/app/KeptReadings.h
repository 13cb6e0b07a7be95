// Readings kept when the window program is ended by a signal (a logout, a shutdown, a
// kill): they are saved in the program folder's "mes" folder as
// "recovered-<date>-<time>.mes" (with "-2", "-3", ... when that name is taken: a second
// recovery never replaces a first), and the file is noted in the program folder's list
// "recovered.pending". The next start offers each noted file once:
//   "Readings were kept when the program was ended: FILE (N readings). Open them now?"
// Yes opens it as Open does; No leaves the file where it is. Either way it is not offered
// again.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kalmio {

inline constexpr const char* kKeptReadingsListName = "recovered.pending";
inline constexpr const char* kKeptReadingsTitle = "RESTORE";

struct KeptReadingsFile {
    std::filesystem::path Path;
    std::size_t Readings = 0;
};

// Creates an empty file mes/recovered-<stamp>.mes (or -2, -3, ...) that did not exist
// before, for the readings to be written over; nothing (with the reason in `error`) when
// none can be created.
std::optional<std::filesystem::path> ReserveKeptReadingsFile(const std::filesystem::path& programFolder,
                                                             const std::string& stamp, std::string& error);
// Notes `file` (in the program folder's "mes" folder) for the offer at the next start.
bool NoteKeptReadings(const std::filesystem::path& programFolder, const std::filesystem::path& file);
// The noted files that still exist, with their number of readings, in the order they were
// kept; the list is emptied (each is offered once). Only names of the form
// recovered-*.mes in the "mes" folder are taken from the list.
std::vector<KeptReadingsFile> TakeKeptReadings(const std::filesystem::path& programFolder);
// The question for one file (Windows-1252).
std::string KeptReadingsQuestion(const KeptReadingsFile& file);

}  // namespace kalmio
