// The measurement file (.mes): an optional "unit_mm" line, the header block, the reading
// lines. Writing and reading it; the workspace applies what was read to the set.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/data/MeasurementSet.h"
#include "core/files/FileWriter.h"

namespace kalmio {

// The exact bytes of a measurement file: "unit_mm" CR LF CR LF in millimetre mode, the
// header text, three CR LF, the reading lines (each ended by CR LF) and one more CR LF.
std::string MesFileText(bool millimetreMode, std::string_view headerText, std::string_view readingLines);

struct MesFileContents {
    bool MillimetreMode = false;   // a "unit_mm" line was found
    bool HasHeader = false;        // a complete header block was found (the last one counts)
    ReportHeader Header;           // empty without one
    // Every other non-empty line with one leading blank and CR LF, ready to be evaluated.
    std::string Lines;
};

// Splits a file's bytes (lines end at CR LF, CR or LF).
MesFileContents ParseMesFile(std::string_view data);

// Reads `path` (with the size bound of ReadFileLimited) and splits it.
FileResult ReadMesFile(const std::filesystem::path& path, MesFileContents& contents);

}  // namespace kalmio
