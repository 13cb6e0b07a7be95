/*
 * Takes data-window lines apart into ReadingRow fields and collects every line that parses, in
 * order. SplitReadingLine reads the number and value from the front, then strips the tolerance
 * mark and the substrate from the back. It accepts what is left only as one blank-free unit;
 * ReadingRows drops each line that fails.
 */
#include "core/report/ReadingRows.h"

#include <charconv>

#include "core/data/Numbers.h"

namespace kalmio {

std::optional<ReadingRow> SplitReadingLine(std::string_view line)
{
    // number ": " value " " unit [ "  FE" | " NFE" ] [ "     <" | "     >" ]
    const std::size_t colon = line.find(": ");
    // A colon at the very start leaves no number, and a line without ": " is no reading.
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    ReadingRow row;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + colon, row.Number);
    // The whole text before the colon must be the number: for "17x: ..." from_chars stops at 'x',
    // short of the colon, so the line is rejected.
    if (ec != std::errc{} || end != line.data() + colon) return std::nullopt;

    std::string_view rest = line.substr(colon + 2);
    const std::size_t blank = rest.find(' ');
    // The value runs to the first blank; an empty value or nothing after it rejects the line.
    if (blank == 0 || blank == std::string_view::npos) return std::nullopt;
    row.ValueText = std::string(rest.substr(0, blank));
    rest.remove_prefix(blank + 1);

    // Tolerance mark last, then the substrate; what remains is the unit (no unit holds a blank).
    const auto trimmedEnd = [&] {
        while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    };
    trimmedEnd();
    // Traced for "17: 103.4 µm NFE     >": the mark is '>', trimming leaves "µm NFE", removing "
    // NFE" leaves "µm" as the unit.
    if (!rest.empty() && (rest.back() == '<' || rest.back() == '>')) {
        row.Mark = std::string(1, rest.back());
        rest.remove_suffix(1);
        trimmedEnd();
    }
    if (rest.ends_with(" NFE")) {
        row.Substrate = "NFE";
        rest.remove_suffix(4);
    } else if (rest.ends_with(" FE")) {
        row.Substrate = "FE";
        rest.remove_suffix(3);
    }
    trimmedEnd();
    // An empty rest, or a word left before the unit, rejects the line.
    if (rest.empty() || rest.find(' ') != std::string_view::npos) return std::nullopt;
    row.Unit = std::string(rest);
    // ValueText keeps the text as shown; Value is the number ReadPointNumber reads from it.
    row.Value = ReadPointNumber(row.ValueText);
    return row;
}

std::vector<ReadingRow> ReadingRows(const MeasurementSet& set)
{
    std::vector<ReadingRow> rows;
    rows.reserve(set.Lines.size());
    for (const std::string& line : set.Lines)
        if (auto row = SplitReadingLine(line)) rows.push_back(std::move(*row));
    return rows;
}

}  // namespace kalmio
