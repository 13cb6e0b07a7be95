// The readings as a CSV file for spreadsheets: a header row, then one row per reading
// (number, value, unit, substrate, tolerance mark); UTF-8 with a byte-order mark, CR LF
// line ends, fields quoted where they hold the separator, a quote or a line break.
// Two forms: fields separated by ',' with the decimal point ("100.4"), or separated by ';'
// with the decimal comma ("100,4"), as spreadsheets set to a language with the decimal
// comma read numbers.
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

// A value text as the form with `separator` writes it: the decimal comma with ';'.
std::string CsvValue(std::string_view valueText, char separator);

// The whole file's bytes.
std::string CsvText(const std::vector<ReadingRow>& rows, char separator = kCsvComma);

// Writes CsvText through WriteFileReplacing.
FileResult WriteCsvFile(const std::filesystem::path& path, const std::vector<ReadingRow>& rows,
                        char separator = kCsvComma);

}  // namespace kalmio
