/*
 * Converts text between Windows-1252 and UTF-8. Each byte at or above 0x80 is mapped to a code
 * point through kHigh or its own value, then UTF-8 encoded; ASCII runs are copied in one piece.
 * The reverse direction decodes each UTF-8 sequence and finds its byte with FromCodePoint, writing
 * '?' where none exists.
 */
#include "core/base/Encoding.h"

#include <cstdint>

namespace kalmio {
namespace {

// Code points of 0x80..0x9F; 0 where Windows-1252 has no character (kept as the C1 control).
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t ToCodePoint(unsigned char c)
{
    // Only 0x80..0x9F with a nonzero table entry are remapped; every other byte, 0xA0..0xFF
    // included, is its own code point.
    if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0) return kHigh[c - 0x80];
    return c;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Code points here are byte values or table entries, all below 0x10000, so three bytes
    // suffice. Example: 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int FromCodePoint(char32_t cp)
{
    // Below 0x80 and 0xA0..0xFF map straight to the byte; the table search below covers the rest
    // of the 0x80..0x9F row.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    // A C1 control code point not found in the table is written as that byte; anything else has no
    // byte (-1).
    if (cp >= 0x80 && cp <= 0x9F) return static_cast<int>(cp);
    return -1;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view in)
{
    std::string out;
    // Each high byte grows to two or three bytes; the extra eighth only sets the starting
    // capacity, and append grows beyond it.
    out.reserve(in.size() + in.size() / 8);
    AppendCp1252AsUtf8(out, in);
    return out;
}

void AppendCp1252AsUtf8(std::string& out, std::string_view in)
{
    std::size_t plain = 0;  // start of the run of ASCII not yet appended
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) continue;
        // Flushes the pending ASCII run, from plain up to the byte being converted, in one append.
        out.append(in, plain, i - plain);
        AppendUtf8(out, ToCodePoint(c));
        plain = i + 1;
    }
    // Appends the ASCII tail after the last high byte, or the whole input when there was none.
    out.append(in, plain, std::string_view::npos);
}

std::string Utf8ToCp1252(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += in[i++];
            continue;
        }
        // A continuation byte (10xxxxxx) or a lead byte of 0xF8 and up gets len 0 and is invalid.
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // A sequence cut off by the end of the input is invalid too.
        bool valid = len != 0 && i + len <= in.size();
        for (int k = 1; valid && k < len; ++k) {
            auto cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is copied; the following bytes are examined again on the next passes.
        // Example: C3 28 gives 0xC3, then '('.
        if (!valid) {  // not UTF-8: keep the byte as it is
            out += in[i++];
            continue;
        }
        int b = FromCodePoint(cp);
        // Example: C3 A9 decodes to (0x03<<6)|0x29 = 0xE9, written as the byte 0xE9.
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

}  // namespace kalmio
