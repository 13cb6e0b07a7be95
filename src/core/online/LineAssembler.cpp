#include "core/online/LineAssembler.h"

#include <cmath>

#include "core/data/Numbers.h"

namespace kalmio {

namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The leading number of an instrument line: blanks, tabs and line feeds before it are
// skipped, "." is the decimal point; a line that does not begin with a number reads 0.
double LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            value += (text[i] - '0') * scale;
    }
    return negative ? -value : value;
}

}  // namespace

std::optional<std::string> LineAssembler::Feed(std::string_view chunk)
{
    // Of the lone carriage returns of a KORA-1 (it ends each line with two), every second
    // one is dropped.
    if (kora1_ && chunk == "\r") {
        if (toggle_) {
            chunk = {};
            toggle_ = false;
        } else {
            toggle_ = true;
        }
    }
    // Characters from "{" on (the instrument's control text, "µ") are not line text; a
    // chunk that begins with one is dropped whole.
    const bool taken = chunk.empty() || static_cast<unsigned char>(chunk.front()) < 123;
    const bool completes = chunk.find('\r') != std::string_view::npos;
    if (taken && !overlong_) buffer_ += chunk;
    // Text that runs on far beyond any instrument line (a wrong baud rate, a faulty cable)
    // is no line: it is dropped up to the next carriage return, so that it neither fills
    // the memory nor turns into a reading.
    if (buffer_.size() > kLongestLine) {
        buffer_.clear();
        overlong_ = true;
    }
    if (overlong_) {
        if (completes) overlong_ = false;
        return std::nullopt;
    }
    // A status line ("$s$") is dropped. It can only be complete once a carriage return has
    // been added, so the line is searched then and not at every character.
    if (taken && completes) {
        if (const std::size_t s = buffer_.find("$s$");
            s != std::string::npos && buffer_.find('\r', s + 3) != std::string::npos) {
            buffer_.clear();
            return std::nullopt;
        }
    }
    if (!completes) return std::nullopt;
    std::string line = std::move(buffer_);
    buffer_.clear();
    return line;
}

std::string AlignReadingLine(const std::string& line)
{
    // Positions from 1, as the instrument's columns are counted.
    auto position = [&](std::string_view what) -> std::size_t {
        const std::size_t at = line.find(what);
        return at == std::string::npos ? 0 : at + 1;
    };
    std::size_t p = position("FE");
    if (p <= 11) {
        p = position("Fe");
        if (p <= 11) p = 11;
    }
    std::size_t from = p - 10;
    if (Contains(line, "mils") || Contains(line, "MILS")) {
        if (p <= 13) p = 13;
        from = p - 11;
    }
    return from - 1 < line.size() ? line.substr(from - 1) : std::string();
}

LineAction ClassifyLine(const std::string& line, const std::string& unit, bool fluxio3)
{
    LineAction action;
    // A deletion line carries no value: it is a deletion for every instrument, the FLUXIO-3
    // included, whose small-value filter would otherwise take it for a value of 0 and drop it.
    if (Contains(line, "del")) {
        action.kind = LineAction::Deletion;
        return action;
    }
    if (fluxio3) {
        const double magnitude = std::fabs(LeadingNumber(line));
        const bool fieldUnit = unit == "mT" || unit == "kA/m";
        if (fieldUnit ? magnitude < 0.1 : magnitude < 1) return action;
    }
    if (line.empty()) return action;
    action.kind = LineAction::Reading;
    action.text = AlignReadingLine(line);
    return action;
}

std::string FormatDisplayValue(double value, const std::string& unit)
{
    std::string text;
    if (unit == "mT" || unit == "kA/m") {
        if (value < 100) text = FormatFixed(value, 2);
        else if (value < 1000) text = FormatFixed(value, 1);
        else text = DecimalText(value);
    } else {
        text = value < 1000 ? FormatFixed(value, 1) : DecimalText(value);
    }
    // At most two decimals are shown.
    if (const std::size_t point = text.find('.'); point != std::string::npos && text.size() > point + 3)
        text.erase(point + 3);
    return text;
}

}  // namespace kalmio
