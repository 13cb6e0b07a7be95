/*
 * Turns raw records into capture lines and back, and wraps a serial link so that its traffic
 * becomes records. FormatRawRecord writes the time, the kind, hex pairs and a text echo.
 * ParseRawCapture splits each line into words and checks the time, the kind and each byte, and it
 * replaces the output only when every line passes. CapturingLink gathers bytes of one kind and one
 * millisecond in pending_ and hands them to the sink through Flush: when the kind or time changes,
 * when Settle sees the clock move, before a wait, on Close and on destruction. Times count from
 * the first Open that opens the port.
 */
#include "core/serial/RawCapture.h"

#include <charconv>
#include <utility>

namespace kalmio {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The return after the switch covers a value outside the three enumerators.
std::string_view KindName(RawRecord::Kind what)
{
    switch (what) {
    case RawRecord::Kind::Received: return "rx";
    case RawRecord::Kind::Written: return "tx";
    case RawRecord::Kind::Lost: return "lost";
    }
    return "rx";
}

// The parser treats -1 as "no hex digit".
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The words of a line up to a "#".
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        // A "#" ends the line only at the start of a word, so "0a#x" stays one word and later
        // fails as a byte.
        if (at == line.size() || line[at] == '#') break;
        const std::size_t end = line.find_first_of(" \t", at);
        words.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        // With no blank after the word, the rest of the line is the word and the scan ends.
        at = end == std::string_view::npos ? line.size() : end;
    }
    return words;
}

}  // namespace

// Example: Ms 1500, Received, bytes "A\x01" gives "1500 rx 41 01  # A.\n". A record with no bytes
// gives just the time and kind.
std::string FormatRawRecord(const RawRecord& record)
{
    std::string line = std::to_string(record.Ms);
    line += ' ';
    line += KindName(record.What);
    std::string text;
    for (const char c : record.Bytes) {
        // As unsigned, a byte of 0x80 or more gives a high nibble of 8..15 and fails the printable
        // test.
        const auto b = static_cast<unsigned char>(c);
        line += ' ';
        line += kHexDigits[b >> 4];
        line += kHexDigits[b & 0xF];
        text += b >= 0x20 && b < 0x7F ? c : '.';
    }
    // The text is empty only when there are no bytes, so an empty record gets no "#" part.
    if (!text.empty()) line += "  # " + text;
    line += '\n';
    return line;
}

// Records go into a local vector first, so on failure `records` keeps what it held; `error` is
// written only on failure.
bool ParseRawCapture(std::string_view text, std::vector<RawRecord>& records, std::string& error)
{
    std::vector<RawRecord> parsed;
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line with no newline ends at the text's end; then `at` passes the size and the
        // loop stops.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Lines ending in CR LF read the same as lines ending in LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;
        const auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        RawRecord r;
        const std::string_view ms = words[0];
        // The parse must use the whole word, so "12ms" fails; "-5" parses but is refused by the
        // sign check.
        const auto [ptr, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), r.Ms);
        if (ec != std::errc() || ptr != ms.data() + ms.size() || r.Ms < 0)
            return fail("\"" + std::string(ms) + "\" is no time in milliseconds");
        // Equal times are allowed: 100 then 100 passes, while 100 then 99 fails.
        if (!parsed.empty() && r.Ms < parsed.back().Ms) return fail("the time goes backwards");
        // A line holding only a time is an error, not a skipped line.
        if (words.size() < 2) return fail("rx, tx or lost is missing");
        if (words[1] == "rx") r.What = RawRecord::Kind::Received;
        else if (words[1] == "tx") r.What = RawRecord::Kind::Written;
        else if (words[1] == "lost") r.What = RawRecord::Kind::Lost;
        else return fail("\"" + std::string(words[1]) + "\" is not rx, tx or lost");
        // No byte words is allowed: "100 lost" is a record with empty Bytes.
        for (std::size_t i = 2; i < words.size(); ++i) {
            const std::string_view hex = words[i];
            // Each byte must be exactly two digits, so "a" and "0a1" both fail.
            if (hex.size() != 2 || HexValue(hex[0]) < 0 || HexValue(hex[1]) < 0)
                return fail("\"" + std::string(hex) + "\" is no byte in hex");
            r.Bytes += static_cast<char>(HexValue(hex[0]) * 16 + HexValue(hex[1]));
        }
        parsed.push_back(std::move(r));
    }
    records = std::move(parsed);
    return true;
}

// ------------------------------------------------------------------ CapturingLink

