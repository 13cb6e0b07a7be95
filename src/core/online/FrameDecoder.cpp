/*
 * Decodes display frames one at a time: FrameValueText reads the magnitude in columns 31 to 37 as
 * text, and Read_Frame compares it with the previous frame's text to count repeats, turns the
 * previous value into the display value, and uses the two leading state characters to skip the
 * frame, take a reading or reset the count. The state lives in the decoder's fields, so frames
 * must be fed in arrival order.
 */
#include "core/online/FrameDecoder.h"

#include <cmath>

#include "core/data/Numbers.h"

namespace kalmio {

namespace {

// The leading number of the value columns: blanks before it skipped, "." as the point.
double ValueColumns(std::string_view columns)
{
    std::size_t i = 0;
    while (i < columns.size() && columns[i] == ' ') ++i;
    bool negative = false;
    if (i < columns.size() && (columns[i] == '-' || columns[i] == '+')) negative = columns[i++] == '-';
    double value = 0;
    bool digits = false;
    while (i < columns.size() && columns[i] >= '0' && columns[i] <= '9') {
        value = value * 10 + (columns[i++] - '0');
        digits = true;
    }
    if (i < columns.size() && columns[i] == '.') {
        double scale = 0.1;
        // Each later digit weighs a tenth of the one before: "12.34" gives 12 + 3×0.1 + 4×0.01.
        for (++i; i < columns.size() && columns[i] >= '0' && columns[i] <= '9'; ++i, scale /= 10) {
            value += (columns[i] - '0') * scale;
            digits = true;
        }
    }
    // Blank columns or a lone sign read as 0.
    if (!digits) return 0.0;
    return negative ? -value : value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FrameValueText(std::string_view frame)
{
    // A frame of 30 characters or fewer gives empty columns, so its value text is that of 0.
    const std::string_view columns = frame.size() > 30 ? frame.substr(30, 7) : std::string_view();
    return DecimalText(std::fabs(ValueColumns(columns)));
}

FrameResult FrameDecoder::Read_Frame(std::string_view frame, bool millimetre)
{
    FrameResult result;
    const std::string valueText = FrameValueText(frame);
    const char first = frame.size() > 0 ? frame[0] : ' ';
    const char second = frame.size() > 1 ? frame[1] : ' ';

    bool skip = false;
    if (valueText == PreviousValue) {
        if (StableCount == 255) skip = true;  // the count stops at its limit
        else ++StableCount;
    }
    // The display follows the previous frame's value.
    if (!PreviousValue.empty()) {
        const double raw = ReadPointNumber(PreviousValue);
        if (millimetre) {
            DisplayValue = RoundHalfEven(raw) / 100;
        } else {
            const double whole = RoundHalfEven(raw);
            // Below 1000 after rounding the value is divided by ten; otherwise a tenth of the raw
            // value is rounded.
            DisplayValue = whole < 1000 ? whole / 10 : RoundHalfEven(raw / 10);
        }
    }
    result.displayText = DecimalText(DisplayValue);
    // Cut to two decimals, not rounded: "12.3456" becomes "12.34".
    if (const std::size_t point = result.displayText.find('.');
        point != std::string::npos && result.displayText.size() > point + 3)
        result.displayText.erase(point + 3);

    if (skip || !IsDigit(first) || !IsDigit(second)) {
        result.skipped = true;
    } else if (first == '1' || second == '1') {
        // Exactly 5, so a reading is taken once per stable stretch, not again on the repeats after
        // it.
        result.takeReading = StableCount == 5;
    } else if (first == '0' && second == '0') {
        StableCount = 0;
    }
    // Set last, so the display always shows the value of the frame before this one.
    PreviousValue = valueText;
    return result;
}

}  // namespace kalmio
