// The printout parser: one line of an instrument printout (or of a measurement file, or a
// live reading) in, at most one reading out. Everything it carries from line to line is in
// ParserState; it calls nothing and touches nothing else, so the evaluation of a whole
// text and the online runs use the same steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalmio {

// A tolerance text and its number, read again only when the text changes.
class CachedNumber {
public:
    std::optional<double> Read(const std::string& text);

private:
    std::string text_;
    std::optional<double> value_;
    bool valid_ = false;
};

struct ParserState {
    // Carried from line to line.
    std::int64_t ReadingNumber = 0;   // number of the last recognised reading
    std::int64_t ReadingCount = 0;    // readings recognised (folded into the statistics)
    std::string Unit;                 // unit text in force
    std::size_t UnitPosition = 0;     // 1-based position of that unit text; 0 = none in force
    bool MillimetreMode = false;      // set by the caller before the evaluation

    // The header's tolerance texts: read for the tolerance marks, written by the "Low  :"
    // and "High :" lines. The date is only written, by the "Date :" line.
    std::string TolMin, TolMax, Date;
    // Which header fields the last line wrote (HeaderDate | HeaderTolMin | HeaderTolMax);
    // the caller takes them over into the header and sets this back to 0.
    unsigned HeaderChanged = 0;

    // The line in work carries the next reading number (set by NumberLine).
    bool Numbered = false;

    CachedNumber TolMinNumber, TolMaxNumber;
};

inline constexpr unsigned HeaderDate = 1, HeaderTolMin = 2, HeaderTolMax = 4;

// One reading of a printout.
struct Reading {
    std::int64_t Number = 0;          // its running number (ReadingNumber)
    std::string ValueText;            // the normalised value text, never empty
    double Value = 0;                 // the value of ValueText (CurrentValue)
    std::string Unit;
    std::string_view Substrate;       // "", "  FE" or " NFE"
    std::string_view ToleranceMark;   // "", "     <" or "     >"
};

// The whole per-line step: NumberLine, DetectUnit, ParseLine, the substrate marker.
// `line` is the line as handed to the parser (transferred and file lines carry one leading
// blank). Returns the reading when the line is the next numbered reading.
std::optional<Reading> ParseReadingLine(std::string_view line, ParserState& state);

// Its parts, in the order ParseReadingLine runs them.
// The line carries the next reading number: counts it and notes the line as numbered.
void NumberLine(std::string_view line, ParserState& state);
// The unit table: the first unit text found in the line decides Unit and UnitPosition.
void DetectUnit(std::string_view line, ParserState& state);
// Header keywords, then reading recognition and the value text (Substrate left empty).
std::optional<Reading> ParseLine(std::string_view line, ParserState& state);

// A data-window line: number, ": ", value text, " ", unit, substrate and tolerance marks.
std::string ReadingLine(std::int64_t number, std::string_view valueText, std::string_view unit,
                            std::string_view substrate, std::string_view toleranceMark);

}  // namespace kalmio
