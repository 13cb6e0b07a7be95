/*
 * Turns printout lines into readings one line at a time. ParseReadingLine runs NumberLine,
 * DetectUnit and ParseLine in that order, then adds the substrate marker; each step reads and
 * updates the same ParserState and MeasurementSet. The reading number, unit, unit position and
 * header tolerance texts are carried from line to line through them. The value text is cleaned up
 * through ReadPointNumber, DecimalText and FormatFixed, with the number of decimals chosen by
 * unit. It is then compared with the tolerances, whose numbers CachedNumber re-reads only when
 * their texts change.
 */
#include "core/data/PrintoutParser.h"

#include <charconv>
#include <cmath>

#include "core/data/MeasurementSet.h"
#include "core/data/Numbers.h"

namespace kalmio {

namespace {

bool Contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// 1-based Mid$ of a line: `count` characters from position `start`.
std::string_view Mid(std::string_view s, std::size_t start, std::size_t count)
{
    // A start past the end gives an empty view; a count running past the end is cut short by
    // substr.
    if (start < 1 || start > s.size()) return {};
    return s.substr(start - 1, count);
}

std::string TrimBlanks(std::string_view s)
{
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

// Value of one of the program's own value texts.
double ValueOf(const std::string& text) { return ReadPointNumber(text); }

struct UnitEntry {
    std::string_view search;
    std::string_view unit;
};

// Searched in this order; the first one found decides.
const UnitEntry kUnitTable[] = {
    {"\xB5m", "\xB5m"}, {"ym", "\xB5m"},   {"mils", "mils"}, {"mm", "mm"},   {"MM", "mm"},
    {"A/cm", "A/cm"},   {"Oe", "Oe(G)"},   {"mT", "mT"},     {"kA/m", "kA/m"}, {"G", "Oe(G)"}};

// " 7:" for reading 7, without building a string.
bool ContainsNumber(std::string_view line, std::int64_t n)
{
    // One blank, the digits and a colon: to_chars is limited to one byte short of the buffer so
    // the colon always fits. For example, 7 gives " 7:", which " 17:" does not contain.
    char pattern[24];
    pattern[0] = ' ';
    auto [end, ec] = std::to_chars(pattern + 1, pattern + sizeof pattern - 1, n);
    (void)ec;
    *end++ = ':';
    return Contains(line, std::string_view(pattern, static_cast<std::size_t>(end - pattern)));
}

}  // namespace

std::optional<double> CachedNumber::Read(const std::string& text)
{
    // The text is parsed on the first call and again only when it differs from the last one; a
    // non-number is cached as nullopt too.
    if (!valid_ || text != text_) {
        text_ = text;
        value_ = ReadOwnNumber(text);
        valid_ = true;
    }
    return value_;
}

std::string ReadingLine(std::int64_t number, std::string_view valueText, std::string_view unit,
                            std::string_view substrate, std::string_view toleranceMark)
{
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    (void)ec;
    std::string line;
    line.reserve(static_cast<std::size_t>(end - digits) + 3 + valueText.size() + unit.size() + substrate.size() +
                 toleranceMark.size());
    line.append(digits, end);
    line += ": ";
    line += valueText;
    line += ' ';
    line += unit;
    line += substrate;
    line += toleranceMark;
    return line;
}

void NumberLine(std::string_view line, ParserState& state, MeasurementSet& set)
{
    // Only the next number counts. With ReadingNumber 6, a line must contain " 7:". A repeated "
    // 6:" or a skipped " 8:" leaves the line unnumbered and the count unchanged.
    state.Numbered = ContainsNumber(line, set.ReadingNumber + 1);
    if (state.Numbered) ++set.ReadingNumber;
}

void DetectUnit(std::string_view line, ParserState& state, MeasurementSet& set)
{
    // Table order decides, not the position in the line, so a line holding both "mm" and "G" gives
    // mm. When nothing matches, the previous unit and position stay.
    for (const UnitEntry& e : kUnitTable) {
        std::size_t pos = line.find(e.search);
        if (pos != std::string_view::npos) {
            set.Unit = e.unit;
            state.UnitPosition = pos + 1;
            return;
        }
    }
}

std::optional<Reading> ParseLine(std::string_view line, ParserState& s, MeasurementSet& set)
{
    ReportHeader& header = set.Header;
    const std::string& unit = set.Unit;
    if (Contains(line, "Date :")) {
        header.Date = TrimBlanks(Mid(line, 9, 12));
        s.HeaderChanged |= HeaderDate;
    }
    auto tolerance = [&](std::string& field, unsigned which) {
        // The tolerance is read from 20 characters at position 9. Zero or unreadable text leaves
        // the field empty, because DecimalText gives "0" for 0.
        std::string t = DecimalText(ReadPointNumber(Mid(line, 9, 20)));
        if (t == "0") t.clear();
        field = std::move(t);
        s.HeaderChanged |= which;
    };
    if (Contains(line, "Low  :")) tolerance(header.TolMin, HeaderTolMin);
    if (Contains(line, "High :")) tolerance(header.TolMax, HeaderTolMax);
    // DetectUnit has already run on this line, so this reset also keeps the sensor line itself
    // from becoming a reading.
    if (Contains(line, "HOLTAR-SENSOR")) s.UnitPosition = 0;

    // Only the next numbered reading is a reading.
    if (!s.Numbered || s.UnitPosition <= 5) return std::nullopt;

    Reading r;
    std::string& value = r.ValueText;
    const std::size_t colon = line.find(':');
    // With no colon, npos + 1 wraps to 0 and the value is taken from the start of the line.
    value = line.substr(colon + 1, 20);
    if (value == "0") value.clear();

    const bool thickness = unit == "mm" || unit == kMicron || unit == "mils";
    // A minus sign in a thickness value turns it into 0.0.
    if (thickness && Contains(value, "-")) value = "0.0";

    value = DecimalText(std::fabs(ReadPointNumber(value)));
    if (value == "0") value = "0.0";

    // Below 1000 the value gets two decimals, or one decimal from 100 on. For example, 12.345
    // gives "12.35" and 123.456 gives "123.46" and then "123.5".
    if (unit == "mT" || unit == "kA/m") {
        double v = ValueOf(value);
        if (v < 1000) {
            value = FormatFixed(v, 2);
            double w = ValueOf(value);
            if (w >= 100 && w < 1000) value = FormatFixed(w, 1);
        }
    }
    if (thickness || unit == "A/cm" || unit == "G") {
        double v = ValueOf(value);
        // For example, 5 becomes "5.0".
        if (v < 100) value = FormatFixed(v, 1);
    }
    if (!set.MillimetreMode && unit == "mm") {
        double v = ValueOf(value);
        // Values that round to at most 660 are taken as millimetres to convert. For example, 0.25
        // becomes "250" and the set's unit switches to microns until a later line names mm again.
        if (RoundHalfEven(v) <= 660) {
            value = DecimalText(v * 1000);
            set.Unit = kMicron;
        }
    }
    // Any 'K' anywhere in the line scales the value by 1000.
    if (Contains(line, "K")) value = DecimalText(ValueOf(value) * 1000);

    if (value == "0") value = "0.0";
    r.Value = ValueOf(value);
    ++set.ReadingCount;

    if (auto lo = s.TolMinNumber.Read(header.TolMin); lo && *lo > r.Value) r.ToleranceMark = "     <";
    // The high check runs second, so it wins if both tolerances are crossed.
    if (auto hi = s.TolMaxNumber.Read(header.TolMax); hi && *hi < r.Value) r.ToleranceMark = "     >";
    r.Number = set.ReadingNumber;
    r.Unit = set.Unit;
    return r;
}

std::optional<Reading> ParseReadingLine(std::string_view line, ParserState& state, MeasurementSet& set)
{
    NumberLine(line, state, set);
    DetectUnit(line, state, set);
    std::optional<Reading> r = ParseLine(line, state, set);
    if (r) {
        // NFE is tested first because "NFE" also contains "FE".
        if (Contains(line, "NFE"))
            r->Substrate = " NFE";
        else if (Contains(line, "FE"))
            r->Substrate = "  FE";
    }
    return r;
}

}  // namespace kalmio