CapturingLink::CapturingLink(std::unique_ptr<SerialLink> link, WaitClock& clock, Sink sink)
    : link_(std::move(link)), clock_(clock), sink_(std::move(sink))
{
}

// A record still being gathered reaches the sink.
CapturingLink::~CapturingLink() { Flush(); }

// Before any Open, openedAt_ is 0, so this is the clock's own time.
std::int64_t CapturingLink::Since() const { return clock_.Now() - openedAt_; }

void CapturingLink::Flush()
{
    if (!gathering_) return;
    gathering_ = false;
    if (sink_) sink_(pending_);
}

void CapturingLink::Settle()
{
    // Example: bytes noted at ms 10 and a call at ms 11 hand the ms 10 record on before anything
    // new is noted.
    if (gathering_ && Since() != pending_.Ms) Flush();
}

void CapturingLink::Note(RawRecord::Kind what, std::string_view bytes)
{
    // Empty reads and writes make no record; a Lost with an empty reason is still noted.
    if (bytes.empty() && what != RawRecord::Kind::Lost) return;
    const std::int64_t ms = Since();
    // Example: rx "ab" then rx "c" at ms 5 make one record "abc"; a tx at ms 5 then hands it on
    // and starts a tx record. Each Lost stands alone.
    if (gathering_ && (pending_.What != what || pending_.Ms != ms || what == RawRecord::Kind::Lost)) Flush();
    if (!gathering_) {
        pending_ = {ms, what, {}};
        gathering_ = true;
    }
    pending_.Bytes.append(bytes);
    if (what == RawRecord::Kind::Lost) Flush();
}

LinkStatus CapturingLink::Noted(LinkStatus status)
{
    // Only the first failure after each Open is noted, and only while the inner port is still
    // open.
    if (status == LinkResult::LinkLost && !lostNoted_ && link_->IsOpen()) {
        lostNoted_ = true;
        Note(RawRecord::Kind::Lost, status.Reason());
    }
    return status;
}

// Everything waiting is read out only to be logged, and the read's status is ignored.
void CapturingLink::DrainInput()
{
    if (!link_->IsOpen()) return;
    std::string dropped;
    (void)link_->ReadAtMost(std::string::npos, dropped);
    Note(RawRecord::Kind::Received, dropped);
}

LinkStatus CapturingLink::Open()
{
    const bool wasOpen = link_->IsOpen();
    LinkStatus status = link_->Open();
    // Only a change from closed to open counts. opened_ keeps the first time base across reopens,
    // and clearing lostNoted_ lets the new session's failure be logged.
    if (!wasOpen && link_->IsOpen()) {
        if (!opened_) openedAt_ = clock_.Now();
        opened_ = true;
        lostNoted_ = false;
    }
    return status;
}

void CapturingLink::Close()
{
    // Dropped input is logged first, then the gathered record is handed on, and only then is the
    // port closed.
    DrainInput();
    Flush();
    link_->Close();
}

int CapturingLink::InputCount()
{
    Settle();
    return link_->InputCount();
}

void CapturingLink::ClearInput()
{
    DrainInput();
    link_->ClearInput();
}

LinkStatus CapturingLink::Read(std::string& into)
{
    Settle();
    // `into` may already hold text, so only what follows `before` is new and noted.
    const std::size_t before = into.size();
    LinkStatus status = link_->Read(into);
    Note(RawRecord::Kind::Received, std::string_view(into).substr(before));
    return Noted(std::move(status));
}

LinkStatus CapturingLink::ReadAtMost(std::size_t max, std::string& into)
{
    Settle();
    const std::size_t before = into.size();
    LinkStatus status = link_->ReadAtMost(max, into);
    Note(RawRecord::Kind::Received, std::string_view(into).substr(before));
    return Noted(std::move(status));
}

LinkStatus CapturingLink::Write(const std::string& bytes)
{
    Settle();
    LinkStatus status = link_->Write(bytes);
    // Only a write the link accepted is logged as tx.
    if (status) Note(RawRecord::Kind::Written, bytes);
    return Noted(std::move(status));
}

int CapturingLink::LastEvent()
{
    Settle();
    return link_->LastEvent();
}

LinkStatus CapturingLink::LineStatus()
{
    Settle();
    return Noted(link_->LineStatus());
}

void CapturingLink::WaitForInput(int ms)
{
    Flush();  // nothing happens on the line while the program waits: the record is whole
    link_->WaitForInput(ms);
}

}  // namespace kalmio
