// The KORA-2 QX display stream: one 40-character frame follows every line feed. The
// decoder keeps the state between frames (the previous value, how often it repeated,
// the last display value) and decides when a frame takes a reading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kalmio {

inline constexpr std::size_t kDisplayFrameLength = 40;

struct FrameResult {
    bool takeReading = false;
    // The display text of the previous frame's value (what a reading shows and records).
    std::string displayText;
    // The frame was skipped (a state digit that is not a number, the count at its limit).
    bool skipped = false;
};

class FrameDecoder {
public:
    // One frame (the characters after a line feed; fewer than 40 are read as they are).
    // millimetre: the probe P-70 (values in mm), else µm.
    FrameResult Read_Frame(std::string_view frame, bool millimetre);

    std::string PreviousValue;     // value text of the previous frame; empty after a run
    std::uint8_t StableCount = 0;  // kept from one run to the next
    double DisplayValue = 0;
};

// The value text of a frame: the magnitude of the leading number in columns 31 to 37.
std::string FrameValueText(std::string_view frame);

}  // namespace kalmio
