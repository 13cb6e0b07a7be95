/*
 * Describes the 36-field calibration record: the kind of each field, how a kind bounds and prints
 * its values, and conversions between records and per-field texts. Also builds, splits and applies
 * .cal files. A file is three header lines and a line of blanks, then four lines per slot holding
 * fields 32 to 35, with slot 1's four lines present only when that slot is in use. Text_To_Record
 * and ApplyCalFile work on copies and change their outputs only when every value parses and fits
 * its kind. ClampedFileFields maps differing values back to the file lines they came from.
 */
#include "core/calibration/CalibrationRecord.h"
#include "core/calibration/CalFileText.h"

#include <charconv>
#include <limits>

namespace kalmio {

namespace {

// Every field is Long unless listed: twelve Byte fields, five Text6 fields, field 2 as Text4, and
// fields 30 and 31 as Integer.
constexpr std::array<FieldKind, kCalibrationFields> MakeKinds()
{
    std::array<FieldKind, kCalibrationFields> k{};
    for (auto& f : k) f = FieldKind::Long;
    for (std::size_t n : {0, 3, 4, 12, 13, 14, 16, 24, 25, 26, 28, 29}) k[n] = FieldKind::Byte;
    for (std::size_t n : {1, 5, 6, 17, 18}) k[n] = FieldKind::Text6;
    k[2] = FieldKind::Text4;
    k[30] = k[31] = FieldKind::Integer;
    return k;
}

// Only space and tab count as blanks, so Trim leaves carriage returns and other control bytes in
// place.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A piece of a file's line as a message may quote it: at most kQuoteChars characters and
// "\x85" (the ellipsis) when cut, shown as ShownText shows it.
constexpr std::size_t kQuoteChars = 40;

// A 50-character text shows its first 40 characters followed by the cut mark; control bytes appear
// as "?".
std::string Quoted(std::string_view text)
{
    std::string out = ShownText(text.substr(0, kQuoteChars));
    if (text.size() > kQuoteChars) out += '\x85';
    return "\"" + out + "\"";
}

bool IsText(FieldKind kind) { return kind == FieldKind::Text6 || kind == FieldKind::Text4; }

// The value of a numeric field's text, or a message saying why there is none.
std::optional<std::int32_t> FieldValue(std::string_view text, FieldKind kind, std::string& why)
{
    // Rejects text that does not parse as a whole number, then text whose value falls outside the
    // kind's range. For a Byte field, "300" gives "300 is outside 0 ... 255".
    const std::optional<std::int64_t> v = ParseWholeNumber(text);
    if (!v) {
        why = Quoted(Trim(text)) + " is not a whole number";
        return std::nullopt;
    }
    if (*v < KindMinimum(kind) || *v > KindMaximum(kind)) {
        why = std::to_string(*v) + " is outside " + std::to_string(KindMinimum(kind)) + " ... " +
              std::to_string(KindMaximum(kind));
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*v);
}

std::string PrintItem(std::int32_t value)
{
    // A number printed as an item: its sign place (a blank or "-"), the digits, a blank.
    const std::int64_t v = value;
    // The value is widened first, so negating the 32-bit minimum cannot overflow. -5 prints as "-5
    // " and 7 as " 7 ".
    return (v < 0 ? "-" + std::to_string(-v) : " " + std::to_string(v)) + " ";
}

}  // namespace

const std::array<FieldKind, kCalibrationFields> kCalibrationFieldKinds = MakeKinds();

// Bytes below 0x20, 0x7F and five further listed byte values become "?"; all other bytes are kept.
std::string ShownText(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) c = '?';
    }
    return out;
}

// Numeric kinds have width 0, so their Text entries stay empty.
std::size_t TextWidth(FieldKind kind)
{
    return kind == FieldKind::Text6 ? 6 : kind == FieldKind::Text4 ? 4 : 0;
}

// A text field takes its width plus one byte on the wire; Integer and Long both take two bytes.
std::size_t WireBytes(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Byte: return 1;
    case FieldKind::Integer:
    case FieldKind::Long: return 2;
    case FieldKind::Text6: return 7;
    case FieldKind::Text4: return 5;
    }
    return 0;
}

// These ranges are what FieldValue enforces; a Long is bounded by 32 bits here.
std::int64_t KindMinimum(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Byte: return 0;
    case FieldKind::Integer: return std::numeric_limits<std::int16_t>::min();
    default: return std::numeric_limits<std::int32_t>::min();
    }
}

std::int64_t KindMaximum(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Byte: return 255;
    case FieldKind::Integer: return std::numeric_limits<std::int16_t>::max();
    default: return std::numeric_limits<std::int32_t>::max();
    }
}

CalibrationRecord::CalibrationRecord()
{
    for (std::size_t n = 0; n < kCalibrationFields; ++n)
        Text[n] = std::string(TextWidth(kCalibrationFieldKinds[n]), ' ');
}

