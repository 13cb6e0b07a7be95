// Any bytes from an instrument's text output, chunked as reads deliver them, assembled into
// lines and each line classified as the online run classifies it, in every unit and with
// the FLUXIO-3 rules on and off; a reading's display value formatted too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/data/Numbers.h"
#include "core/online/LineAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const char* const kUnits[] = {"\xB5m", "mils", "mm", "mT", "kA/m", "%", ""};
    const std::uint8_t flags = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string unit = kUnits[flags % (sizeof kUnits / sizeof kUnits[0])];
    const bool fluxio3 = flags & 0x10;
    kalmio::LineAssembler lines((flags & 0x20) != 0);

    auto classify = [&](const std::string& line) {
        if (line.size() > kalmio::LineAssembler::kLongestLine + 1) std::abort();
        const kalmio::LineAction action = kalmio::ClassifyLine(line, unit, fluxio3);
        if (action.kind == kalmio::LineAction::Reading) {
            (void)kalmio::FormatDisplayValue(kalmio::ReadPointNumber(action.text), unit);
        }
        (void)kalmio::AlignReadingLine(line);
    };
    // Chunks of 1 to 16 bytes, their lengths taken from the bytes themselves.
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t n = 1 + static_cast<unsigned char>(bytes[at]) % 16;
        const std::string_view chunk = bytes.substr(at, n);
        at += chunk.size();
        if (auto line = lines.Feed(chunk)) classify(*line);
    }
    if (lines.Pending().size() > kalmio::LineAssembler::kLongestLine + 16) std::abort();
    return 0;
}
