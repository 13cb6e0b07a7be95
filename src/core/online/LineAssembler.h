// The online line handling of the text instruments, as pure units: the assembler turns
// the chunks read from the serial input into completed lines; ClassifyLine decides what a
// completed line is (nothing, a deletion, or a reading and the text handed to the
// parser); FormatDisplayValue writes the large display text of a reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kalmio {

class LineAssembler {
public:
    // kora1: the KORA-1 handling of lone carriage returns (of two returns in a row only
    // the first completes a line).
    explicit LineAssembler(bool kora1 = false) : kora1_(kora1) {}

    // The longest text taken as one line; longer text is dropped up to the next carriage
    // return.
    static constexpr std::size_t kLongestLine = 4096;

    // One chunk as one read of the serial input returned it. A chunk that begins with a
    // character of code 123 ("{") or above is dropped whole; a line holding "$s$" and a
    // carriage return is dropped. Returns the completed line (the text collected since
    // the previous one, its carriage return included) when the chunk holds a carriage
    // return.
    std::optional<std::string> Feed(std::string_view chunk);
    // Feeds `text` one character at a time, as reads of one character each deliver it;
    // `line` is called with each completed line.
    template <class F>
    void FeedCharacters(std::string_view text, F&& line)
    {
        for (char c : text)
            if (auto done = Feed(std::string_view(&c, 1))) line(std::move(*done));
    }

    // The text collected since the last completed line.
    const std::string& Pending() const { return buffer_; }
    void Reset()
    {
        buffer_.clear();
        toggle_ = false;
        overlong_ = false;
    }

private:
    bool kora1_;
    bool overlong_ = false;
    bool toggle_ = false;
    std::string buffer_;
};

struct LineAction {
    enum Kind { Ignore, Deletion, Reading } kind = Ignore;
    // For a reading: the line aligned on its substrate marker, to follow "N:".
    std::string text;
};

// What a completed line is, with `unit` the set's unit after the line's unit detection.
// fluxio3: the FLUXIO-3 threshold (below 0.1 in mT and kA/m, below 1 in other units, by
// magnitude, the line is dropped).
LineAction ClassifyLine(const std::string& line, const std::string& unit, bool fluxio3);

// The alignment of a reading line on "FE" / "Fe", or on the "mils" columns.
std::string AlignReadingLine(const std::string& line);

// The large display text of a reading of `value` in `unit`: "0.00" below 100 in mT and
// kA/m, "0.0" below 100 / 1000, else the shortest decimal text cut to two decimals.
// Always with a point, whatever the process's locale.
std::string FormatDisplayValue(double value, const std::string& unit);

}  // namespace kalmio