// Cuts or blank-pads to exactly width: "AB" at width 4 gives "AB  ", and "ABCDEFG" at width 6
// gives "ABCDEF".
std::string FitText(std::string_view text, std::size_t width)
{
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

// Leading and trailing blanks are trimmed, and a single leading "+" is accepted. The whole rest
// must be consumed by from_chars. " +12 " gives 12; "++1", "+", "1.5", the empty text and values
// beyond 64 bits give nothing.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

CalibrationText Record_To_Text(const CalibrationRecord& record)
{
    CalibrationText text;
    for (std::size_t n = 0; n < kCalibrationFields; ++n) {
        const FieldKind kind = kCalibrationFieldKinds[n];
        text[n] = IsText(kind) ? FitText(record.Text[n], TextWidth(kind)) : std::to_string(record.Value[n]);
    }
    return text;
}

// Stops at the first numeric field that fails, naming its index. The record changes only when all
// fields convert.
TextToRecordResult Text_To_Record(const CalibrationText& text, CalibrationRecord& record)
{
    CalibrationRecord out = record;
    for (std::size_t n = 0; n < kCalibrationFields; ++n) {
        const FieldKind kind = kCalibrationFieldKinds[n];
        if (IsText(kind)) {
            out.Text[n] = FitText(text[n], TextWidth(kind));
            continue;
        }
        std::string why;
        const std::optional<std::int32_t> v = FieldValue(text[n], kind, why);
        if (!v) return {false, n, "Field " + std::to_string(n) + ": " + why + "."};
        out.Value[n] = *v;
    }
    record = std::move(out);
    return {};
}

// Every line ends in CR LF. Field 35 is printed with a sign place and a trailing blank, the other
// slot lines as plain decimals. The result has 8 lines, or 12 when slot 1 is in use.
std::string CalFileBytes(const CalibrationHeader& header, const CalibrationSlots& slots)
{
    std::string out;
    auto line = [&out](std::string_view s) {
        out += s;
        out += "\r\n";
    };
    line(header.Master);
    line(header.Number);
    line(header.Date);
    line("            ");
    const int count = slots.Slot[1].InUse() ? 2 : 1;
    for (int s = 0; s < count; ++s) {
        const CalibrationText text = Record_To_Text(slots.Slot[s]);
        line(text[32]);
        line(text[33]);
        line(text[34]);
        line(PrintItem(slots.Slot[s].Value[35]));
    }
    return out;
}

// Splits at LF and drops one CR before it. A last line without LF is kept, and a final LF adds no
// empty line: "a\r\nb" gives two lines, "a\r\n" one.
CalFileLines SplitCalFile(std::string_view bytes)
{
    CalFileLines file;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        file.Lines.emplace_back(line);
        if (lf == std::string_view::npos) break;
        bytes.remove_prefix(lf + 1);
    }
    return file;
}

CalFileApplyResult ApplyCalFile(const CalFileLines& file, CalibrationHeader& header,
                                CalibrationSlots& slots)
{
    CalibrationSlots out = slots;
    auto missing = [](std::size_t n) {
        return CalFileApplyResult{false, n, "line " + std::to_string(n) + " is missing"};
    };
    for (std::size_t n = 1; n <= 8; ++n)
        if (!file.Line(n)) return missing(n);

    // Fields 32..35 of one slot from four lines starting at `first`.
    auto take = [&](int slot, std::size_t first) -> CalFileApplyResult {
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t n = first + i;
            const std::string* text = file.Line(n);
            if (!text) return missing(n);
            const std::size_t field = kFirstFileField + i;
            std::string why;
            const std::optional<std::int32_t> v = FieldValue(*text, kCalibrationFieldKinds[field], why);
            if (!v)
                return {false, n,
                        "line " + std::to_string(n) + " (field " + std::to_string(field) + " of slot " +
                            std::to_string(slot) + "): " + why};
            out.Slot[slot].Value[field] = *v;
        }
        return {};
    };
    if (CalFileApplyResult r = take(0, 5); !r.ok) return r;
    if (slots.Slot[1].InUse()) {
        const std::string* line9 = file.Line(9);
        if (!line9) return missing(9);
        if (!Trim(*line9).empty())
            if (CalFileApplyResult r = take(1, 9); !r.ok) return r;
    }
    header = {*file.Line(1), *file.Line(2), *file.Line(3)};
    slots = std::move(out);
    return {};
}

std::string ClampedFileFields(const CalibrationSlots& wanted, const CalibrationSlots& sent)
{
    std::string out;
    for (int s = 0; s < 2; ++s)
        for (std::size_t field = kFirstFileField; field <= kLastFileField; ++field) {
            const std::int32_t asked = wanted.Slot[s].Value[field], written = sent.Slot[s].Value[field];
            if (asked == written) continue;
            const std::size_t line = (s == 0 ? 5 : 9) + field - kFirstFileField;
            out += (out.empty() ? "" : "; ") + std::string("line ") + std::to_string(line) + " (field " +
                   std::to_string(field) + " of slot " + std::to_string(s) + "): " + std::to_string(asked) +
                   " written as " + std::to_string(written);
        }
    return out;
}

}  // namespace kalmio
