/*
 * Simulates the KORA-2 QX's calibration memory of two record slots, its byte protocol on the line
 * and its saved document. RecordToWire and RecordFromWire convert a record field by field in the
 * order and kinds of kCalibrationFieldKinds. Kora2QxProtocol::Answer reads the incoming bytes one
 * at a time: 'T' makes the next byte a command, kWrite makes it a data byte to store, kPoll
 * reports busy or ready, and kRead hands out the next byte of the selected slot. Data bytes
 * collect in written_ until a whole record replaces the slot. MemoryToJson and MemoryFromJson save
 * and load both slots, the latter through a small JsonReader.
 */
#include "sim/Kora2QxProtocol.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace kalmio::sim {

namespace {

// kWrite and kCommand make the byte after them a data byte or a command; kRead and kPoll are
// answered on their own.
constexpr std::uint8_t kWrite = 178;
constexpr std::uint8_t kRead = 180;
constexpr std::uint8_t kCommand = 'T';
constexpr std::uint8_t kPoll = 'G';

bool IsTextKind(FieldKind k) { return k == FieldKind::Text6 || k == FieldKind::Text4; }

// A small reader for the memory document: objects, arrays, strings, whole numbers.
class JsonReader {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit JsonReader(std::string_view s) : s_(s) {}

    struct Value {
        enum Kind { Number, Text, Array, Object, Other } kind = Other;
        long long number = 0;
        std::string text;
        std::vector<Value> items;                            // array items
        std::vector<std::pair<std::string, Value>> members;  // object members
    };

    // One value is parsed, and only whitespace may follow it.
    std::optional<Value> Document()
    {
        std::optional<Value> v = Parse(0);
        Skip();
        if (v && pos_ != s_.size()) return Error("text after the document");
        return v;
    }
    const std::string& Why() const { return why_; }

private:
    // Only the first error is kept, with the offset where it was found, for example "a value
    // expected at offset 12". The return type lets callers write return Error(...).
    std::nullopt_t Error(const std::string& why)
    {
        if (why_.empty()) why_ = why + " at offset " + std::to_string(pos_);
        return std::nullopt;
    }
    void Skip()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
            ++pos_;
    }
    bool Eat(char c)
    {
        Skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::optional<std::string> String()
    {
        if (!Eat('"')) return Error("a text expected");
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            unsigned char c = static_cast<unsigned char>(s_[pos_++]);
            if (c == '\\') {
                // A backslash at the very end stops the loop, and the missing quote then reports
                // an unterminated text.
                if (pos_ >= s_.size()) break;
                const char e = s_[pos_++];
                if (e == 'u') {
                    if (pos_ + 4 > s_.size()) return Error("a short \\u escape");
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = s_[pos_++];
                        // Four hex digits are read from most to least significant, so "00e9" gives
                        // 0xE9.
                        code = code * 16 + static_cast<unsigned>(h >= 'a' ? h - 'a' + 10 : h >= 'A' ? h - 'A' + 10 : h - '0');
                    }
                    if (code > 255) return Error("a character beyond one byte");
                    out += static_cast<char>(code);
                } else {
                    out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                }
            } else if (c >= 0xC2 && c <= 0xC3 && pos_ < s_.size()) {
                // UTF-8 of U+0080..U+00FF
                out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(s_[pos_++]) & 0x3F));
            } else {
                out += static_cast<char>(c);
            }
        }
        if (!Eat('"')) return Error("an unterminated text");
        return out;
    }
    std::optional<Value> Parse(int depth)
    {
        // The memory document needs five levels: the top object, the slots list, a slot, its
        // fields and their values.
        if (depth > 8) return Error("nesting too deep");
        Skip();
        if (pos_ >= s_.size()) return Error("a value expected");
        Value v;
        const char c = s_[pos_];
        if (c == '{') {
            ++pos_;
            v.kind = Value::Object;
            // Empty objects and lists are taken. A comma before a closing bracket fails, because
            // another member or item is then expected.
            if (Eat('}')) return v;
            do {
                std::optional<std::string> key = String();
                if (!key || !Eat(':')) return Error("a member expected");
                std::optional<Value> m = Parse(depth + 1);
                if (!m) return std::nullopt;
                v.members.emplace_back(std::move(*key), std::move(*m));
            } while (Eat(','));
            if (!Eat('}')) return Error("\"}\" expected");
        } else if (c == '[') {
            ++pos_;
            v.kind = Value::Array;
            if (Eat(']')) return v;
            do {
                std::optional<Value> m = Parse(depth + 1);
                if (!m) return std::nullopt;
                v.items.push_back(std::move(*m));
            } while (Eat(','));
            if (!Eat(']')) return Error("\"]\" expected");
        } else if (c == '"') {
            std::optional<std::string> t = String();
            if (!t) return std::nullopt;
            v.kind = Value::Text;
            v.text = std::move(*t);
        } else {
            // Anything other than an object, list or text is read as a run of minus signs and
            // digits for ParseWholeNumber. The run stops at the first other character, so a
            // fraction such as 1.5 leaves ".5" behind, and the next comma or bracket check fails.
            const std::size_t start = pos_;
            while (pos_ < s_.size() && (s_[pos_] == '-' || (s_[pos_] >= '0' && s_[pos_] <= '9'))) ++pos_;
            const std::optional<std::int64_t> n = ParseWholeNumber(s_.substr(start, pos_ - start));
            if (!n) return Error("a whole number expected");
            v.kind = Value::Number;
            v.number = *n;
        }
        return v;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::string why_;
};

}  // namespace

