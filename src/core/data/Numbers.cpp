#include "core/data/Numbers.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kalmio {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The two forms of the shared grammar: instrument and own texts take '.' or ',' and a
// capital exponent letter; the printed numbers of Port.txt take only '.' and either case.
struct PointGrammar {
    static constexpr bool comma = true, lowerExponent = false;
};
struct PrintedGrammar {
    static constexpr bool comma = false, lowerExponent = true;
};

// Scans a number from `text` starting at `i` in the shared grammar and writes a plain
// ASCII form of it ("-12.5e3") to `out`. `skip` tells which characters are passed over
// anywhere. Returns false when no digit was found; `i` ends after the last character used.
template <typename Grammar = PointGrammar, typename Skip>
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
    if (j < text.size() && (text[j] == '.' || (Grammar::comma && text[j] == ','))) {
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
    if (j < text.size() &&
        (text[j] == 'E' || text[j] == 'D' || (Grammar::lowerExponent && (text[j] == 'e' || text[j] == 'd')))) {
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

constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Plain "-ddd.ddd" with at most 15 digits: the digits as an integer divided by a power of
// ten is exact to the last bit (both are exact doubles and IEEE division rounds correctly).
bool FastDouble(const std::string& plain, double& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < plain.size() && plain[i] == '-') {
        negative = true;
        ++i;
    }
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = -1;
    for (; i < plain.size(); ++i) {
        char c = plain[i];
        if (c == '.') {
            fraction = 0;
            continue;
        }
        if (!IsDigit(c)) return false;  // exponent: the general reader
        if (mantissa != 0 || c != '0') ++digits;
        if (digits > 15) return false;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (fraction >= 0) ++fraction;
    }
    if (fraction > 22) return false;
    value = static_cast<double>(mantissa);
    if (fraction > 0) value /= kPow10[fraction];
    if (negative) value = -value;
    return true;
}

double ToDouble(const std::string& plain)
{
    double value = 0;
    if (FastDouble(plain, value)) return value;
    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(value)) return 0;  // out of range reads as 0
    (void)ptr;
    return value;
}

// The value's 15-significant-digit decimal form: `digits` gets exactly 15 digits, the
// first standing at the 10^exponent place. Zero gives "000000000000000" and exponent 0.
// When the shortest text that reads back as the value has at most 15 digits, padding it
// with zeros is that form (a double is finer than 15 digits everywhere); only values
// that need 16 or 17 digits take the slower rounding conversion.
void Decimal15(double value, char (&digits)[15], int& exponent)
{
    std::fill(std::begin(digits), std::end(digits), '0');
    exponent = 0;
    if (value == 0) return;
    // Readings have a few decimals: when the value is exactly the double nearest to
    // m / 10^k with m below 10^15, the decimal m·10^-k is that form.
    const double magnitude = std::fabs(value);
    for (int k = 0; k <= 6; ++k) {
        const double scaled = magnitude * kPow10[k];
        if (scaled >= 1e15) break;
        const double m = std::nearbyint(scaled);
        if (m == 0 || m / kPow10[k] != magnitude) continue;
        char text[24];
        auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<std::uint64_t>(m));
        (void)ec;
        const int length = static_cast<int>(end - text);
        std::copy(text, end, digits);
        exponent = length - 1 - k;
        return;
    }
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    (void)ec;
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    std::size_t epos = sci.find('e');
    std::size_t count = 0;
    for (std::size_t k = 0; k < epos; ++k)
        if (sci[k] != '.' && sci[k] != '-') ++count;
    if (count > 15) {
        auto [end2, ec2] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        (void)ec2;
        sci = std::string_view(buf, static_cast<std::size_t>(end2 - buf));
        epos = sci.find('e');
    }
    std::size_t n = 0;
    for (std::size_t k = 0; k < epos && n < 15; ++k)
        if (sci[k] != '.' && sci[k] != '-') digits[n++] = sci[k];
    const char* e = sci.data() + epos + 1;
    if (*e == '+') ++e;
    std::from_chars(e, sci.data() + sci.size(), exponent);
}

}  // namespace

