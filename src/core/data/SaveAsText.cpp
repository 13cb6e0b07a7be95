/*
 * Builds the Save as text from the set alone. Data-window lines that contain a unit text are
 * renumbered from 1, ended with CR LF, and wrapped by MesFileText with the set's millimetre mode
 * and header text.
 */
#include "core/data/SaveAsText.h"

#include <cstdint>
#include <string_view>

#include "core/data/MesFile.h"

namespace kalmio {

namespace {

// Unit texts that keep a data-window line when the lines are turned back into text.
const std::string_view kLineUnits[] = {"\xB5m", "mils", "mm", "A/cm", "Oe(G)", "kA/m", "mT"};

}  // namespace

std::string RenumberedReadingLines(const MeasurementSet& set)
{
    std::string buffer;
    std::int64_t counter = 1;
    for (const std::string& line : set.Lines) {
        // The first empty line ends the list; lines after it are not written.
        if (line.empty()) break;
        bool keep = false;
        for (std::string_view u : kLineUnits)
            if (line.find(u) != std::string::npos) {
                keep = true;
                break;
            }
        if (!keep) continue;
        std::size_t colon = line.find(':');
        // With no colon, the copy starts at the line's beginning, so the old prefix follows the
        // new number.
        if (colon == std::string::npos) colon = 0;
        buffer += std::to_string(counter++);
        // The old number is dropped while the colon and up to 19 following characters are kept.
        // For example, "12: 4.5 mils" becomes "3: 4.5 mils".
        buffer.append(line, colon, 20);
        buffer += CRLF;
    }
    return buffer;
}

std::string SaveAsText(const MeasurementSet& set)
{
    return MesFileText(set.MillimetreMode, set.HeaderText, RenumberedReadingLines(set));
}

}  // namespace kalmio
