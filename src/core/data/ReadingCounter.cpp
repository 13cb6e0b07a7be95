/*
 * Splits received text at CR, treating CR LF as a single line end, and runs each finished line
 * through ParseReadingLine on a private set. That set copies the given set's header, unit and
 * millimetre mode, so Count matches what the evaluation would count.
 */
#include "core/data/ReadingCounter.h"

namespace kalmio {

ReadingCounter::ReadingCounter(const MeasurementSet& like)
{
    set_.Header = like.Header;
    set_.Unit = like.Unit;
    set_.MillimetreMode = like.MillimetreMode;
    line_ = " ";
}

void ReadingCounter::Take(std::string_view text)
{
    std::size_t start = 0;
    // An LF at the start of this piece completes a CR LF split across pieces.
    if (afterCr_ && !text.empty() && text[0] == '\n') start = 1;
    afterCr_ = false;
    while (start < text.size()) {
        const std::size_t cr = text.find('\r', start);
        if (cr == std::string_view::npos) {
            line_.append(text, start, std::string_view::npos);
            return;
        }
        line_.append(text, start, cr - start);
        TakeLine();
        start = cr + 1;
        if (start == text.size()) afterCr_ = true;
        else if (text[start] == '\n') ++start;
    }
}

void ReadingCounter::TakeLine()
{
    (void)ParseReadingLine(line_, state_, set_);
    // Header changes are dropped, and the next line starts again with one leading blank.
    state_.HeaderChanged = 0;
    line_.assign(1, ' ');
}

}  // namespace kalmio
