// Number reading and writing, the same whatever the locale.
// Written value texts always use '.' as the decimal separator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kalmio {

// Reader for instrument text and file lines: blanks, tabs and line feeds anywhere are
// skipped; optional sign, digits, optional '.' or ',' with digits, optional exponent
// (E or D, optional sign, at least one digit). Stops at the first character that cannot
// continue the number; no digits give 0.
double ReadPointNumber(std::string_view text);

// Reader for printed numbers read back (the first line of Port.txt): leading blanks and
// tabs skipped; optional sign, digits, optional '.' with digits, optional exponent (E, e,
// D or d, optional sign, at least one digit), read up to the first character that cannot
// continue the number; no digits give 0. A number beyond the doubles gives ±HUGE_VAL,
// one too small for them 0.
double ReadLeadingNumber(std::string_view text);

// Reader for the program's own texts (tolerance fields): the trimmed text must be wholly
// a number ('.' or ',' as separator); anything else is not a number.
std::optional<double> ReadOwnNumber(std::string_view text);

// Decimal text: up to 15 significant digits, trailing zeros removed.
std::string DecimalText(double value);

// The patterns "0.0" (decimals = 1) and "0.00" (decimals = 2): at least one digit before
// the separator, exactly `decimals` after it, halves rounded away from zero on the
// 15-significant-digit decimal form of the value.
std::string FormatFixed(double value, int decimals);

// Rounding to a whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// Header-form rewrite of a typed tolerance: the text before the first '.' or ',', then
// '.', then at most two characters after the separator. Texts without one stay as they are.
std::string RewriteTolerance(const std::string& text);

}  // namespace kalmio
