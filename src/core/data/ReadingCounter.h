// Counts the readings of a printout while it is still arriving: each complete line goes
// through the parser as the evaluation will take it, on a set of its own, and is not kept.
// The transfer window shows the count during a reception.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/data/MeasurementSet.h"
#include "core/data/PrintoutParser.h"

namespace kalmio {

class ReadingCounter {
public:
    // Counts as the evaluation of a set with `like`'s header, unit and millimetre mode does.
    explicit ReadingCounter(const MeasurementSet& like);

    // Takes the next piece of received text. Lines end at CR or CR LF (split over pieces or
    // not); the text after the last line end waits for the rest of its line.
    void Take(std::string_view text);
    // Readings among the complete lines taken so far.
    std::int64_t Count() const { return set_.ReadingCount; }

private:
    void TakeLine();

    MeasurementSet set_;
    ParserState state_;
    std::string line_;        // " " and the unfinished line, as the evaluation hands it on
    bool afterCr_ = false;    // the last character taken was a CR
};

}  // namespace kalmio
