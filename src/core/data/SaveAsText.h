// What Save as writes for a set, made from the set alone: its data-window reading lines
// numbered 1, 2, ... again, and the measurement file's bytes around them.
#pragma once

#include <string>

#include "core/data/MeasurementSet.h"

namespace kalmio {

// The reading lines of the data window (those with a unit) numbered again, each ended by
// CR LF: the text the list is turned back into before a save.
std::string RenumberedReadingLines(const MeasurementSet& set);

// The exact bytes Save as writes for `set` now (MesFileText over the lines above).
std::string SaveAsText(const MeasurementSet& set);

}  // namespace kalmio
