// The number readers and writers on any text: written texts read back to their value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/data/Numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // Every text, whatever its bytes, must read as a finite number; the round trips below start
    // from its magnitude.
    double v = kalmio::ReadPointNumber(text);
    if (!std::isfinite(v)) std::abort();
    (void)kalmio::ReadOwnNumber(text);
    (void)kalmio::RewriteTolerance(text);
    std::string d = kalmio::DecimalText(std::fabs(v));
    // The decimal text must read back within a relative 1e-14; a zero value skips the check, where
    // that bound would be zero.
    if (std::fabs(v) > 0 && std::fabs(kalmio::ReadPointNumber(d) - std::fabs(v)) > std::fabs(v) * 1e-14) std::abort();
    std::string f = kalmio::FormatFixed(std::fabs(v), 2);
    // Two decimals may round away up to 0.005, plus the same relative slack; magnitudes from 1e12
    // up are not checked.
    if (std::fabs(v) < 1e12 && std::fabs(kalmio::ReadPointNumber(f) - std::fabs(v)) > 0.005 + std::fabs(v) * 1e-14)
        std::abort();
    return 0;
}