// The common shape of instrument and value texts: blanks, an optional sign, at most 15
// digits with an optional '.', and then nothing that could continue the number.
static bool FastPointNumber(std::string_view text, double& value)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    std::size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = -1, seen = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (!IsDigit(c)) break;
        ++seen;
        if (mantissa != 0 || c != '0') ++digits;
        if (digits > 15) return false;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (fraction >= 0) ++fraction;
    }
    if (seen == 0 || fraction > 22) return false;
    while (i < text.size() && blank(text[i])) ++i;
    if (i < text.size()) {
        char c = text[i];
        if (IsDigit(c) || c == '.' || c == ',' || c == 'E' || c == 'D') return false;
    }
    value = static_cast<double>(mantissa);
    if (fraction > 0) value /= kPow10[fraction];
    if (negative) value = -value;
    return true;
}

double ReadPointNumber(std::string_view text)
{
    if (double fast = 0; FastPointNumber(text, fast)) return fast;
    std::size_t i = 0;
    std::string plain;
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

double ReadLeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string plain;
    if (!ScanNumber<PrintedGrammar>(text, i, plain, [](char) { return false; })) return 0;
    double value = 0;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    (void)ptr;
    if (ec != std::errc::result_out_of_range) return value;
    // Too large or too small for a double: the place of the first significant digit tells.
    const bool negative = plain[0] == '-';
    const std::size_t e = plain.find('e');
    const std::size_t start = negative ? 1 : 0;
    const std::string_view mantissa =
        std::string_view(plain).substr(start, (e == std::string::npos ? plain.size() : e) - start);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    long place = first == std::string_view::npos ? -1
                 : first < point                   ? static_cast<long>(point - first)
                                                   : -static_cast<long>(first - point - 1);
    if (e != std::string::npos) {
        long exponent = 0;
        std::from_chars(plain.data() + e + 1 + (plain[e + 1] == '+'), plain.data() + plain.size(), exponent);
        place += exponent;
    }
    const double magnitude = place > 0 ? HUGE_VAL : 0.0;
    return negative ? -magnitude : magnitude;
}

std::string DecimalText(double value)
{
    if (!std::isfinite(value) || value == 0) return "0";
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {  // whole numbers, the usual case
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        (void)ec;
        return std::string(buf, end);
    }
    char digits[15];
    int exponent = 0;
    Decimal15(value, digits, exponent);
    int count = 15;
    while (count > 1 && digits[count - 1] == '0') --count;
    std::string s;
    if (value < 0) s += '-';
    if (exponent < -4 || exponent >= 15) {  // as "%.15g" does, with "1.5E+20" / "1E-05"
        s += digits[0];
        if (count > 1) {
            s += '.';
            s.append(digits + 1, static_cast<std::size_t>(count - 1));
        }
        s += 'E';
        s += exponent < 0 ? '-' : '+';
        int a = exponent < 0 ? -exponent : exponent;
        if (a < 10) s += '0';
        s += std::to_string(a);
    } else if (exponent < 0) {
        s += "0.";
        s.append(static_cast<std::size_t>(-exponent - 1), '0');
        s.append(digits, static_cast<std::size_t>(count));
    } else {
        const int whole = exponent + 1;
        for (int k = 0; k < whole; ++k) s += k < count ? digits[k] : '0';
        if (count > whole) {
            s += '.';
            s.append(digits + whole, static_cast<std::size_t>(count - whole));
        }
    }
    return s;
}

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value)) value = 0;
    const bool negative = value < 0;
    value = std::fabs(value);
    char d15[15];
    int exponent = 0;
    Decimal15(value, d15, exponent);
    const std::string digits(d15, 15);

    // digits[0] is the 10^exponent place. Keep the places down to 10^-decimals.
    const long keep = static_cast<long>(exponent) + 1 + decimals;  // digits kept
    std::string kept;                                               // the kept digits, scaled by 10^decimals
    if (keep <= 0) {
        kept.assign(1, (keep == 0 && digits[0] >= '5') ? '1' : '0');
    } else {
        if (static_cast<std::size_t>(keep) >= digits.size()) {
            kept = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
        } else {
            kept = digits.substr(0, static_cast<std::size_t>(keep));
            if (digits[static_cast<std::size_t>(keep)] >= '5') {  // half away from zero
                int k = static_cast<int>(kept.size()) - 1;
                while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') kept[static_cast<std::size_t>(k--)] = '0';
                if (k < 0)
                    kept = "1" + kept;
                else
                    ++kept[static_cast<std::size_t>(k)];
            }
        }
    }
    if (kept.size() < static_cast<std::size_t>(decimals) + 1)
        kept = std::string(static_cast<std::size_t>(decimals) + 1 - kept.size(), '0') + kept;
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
