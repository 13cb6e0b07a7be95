// Any text read as an acceptance rule: a rule that reads writes itself back as a text that
// reads into a rule writing the same text; every rule judges any readings (the bytes after
// the first line) without fault, and its verdict lines can be made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/acceptance/Acceptance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t end = all.find('\n');
    const std::string_view text = all.substr(0, end);
    std::string problem;
    const auto rule = kalmio::ParseAcceptanceRule(text, problem);
    if (!rule) {
        if (problem.empty()) std::abort();
        return 0;
    }
    const std::string written = kalmio::AcceptanceRuleText(*rule);
    const auto again = kalmio::ParseAcceptanceRule(written, problem);
    if (!again || kalmio::AcceptanceRuleText(*again) != written) std::abort();

    kalmio::AcceptanceInput input;
    input.Unit = size % 3 == 0 ? kalmio::kMicron : size % 3 == 1 ? "mils" : "mT";
    const std::string_view rest = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
    for (std::size_t i = 0; i + 2 <= rest.size() && input.Readings.size() < 4096; i += 2) {
        const auto raw = static_cast<unsigned>(static_cast<unsigned char>(rest[i]) << 8 | static_cast<unsigned char>(rest[i + 1]));
        input.Readings.push_back({static_cast<std::int64_t>(i / 2 + 1), raw / 10.0});
    }
    if (rest.size() % 2) input.Lower = static_cast<unsigned char>(rest.back());
    const kalmio::AcceptanceResult result = kalmio::Judge(*rule, input);
    if (result.Judged.size() != input.Readings.size() || result.Failing.size() != input.Readings.size()) std::abort();
    if (result.RequiredReadings && *result.RequiredReadings < 5) std::abort();
    (void)kalmio::AcceptanceVerdictLines(result);
    return 0;
}
