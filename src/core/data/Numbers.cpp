#include "core/data/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kalmio {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Scans a number from `text` starting at `i` in the shared grammar and writes a plain
// ASCII form of it ("-12.5e3") to `out`. `skip` tells which characters are passed over
// anywhere. Returns false when no digit was found; `i` ends after the last character used.
template <typename Skip>
bool ScanNumber(std::string_view text, std::size_t& i, std::string& out, Skip skip)
{
    auto next = [&](std::size_t j) {
        while (j < text.size() && skip(text[j])) ++j;
        return j;
    };
    out.clear();
    std::size_t j = next(i);
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
        if (text[j] == '-') out += '-';
        j = next(j + 1);
    }
    bool digits = false;
    while (j < text.size() && IsDigit(text[j])) {
        out += text[j];
        digits = true;
        i = j + 1;
        j = next(j + 1);
    }
    if (j < text.size() && (text[j] == '.' || text[j] == ',')) {
        std::size_t k = next(j + 1);
        bool fraction = false;
        std::string frac;
        while (k < text.size() && IsDigit(text[k])) {
            frac += text[k];
            fraction = true;
            i = k + 1;
            k = next(k + 1);
        }
        if (fraction || digits) {
            if (!fraction) i = j + 1;  // "5." : the separator belongs to the number
            if (!digits) out += '0';
            out += '.';
            out += fraction ? frac : std::string("0");
            digits = digits || fraction;
            j = k;
        }
    }
    if (!digits) return false;
    if (j < text.size() && (text[j] == 'E' || text[j] == 'e' || text[j] == 'D' || text[j] == 'd')) {
        std::size_t k = next(j + 1);
        std::string exp = "e";
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
            exp += text[k];
            k = next(k + 1);
        }
        bool expDigits = false;
        std::size_t end = i;
        while (k < text.size() && IsDigit(text[k])) {
            exp += text[k];
            expDigits = true;
            end = k + 1;
            k = next(k + 1);
        }
        if (expDigits) {
            out += exp;
            i = end;
        }
    }
    return true;
}

double ToDouble(const std::string& plain)
{
    double value = 0;
    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(value)) return 0;  // out of range reads as 0
    (void)ptr;
    return value;
}

}  // namespace

double ReadPointNumber(std::string_view text)
{
    std::size_t i = 0;
    std::string plain;
    plain.reserve(24);
    if (!ScanNumber(text, i, plain, [](char c) { return c == ' ' || c == '\t' || c == '\n'; }))
        return 0;
    return ToDouble(plain);
}

std::optional<double> ReadOwnNumber(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    text = text.substr(b, e - b);
    if (text.empty()) return std::nullopt;
    std::size_t i = 0;
    std::string plain;
    if (!ScanNumber(text, i, plain, [](char) { return false; }) || i != text.size())
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    (void)ptr;
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string DecimalText(double value)
{
    if (!std::isfinite(value)) return "0";
    if (value == 0) return "0";
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    (void)ec;
    std::string s(buf, end);
    // Exponent form as "1.5E+20" / "1E-05".
    if (auto e = s.find('e'); e != std::string::npos) s[e] = 'E';
    return s;
}

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value)) value = 0;
    const bool negative = value < 0;
    value = std::fabs(value);
    // 15 significant digits: d.dddddddddddddde±x
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    (void)ec;
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    const std::size_t epos = sci.find('e');
    std::string digits;
    digits.reserve(16);
    for (std::size_t k = 0; k < epos; ++k)
        if (sci[k] != '.') digits += sci[k];
    int exponent = 0;
    std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    if (value == 0) exponent = 0;

    // digits[0] is the 10^exponent place. Keep the places down to 10^-decimals.
    const long keep = static_cast<long>(exponent) + 1 + decimals;  // digits kept
    std::string kept;                                               // the kept digits, scaled by 10^decimals
    if (keep <= 0) {
        kept = (keep == 0 && digits[0] >= '5') ? "1" : "0";
    } else {
        if (static_cast<std::size_t>(keep) >= digits.size()) {
            kept = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
        } else {
            kept = digits.substr(0, static_cast<std::size_t>(keep));
            if (digits[static_cast<std::size_t>(keep)] >= '5') {  // half away from zero
                int k = static_cast<int>(kept.size()) - 1;
                while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') kept[static_cast<std::size_t>(k--)] = '0';
                if (k < 0)
                    kept.insert(kept.begin(), '1');
                else
                    ++kept[static_cast<std::size_t>(k)];
            }
        }
    }
    if (kept.size() < static_cast<std::size_t>(decimals) + 1)
        kept.insert(0, static_cast<std::size_t>(decimals) + 1 - kept.size(), '0');
    std::string out;
    if (negative && kept.find_first_not_of('0') != std::string::npos) out += '-';
    out.append(kept, 0, kept.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) {
        out += '.';
        out.append(kept, kept.size() - static_cast<std::size_t>(decimals), std::string::npos);
    }
    return out;
}

double RoundHalfEven(double value)
{
    double floor = std::floor(value);
    double diff = value - floor;
    if (diff > 0.5) return floor + 1;
    if (diff < 0.5) return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::string RewriteTolerance(const std::string& text)
{
    std::size_t sep = text.find_first_of(".,");
    if (sep == std::string::npos) return text;
    return text.substr(0, sep) + "." + text.substr(sep + 1, 2);
}

}  // namespace kalmio
