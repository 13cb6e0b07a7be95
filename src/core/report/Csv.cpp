/*
 * Builds the CSV export's bytes. CsvText writes the header row and then one row per ReadingRow,
 * passing each field through CsvField for quoting and the value through CsvValue for the decimal
 * separator. WriteCsvFile hands the whole text to WriteFileReplacing. Only the unit is converted
 * from Windows-1252 to UTF-8; the other fields are appended as they are.
 */
#include "core/report/Csv.h"

#include <algorithm>

#include "core/base/Encoding.h"

namespace kalmio {

const char* const kCsvColumns[5] = {"Number", "Value", "Unit", "Substrate", "Tolerance"};

std::string CsvField(std::string_view utf8, char separator)
{
    // Quoting is needed only for the separator, a quote, CR or LF; e.g. a"b becomes "a""b", with
    // each inner quote doubled and the whole wrapped.
    if (utf8.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos)
        return std::string(utf8);
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvValue(std::string_view valueText, char separator)
{
    std::string out(valueText);
    // Only the ';' form swaps every '.' for ','; e.g. "100.4" becomes "100,4".
    if (separator == kCsvSemicolon) std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

std::string CsvText(const std::vector<ReadingRow>& rows, char separator)
{
    std::string out = "\xEF\xBB\xBF";  // byte-order mark: spreadsheets then read UTF-8
    // A size hint of about 40 bytes per row, header included; longer rows only reallocate.
    out.reserve(out.size() + 40 * (rows.size() + 1));
    const auto row = [&](std::initializer_list<std::string_view> fields) {
        bool first = true;
        for (const std::string_view f : fields) {
            if (!first) out += separator;
            first = false;
            out += CsvField(f, separator);
        }
        out += "\r\n";
    };
    row({kCsvColumns[0], kCsvColumns[1], kCsvColumns[2], kCsvColumns[3], kCsvColumns[4]});
    std::string number, value, unit;
    for (const ReadingRow& r : rows) {
        number = std::to_string(r.Number);
        value = CsvValue(r.ValueText, separator);
        // AppendCp1252AsUtf8 appends, so the unit buffer reused across rows is emptied first.
        unit.clear();
        AppendCp1252AsUtf8(unit, r.Unit);
        row({number, value, unit, r.Substrate, r.Mark});
    }
    return out;
}

FileResult WriteCsvFile(const std::filesystem::path& path, const std::vector<ReadingRow>& rows, char separator)
{
    return WriteFileReplacing(path, CsvText(rows, separator));
}

}  // namespace kalmio
