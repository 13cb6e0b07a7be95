// What the program shows and says of a .cal file's text: its lines as a terminal or a
// message shows them, and the values the instrument's range clamped on the way.
#pragma once

#include <string>
#include <string_view>

#include "core/calibration/CalibrationRecord.h"

namespace kalmio {

// A file's text as a terminal or a message shows it: control characters (and the bytes
// Windows-1252 leaves unassigned, which would reach a terminal as C1 controls) become "?".
std::string ShownText(std::string_view text);

// The file fields (32..35 of either slot) that went on the wire other than a .cal file
// asked, each as "line 6 (field 33 of slot 0): 70000 written as 65535", joined by "; ";
// empty when every value was written as asked. `wanted` is what ApplyCalFile made of the
// file, `sent` what the write sent.
std::string ClampedFileFields(const CalibrationSlots& wanted, const CalibrationSlots& sent);

}  // namespace kalmio
