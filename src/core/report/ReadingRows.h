// The readings of a set as table rows: the data-window lines taken apart into their
// number, value, unit, substrate and tolerance mark, for the reports and the CSV export.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/MeasurementSet.h"

namespace kalmio {

struct ReadingRow {
    std::int64_t Number = 0;
    std::string ValueText;  // as the data window shows it ('.' as decimal separator)
    double Value = 0;
    std::string Unit;       // Windows-1252 ("\xB5m")
    std::string Substrate;  // "FE", "NFE" or ""
    std::string Mark;       // "<", ">" or ""
    bool operator==(const ReadingRow&) const = default;
};

// One data-window line ("17: 103.4 µm NFE     >"); nothing for a line that is no reading
// (a line marked "DEL", an empty line).
std::optional<ReadingRow> SplitReadingLine(std::string_view line);

// Every reading line of the set's data window, in order.
std::vector<ReadingRow> ReadingRows(const MeasurementSet& set);

}  // namespace kalmio
