// The printout parser: one line of an instrument printout (or of a measurement file, or a
// live reading) in, at most one reading out. What it carries from line to line is either
// its own (ParserState) or the set's, which it works on in place: the number of the last
// numbered line, the count of readings, the unit in force and the header's date and
// tolerance texts. It calls nothing and touches nothing else, so the evaluation of a whole
// text and the online runs use the same steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/data/MeasurementSet.h"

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

// The parser's state, held by the workspace: nobody else keeps a copy of it.
struct ParserState {
    // The texts of the evaluation. CurrentLine: the line the parser works on next.
    // TransferBuffer: the text going into an evaluation (a printout as it is received, the
    // lines of a file) and coming out of one (the data-window row of the last reading,
    // the lines Save as writes).
    std::string CurrentLine;
    std::string TransferBuffer;

    // Carried from line to line.
    std::size_t UnitPosition = 0;     // 1-based position of the unit text in force; 0 = none
    // The line in work carries the next reading number (set by NumberLine).
    bool Numbered = false;
    // Which header fields the last line wrote (HeaderDate | HeaderTolMin | HeaderTolMax);
    // the caller takes them over into the header text and sets this back to 0.
    unsigned HeaderChanged = 0;

    CachedNumber TolMinNumber, TolMaxNumber;
};

inline constexpr unsigned HeaderDate = 1, HeaderTolMin = 2, HeaderTolMax = 4;

// One reading of a printout.
struct Reading {
    std::int64_t Number = 0;          // its running number (the set's ReadingNumber)
    std::string ValueText;            // the normalised value text, never empty
    double Value = 0;                 // the value of ValueText (CurrentValue)
    std::string Unit;
    std::string_view Substrate;       // "", "  FE" or " NFE"
    std::string_view ToleranceMark;   // "", "     <" or "     >"
};

// The whole per-line step: NumberLine, DetectUnit, ParseLine, the substrate marker.
// `line` is the line as handed to the parser (transferred and file lines carry one leading
// blank). Returns the reading when the line is the next numbered reading (the set's
// ReadingCount then counts it).
std::optional<Reading> ParseReadingLine(std::string_view line, ParserState& state, MeasurementSet& set);

// Its parts, in the order ParseReadingLine runs them.
// The line carries the next reading number: counts it in the set's ReadingNumber and notes
// the line as numbered.
void NumberLine(std::string_view line, ParserState& state, MeasurementSet& set);
// The unit table: the first unit text found in the line decides the set's Unit and the
// UnitPosition.
void DetectUnit(std::string_view line, ParserState& state, MeasurementSet& set);
// Header keywords (the set's header date and tolerances), then reading recognition and
// the value text (Substrate left empty); the set's MillimetreMode keeps millimetres.
std::optional<Reading> ParseLine(std::string_view line, ParserState& state, MeasurementSet& set);

// A data-window line: number, ": ", value text, " ", unit, substrate and tolerance marks.
std::string ReadingLine(std::int64_t number, std::string_view valueText, std::string_view unit,
                            std::string_view substrate, std::string_view toleranceMark);

}  // namespace kalmio