// Byte fields go out as their low byte, and Integer and Long fields as two bytes, high first, so
// only the low 16 bits are sent: 1000 becomes 0x03 0xE8. Texts are fitted to their width and
// padded with NULs to their wire size.
std::string RecordToWire(const CalibrationRecord& r)
{
    std::string out;
    for (std::size_t n = 0; n < kCalibrationFields; ++n) {
        const FieldKind k = kCalibrationFieldKinds[n];
        // Negative values keep their two's complement low bits, so -1 goes out as 0xFF 0xFF.
        const std::uint32_t v = static_cast<std::uint32_t>(r.Value[n]);
        switch (k) {
        case FieldKind::Byte: out += static_cast<char>(v & 0xFF); break;
        case FieldKind::Integer:
        case FieldKind::Long:
            out += static_cast<char>((v >> 8) & 0xFF);
            out += static_cast<char>(v & 0xFF);
            break;
        case FieldKind::Text6:
        case FieldKind::Text4: {
            std::string t = FitText(r.Text[n], TextWidth(k));
            t.resize(WireBytes(k), '\0');
            out += t;
            break;
        }
        }
    }
    return out;
}

CalibrationRecord RecordFromWire(std::string_view bytes, const CalibrationRecord& base)
{
    // Every field is decoded, but Value entries of text fields and Text entries of number fields
    // are kept from base.
    CalibrationRecord r = base;
    std::size_t at = 0;
    // Reading past the end yields 0, so a short input leaves zeros and empty texts.
    auto next = [&]() -> std::uint8_t { return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at++]) : 0; };
    for (std::size_t n = 0; n < kCalibrationFields; ++n) {
        const FieldKind k = kCalibrationFieldKinds[n];
        if (k == FieldKind::Byte) {
            r.Value[n] = next();
        } else if (k == FieldKind::Integer || k == FieldKind::Long) {
            const std::int32_t hi = next();
            // The result always lies in 0..65535, so -1 written out comes back as 65535.
            r.Value[n] = hi * 256 + next();
        } else {
            std::string t;
            bool ended = false;
            for (std::size_t i = 0; i < WireBytes(k); ++i) {
                const std::uint8_t b = next();
                // A text ends at its first NUL. The bytes after it are still consumed, so the
                // fields that follow keep their places.
                if (b == 0) ended = true;
                else if (!ended) t += static_cast<char>(b);
            }
            r.Text[n] = FitText(t, TextWidth(k));
        }
    }
    return r;
}

Kora2QxProtocol::Kora2QxProtocol(Kora2QxOptions options) : options_(options) {}

// Only the exchange state is cleared; the memory and the received, command and read counters
// remain.
void Kora2QxProtocol::Reset()
{
    expect_ = Expect::Any;
    slot_ = -1;
    readOut_.clear();
    readPos_ = 0;
    written_.clear();
    busy_ = 0;
}

std::string Kora2QxProtocol::Receive(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        // Once Stalled() reports true, the remaining bytes are neither answered nor counted.
        if (Stalled()) break;
        ++received_;
        out += Answer(static_cast<std::uint8_t>(c));
    }
    return out;
}

