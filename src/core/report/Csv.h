// The readings as a CSV file for spreadsheets: a header row, then one row per reading
// (number, value, unit, substrate, tolerance mark); UTF-8 with a byte-order mark, CR LF
// line ends, fields quoted where they hold the separator, a quote or a line break.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/FileWriter.h"
#include "core/report/ReadingRows.h"

namespace kalmio {

inline constexpr char kCsvComma = ',';
inline constexpr char kCsvSemicolon = ';';

// The header row's field names.
extern const char* const kCsvColumns[5];

// One field, quoted when it holds the separator, a double quote, CR or LF.
std::string CsvField(std::string_view utf8, char separator);

// The whole file's bytes.
std::string CsvText(const std::vector<ReadingRow>& rows, char separator = kCsvComma);

// Writes CsvText through WriteFileReplacing.
FileResult WriteCsvFile(const std::filesystem::path& path, const std::vector<ReadingRow>& rows,
                        char separator = kCsvComma);

}  // namespace kalmio
