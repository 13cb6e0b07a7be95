// Any bytes as a .cal file applied to the two slots of an instrument (the second in use or
// not): a file that applies is written again from what it gave, and that file applies to
// the same slots and header; a file that does not apply changes nothing. The header as the
// terminal shows it holds no control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/calibration/CalFileText.h"
#include "core/calibration/CalibrationRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    kalmio::CalibrationSlots before;
    for (int s = 0; s < 2; ++s)
        for (std::size_t n = 0; n < kalmio::kCalibrationFields; ++n) before.Slot[s].Value[n] = static_cast<std::int32_t>(n + 100 * s);
    before.Slot[0].Value[0] = 1;
    before.Slot[1].Value[0] = data[0] & 1;

    kalmio::CalibrationSlots slots = before;
    kalmio::CalibrationHeader header{"m", "n", "d"};
    const kalmio::CalFileApplyResult r = kalmio::ApplyCalFile(kalmio::SplitCalFile(bytes), header, slots);
    if (!r.ok) {
        if (!(slots == before) || header.Master != "m" || r.error.empty()) std::abort();
        return 0;
    }
    for (const std::string* line : {&header.Master, &header.Number, &header.Date})
        for (const char c : kalmio::ShownText(*line))
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();

    kalmio::CalibrationSlots again = before;
    kalmio::CalibrationHeader header2;
    const std::string written = kalmio::CalFileBytes(header, slots);
    if (!kalmio::ApplyCalFile(kalmio::SplitCalFile(written), header2, again).ok) std::abort();
    if (!(again == slots) || !(header2 == header)) std::abort();
    return 0;
}