std::string Kora2QxProtocol::Answer(std::uint8_t b)
{
    switch (expect_) {
    case Expect::Command: {
        expect_ = Expect::Any;
        ++commands_;
        // Each command sets up busyPolls polls that are answered with busyByte before a poll gets
        // the ready answer.
        busy_ = options_.busyPolls;
        switch (b) {
        // ')' is the presence check, answered with a single presenceAnswer byte.
        case ')': return std::string(1, static_cast<char>(options_.presenceAnswer));
        case '.':
        case '/':
            // '.' selects slot 0 and '/' selects slot 1. The slot's wire form becomes the read
            // buffer and the write buffer is emptied, so both a read and a write start at the
            // record's first byte.
            slot_ = b == '.' ? 0 : 1;
            readOut_ = RecordToWire(memory_.Slot[slot_]);
            readPos_ = 0;
            written_.clear();
            break;
        // With no slot selected, later data bytes are still echoed but not stored.
        case '*': slot_ = -1; break;
        default: break;  // ",", "+", "-" and others: nothing to do in memory
        }
        return {};
    }
    case Expect::Data:
        expect_ = Expect::Any;
        // A byte is stored only while a slot is selected and the record is not full. The byte at
        // index faultyWriteByte is stored with its low bit flipped while the echo stays unchanged:
        // with 5, a sixth byte 0x41 is stored as 0x40. A full record is decoded onto the slot.
        if (slot_ >= 0 && written_.size() < kRecordWireBytes) {
            const bool faulty = static_cast<long>(written_.size()) == options_.faultyWriteByte;
            written_ += static_cast<char>(faulty ? b ^ 1 : b);
            if (written_.size() == kRecordWireBytes)
                memory_.Slot[slot_] = RecordFromWire(written_, memory_.Slot[slot_]);
        }
        return std::string(1, static_cast<char>(b));  // each data byte is answered by itself
    case Expect::Any: break;
    }
    switch (b) {
    case kCommand: expect_ = Expect::Command; return {};
    case kWrite: expect_ = Expect::Data; return {};
    case kPoll:
        if (busy_ > 0) {
            --busy_;
            return std::string(1, static_cast<char>(options_.busyByte));
        }
        return std::string(1, '\0');
    case kRead: {
        // Reads past the record's end return NUL, and readPos_ keeps counting.
        const char c = readPos_ < readOut_.size() ? readOut_[readPos_] : '\0';
        ++readPos_;
        std::string out(1, c);
        // reads_ is never reset by Reset, so the extra byte follows only the read whose overall
        // count equals strayAfterReads.
        if (++reads_ == options_.strayAfterReads) out += '\x55';
        return out;
    }
    // Bytes that are not a prefix are ignored while no command or data byte is expected.
    default: return {};
    }
}

std::string MemoryToJson(const CalibrationSlots& slots)
{
    std::string out = "{\n  \"slots\": [\n";
    for (int s = 0; s < 2; ++s) {
        out += "    {\"fields\": [";
        for (std::size_t n = 0; n < kCalibrationFields; ++n) {
            if (n) out += ", ";
            if (!IsTextKind(kCalibrationFieldKinds[n])) {
                out += std::to_string(slots.Slot[s].Value[n]);
                continue;
            }
            out += '"';
            for (char ch : slots.Slot[s].Text[n]) {
                const auto u = static_cast<unsigned char>(ch);
                if (u < 0x20 || u >= 0x7F || ch == '"' || ch == '\\') {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", u);
                    out += buf;
                } else {
                    out += ch;
                }
            }
            out += '"';
        }
        out += s == 0 ? "]},\n" : "]}\n";
    }
    out += "  ]\n}\n";
    return out;
}

// Loading is all or nothing: the slots are built separately and copied over only when every field
// passes; otherwise error names the first failure.
bool MemoryFromJson(std::string_view json, CalibrationSlots& slots, std::string& error)
{
    JsonReader reader(json);
    const std::optional<JsonReader::Value> doc = reader.Document();
    if (!doc) {
        error = reader.Why();
        return false;
    }
    const JsonReader::Value* list = nullptr;
    // The top level must be an object with a "slots" member; if the key is repeated, the last one
    // wins.
    if (doc->kind == JsonReader::Value::Object)
        for (const auto& [key, v] : doc->members)
            if (key == "slots") list = &v;
    if (!list || list->kind != JsonReader::Value::Array || list->items.size() != 2) {
        error = "\"slots\" must be a list of two slots";
        return false;
    }
    CalibrationSlots out;
    for (int s = 0; s < 2; ++s) {
        const JsonReader::Value* fields = nullptr;
        // A slot that is not an object has no members, so fields stays null and the slot is
        // refused.
        for (const auto& [key, v] : list->items[s].members)
            if (key == "fields") fields = &v;
        if (!fields || fields->kind != JsonReader::Value::Array || fields->items.size() != kCalibrationFields) {
            error = "slot " + std::to_string(s) + ": \"fields\" must be a list of 64 values";
            return false;
        }
        for (std::size_t n = 0; n < kCalibrationFields; ++n) {
            const FieldKind k = kCalibrationFieldKinds[n];
            const JsonReader::Value& v = fields->items[n];
            const std::string where = "slot " + std::to_string(s) + ", field " + std::to_string(n);
            if (IsTextKind(k)) {
                if (v.kind != JsonReader::Value::Text) {
                    error = where + ": a text expected";
                    return false;
                }
                // Texts that are too long are fitted to the field's width rather than refused.
                out.Slot[s].Text[n] = FitText(v.text, TextWidth(k));
            } else {
                // A number is taken only if it lies within the range of its field's kind.
                if (v.kind != JsonReader::Value::Number || v.number < KindMinimum(k) || v.number > KindMaximum(k)) {
                    error = where + ": a number of the field's range expected";
                    return false;
                }
                out.Slot[s].Value[n] = static_cast<std::int32_t>(v.number);
            }
        }
    }
    slots = std::move(out);
    return true;
}

}  // namespace kalmio::sim
