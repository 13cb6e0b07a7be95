// One probe calibration of the KORA-2 QX as the instrument stores it: 64 fields in a fixed
// order (the order is also the order on the wire and the index of the text form), the two
// record slots the program holds, the text form of a record and the .cal file.
// Everything here is a pure function of its input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalmio {

enum class FieldKind : std::uint8_t {
    Byte,     // unsigned 8-bit, one data byte
    Integer,  // signed 16-bit, two data bytes (high, low); only 0..32767 has a wire form
    Long,     // signed 32-bit, two data bytes (high, low); written clamped to 0..65535
    Text6,    // exactly 6 characters, seven data bytes (the characters, then zero bytes)
    Text4,    // exactly 4 characters, five data bytes
};

inline constexpr std::size_t kCalibrationFields = 64;
// Data bytes of one record on the wire.
inline constexpr std::size_t kRecordWireBytes = 144;
// The fields a .cal file carries for a slot.
inline constexpr std::size_t kFirstFileField = 32;
inline constexpr std::size_t kLastFileField = 35;

// The kind of each field, by field number.
extern const std::array<FieldKind, kCalibrationFields> kCalibrationFieldKinds;

// Characters of a text field (6 or 4), 0 for the numeric kinds.
std::size_t TextWidth(FieldKind kind);
// Data bytes of a field on the wire.
std::size_t WireBytes(FieldKind kind);
// The range a numeric field can hold (a long holds any 32-bit value).
std::int64_t KindMinimum(FieldKind kind);
std::int64_t KindMaximum(FieldKind kind);

struct CalibrationRecord {
    // Numeric fields hold their value in Value[n]; text fields hold their fixed-width text
    // (Windows-1252, padded with blanks) in Text[n]. The other member of a field is unused.
    std::array<std::int32_t, kCalibrationFields> Value{};
    std::array<std::string, kCalibrationFields> Text;

    CalibrationRecord();  // numbers 0, texts all blanks
    bool operator==(const CalibrationRecord&) const = default;

    // Slot 1 is in use when its field 0 is above 0.
    bool InUse() const { return Value[0] > 0; }
};

// The two record slots, as the last successful read from the instrument left them.
struct CalibrationSlots {
    std::array<CalibrationRecord, 2> Slot;
    bool operator==(const CalibrationSlots&) const = default;
};

// The text form of one record: 64 texts, index = field number.
using CalibrationText = std::array<std::string, kCalibrationFields>;

// A numeric field as decimal text without blanks; a text field as its full fixed-width text.
CalibrationText Record_To_Text(const CalibrationRecord& record);

// Sets every field of `record` from `text`: numeric fields take the value of their text
// (blanks around it allowed), text fields the text left-aligned, padded or cut to width.
// A text that is not a whole number, or a number outside the field's range, is refused:
// the result names the field and `record` is left as it was.
struct TextToRecordResult {
    bool ok = true;
    std::size_t field = 0;  // the refused field
    std::string error;      // "Field 33: ..."
};
TextToRecordResult Text_To_Record(const CalibrationText& text, CalibrationRecord& record);

// A text field's text fitted to its width (padded with blanks or cut).
std::string FitText(std::string_view text, std::size_t width);

// Reads a whole decimal number with blanks around it allowed; nothing for anything else
// or for a number beyond 64 bits.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text);

// The header lines of a .cal file, as the dialog's three text fields hold them.
struct CalibrationHeader {
    std::string Master;  // CalText2, "Cal.- Master:"
    std::string Number;  // CalText3, "Master - No.:"
    std::string Date;    // CalText4, "Date:"
    bool operator==(const CalibrationHeader&) const = default;
};

// The bytes of a .cal file: the three header lines, twelve blanks, fields 32..35 of
// slot 0 and, when slot 1 is in use, of slot 1; field 35 as a print item (" 1234 ").
// Lines end in CR LF; nothing follows the last one.
std::string CalFileBytes(const CalibrationHeader& header, const CalibrationSlots& slots);

// A .cal file split into its lines (CR LF or LF; a last line without an end counts).
struct CalFileLines {
    std::vector<std::string> Lines;
    // Line `n` (1-based), or nothing past the end.
    const std::string* Line(std::size_t n) const
    {
        return n >= 1 && n <= Lines.size() ? &Lines[n - 1] : nullptr;
    }
};
CalFileLines SplitCalFile(std::string_view bytes);

// Applies a .cal file to slots just read from the instrument: the header is taken from
// lines 1..3, fields 32..35 of slot 0 from lines 5..8 and, when slot 1 is in use, of
// slot 1 from lines 9..12 (an empty line 9 leaves slot 1 as it is). On a missing line or a
// value that is not a number of the field's range nothing is changed and the message names
// the line: "Line 7: ...".
struct CalFileApplyResult {
    bool ok = true;
    std::size_t line = 0;
    std::string error;
};
CalFileApplyResult ApplyCalFile(const CalFileLines& file, CalibrationHeader& header,
                                CalibrationSlots& slots);

}  // namespace kalmio
