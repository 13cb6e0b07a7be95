// Any bytes as the KORA-2 QX display stream: the frames after each line feed read by one
// decoder in turn, as a run reads them, in µm and in mm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/online/FrameDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const bool millimetre = data[0] & 1;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    kalmio::FrameDecoder decoder;
    decoder.StableCount = static_cast<std::uint8_t>(data[0] >> 1);
    std::size_t at = 0;
    while (at <= stream.size()) {
        const std::size_t feed = stream.find('\n', at);
        const std::string_view frame =
            stream.substr(at, feed == std::string_view::npos ? std::string_view::npos : feed - at);
        const kalmio::FrameResult r = decoder.Read_Frame(frame.substr(0, kalmio::kDisplayFrameLength), millimetre);
        if (r.takeReading && r.skipped) std::abort();
        (void)kalmio::FrameValueText(frame);
        if (feed == std::string_view::npos) break;
        at = feed + 1;
    }
    return 0;
}
