// The calibration record, its text form, the .cal file and the field transfers of the
// byte protocol, as tables.
#include <gtest/gtest.h>

#include <deque>

#include "VirtualClock.h"
#include "core/calibration/BinaryProtocol.h"
#include "core/calibration/CalibrationRecord.h"
#include "core/serial/SerialLink.h"

namespace kalmio {
namespace {

// A line whose instrument answers each byte the program writes from a script: one answer
// byte per request (B4, the data byte after B2, a "G"); the prefix B2 and commands get none.
class ScriptLink final : public SerialLink {
public:
    // Every byte handed to Write, in order, including bytes that get no answer; the tests compare
    // it with the exact wire form.
    std::string sent;
    // The scripted answers, used from the front, one for each answered byte. Once it is empty,
    // further requests get nothing, so the protocol sees silence.
    std::deque<std::uint8_t> answers;
    bool open = true;

    void SetPort(int) override {}
    int Port() const override { return 1; }
    LinkStatus SetSettings(const std::string&) override { return {}; }
    std::string Settings() const override { return "9600,n,8,1"; }
    LinkStatus Open() override
    {
        open = true;
        return {};
    }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    void SetReceiveMode(ReceiveMode) override {}
    void SetReadLength(int) override {}
    void SetDiscardNulls(bool) override {}
    void SetStopAtEof(bool) override {}
    void SetReceiveThreshold(int) override {}
    void SetSendThreshold(int) override {}
    LinkStatus SetRts(bool) override { return {}; }
    LinkStatus SetDtr(bool) override { return {}; }
    // Counts only the answers already produced by Write and not yet read, not the ones still
    // waiting in the script.
    int InputCount() override { return static_cast<int>(input_.size()); }
    // Drops the answers that are ready to read, but leaves the script in `answers` as it is.
    void ClearInput() override { input_.clear(); }
    void ClearOutput() override {}
    LinkStatus Read(std::string& into) override { return ReadAtMost(1, into); }
    // Moves up to max ready bytes into `into`. When nothing is ready it appends nothing and still
    // reports success, so silence can only show up through the count and the clock.
    LinkStatus ReadAtMost(std::size_t max, std::string& into) override
    {
        const std::string out = input_.substr(0, max);
        input_.erase(0, out.size());
        into += out;
        return {};
    }
    LinkStatus Write(const std::string& bytes) override
    {
        for (char c : bytes) {
            const auto b = static_cast<std::uint8_t>(c);
            sent += c;
            // This is decided before afterPrefix_ is updated for the current byte. A byte is
            // answered when it is the data byte right after a write prefix, a read request or a
            // 'G' poll.
            const bool answered = afterPrefix_ || b == kReadRequest || b == 'G';
            // A prefix that arrives as the data byte does not arm another data byte. With 178, 178
            // the first byte gets no answer and the second gets exactly one.
            afterPrefix_ = !afterPrefix_ && b == kWritePrefix;
            // The byte after a 'T' is that command's argument. It gets no answer and does not
            // count as a request; for example, the '*' of "T*".
            if (afterCommand_) {
                afterCommand_ = false;
                continue;
            }
            if (b == 'T') {
                afterCommand_ = true;
                continue;
            }
            // Each answered byte queues one script byte. An exhausted script leaves the request
            // unanswered.
            if (answered && !answers.empty()) {
                input_ += static_cast<char>(answers.front());
                answers.pop_front();
            }
        }
        // On a closed link the bytes are still recorded and answered, but the status reports the
        // line as lost.
        return open ? LinkStatus() : LinkStatus::Lost("The interface COM1 is not open.");
    }
    int LastEvent() override { return 0; }
    LinkStatus LineStatus() override { return {}; }
    void WaitForInput(int) override {}

private:
    // Answer bytes queued by Write and waiting for ReadAtMost.
    std::string input_;
    bool afterPrefix_ = false;
    bool afterCommand_ = false;
};

// Turns a list of byte values into a string. Values above 127 become negative chars, and Write
// casts them back to 0..255.
std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int x : b) s += static_cast<char>(x);
    return s;
}

// The per-kind wire sizes over the whole field table must add up to the record's wire length. The
// spot checks pin down the kinds of fields 1, 2, 29, 30 and 63.
TEST(CalibrationFieldTable, KindsAddUpTo144WireBytes)
{
    std::size_t bytes = 0;
    for (FieldKind k : kCalibrationFieldKinds) bytes += WireBytes(k);
    EXPECT_EQ(bytes, kRecordWireBytes);
    EXPECT_EQ(kCalibrationFieldKinds[1], FieldKind::Text6);
    EXPECT_EQ(kCalibrationFieldKinds[2], FieldKind::Text4);
    EXPECT_EQ(kCalibrationFieldKinds[30], FieldKind::Integer);
    EXPECT_EQ(kCalibrationFieldKinds[29], FieldKind::Byte);
    EXPECT_EQ(kCalibrationFieldKinds[63], FieldKind::Long);
}

struct WriteCase {
    const char* name;
    FieldKind kind;
    std::int32_t value;
    std::string text;
    std::string wire;          // what goes on the line
    std::int32_t storedBack;   // the value left in the field
};

// Every data byte goes out behind the prefix 178. Integer and Long send the high byte first: 300 =
// 1 × 256 + 44. Long values are clamped to 0..65535 before sending, so 70000 goes out as 255, 255
// and -5 as 0, 0. Text6 and Text4 send their characters and then a 0.
TEST(CalibrationFieldTransfer, WriteSendsTheWireForm)
{
    const WriteCase cases[] = {
        {"long 70000 clamps", FieldKind::Long, 70000, "", Bytes({178, 255, 178, 255}), 65535},
        {"long -5 clamps", FieldKind::Long, -5, "", Bytes({178, 0, 178, 0}), 0},
        {"long 300", FieldKind::Long, 300, "", Bytes({178, 1, 178, 44}), 300},
        {"integer 300", FieldKind::Integer, 300, "", Bytes({178, 1, 178, 44}), 300},
        {"byte 200", FieldKind::Byte, 200, "", Bytes({178, 200}), 200},
        {"text6 AB", FieldKind::Text6, 0, "AB    ",
         Bytes({178, 'A', 178, 'B', 178, ' ', 178, ' ', 178, ' ', 178, ' ', 178, 0}), 0},
        {"text4 WXYZ", FieldKind::Text4, 0, "WXYZ", Bytes({178, 'W', 178, 'X', 178, 'Y', 178, 'Z', 178, 0}), 0},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptLink link;
        test::VirtualClock clock;
        // Twenty zero answers cover the longest case (seven data bytes), so no exchange runs into
        // silence.
        link.answers.assign(20, 0);
        BinaryProtocol p(link, clock);
        p.TransferWrite = true;
        std::int32_t v = c.value;
        std::string t = c.text;
        switch (c.kind) {
        case FieldKind::Byte: p.Transfer_Byte(v); break;
        case FieldKind::Integer: p.Transfer_Integer(v); break;
        case FieldKind::Long: p.Transfer_Long(v); break;
        case FieldKind::Text6: p.Transfer_Text6(t); break;
        case FieldKind::Text4: p.Transfer_Text4(t); break;
        }
        EXPECT_FALSE(p.Failed()) << p.Error();
        EXPECT_EQ(link.sent, c.wire);
        // After a write the field holds what was sent, so the clamped value replaces 70000 or -5.
        EXPECT_EQ(v, c.storedBack);
    }
}

// Reading sends one request byte 180 for each data byte. The answers 1 and 44 give 1 × 256 + 44 =
// 300.
TEST(CalibrationFieldTransfer, ReadTakesTheWireForm)
{
    ScriptLink link;
    test::VirtualClock clock;
    BinaryProtocol p(link, clock);
    p.TransferWrite = false;

    link.answers = {1, 44};
    std::int32_t v = -1;
    p.Transfer_Integer(v);
    EXPECT_EQ(v, 300);
    EXPECT_EQ(link.sent, Bytes({180, 180}));

    // A 0 ends the text, yet all seven exchanges are made.
    link.sent.clear();
    // The text stops at the first 0 and is padded with spaces to six characters. The answers after
    // the 0 are still requested and dropped.
    link.answers = {'A', 'B', 0, 'C', 'D', 'E', 'F'};
    std::string t = "xxxxxx";
    p.Transfer_Text6(t);
    EXPECT_EQ(t, "AB    ");
    EXPECT_EQ(link.sent.size(), 7u);
    EXPECT_FALSE(p.Failed());
}

// The refusal comes after the first request: the answer 200 sets the status to Refused. The second
// request is never sent, and v keeps its old value 7.
TEST(CalibrationFieldTransfer, IntegerWithoutWireFormIsRefusedNamingTheField)
{
    ScriptLink link;
    test::VirtualClock clock;
    BinaryProtocol p(link, clock);
    link.answers = {200, 1};
    std::int32_t v = 7;
    p.Transfer_Integer(v);
    EXPECT_EQ(p.Status(), ProtocolStatus::Refused);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(link.sent, Bytes({180}));  // nothing more after the refusal

    // Written: refused before a single byte goes out.
    ScriptLink link2;
    BinaryProtocol w(link2, clock);
    CalibrationSlots slots;
    // -25536 is 40000 seen as a signed 16-bit value.
    slots.Slot[1].Value[31] = 40000 - 65536;
    // Write_Calibration checks the values before sending anything. A refused field leaves the link
    // untouched, and the message names the field and the slot.
    EXPECT_FALSE(w.Write_Calibration(slots));
    EXPECT_EQ(w.Status(), ProtocolStatus::Refused);
    EXPECT_NE(w.Error().find("Field 31 of slot 1"), std::string::npos) << w.Error();
    EXPECT_TRUE(link2.sent.empty());
}

// Each poll sends one 'G'. The answers 255 and 7 mean "not ready" and the third answer 0 ends the
// wait, so three polls go out.
TEST(CalibrationWaitReady, PollsUntilZeroAndIsBounded)
{
    ScriptLink link;
    test::VirtualClock clock;
    BinaryProtocol p(link, clock);
    link.answers = {255, 7, 0};
    EXPECT_TRUE(p.Wait_Ready());
    EXPECT_EQ(link.sent, "GGG");

    // Never ready: ends after the bound with a message saying so.
    link.sent.clear();
    // With only nonzero answers, the polls continue on the virtual clock until kReadyLimitMs has
    // passed, overshooting by no more than 500 ms.
    link.answers.assign(1000, 7);
    const std::int64_t start = clock.now;
    EXPECT_FALSE(p.Wait_Ready());
    EXPECT_EQ(p.Status(), ProtocolStatus::TimedOut);
    EXPECT_GE(clock.now - start, kReadyLimitMs);
    EXPECT_LE(clock.now - start, kReadyLimitMs + 500);
    EXPECT_NE(p.Error().find("stopped answering"), std::string::npos);
    // After a failure nothing more goes out but the closing command.
    link.sent.clear();
    // Once the protocol has failed, commands and waits send nothing and return false. Only
    // Send_Closing still sends its 'T' and '*' and reports success.
    EXPECT_FALSE(p.Send_Command('.'));
    EXPECT_FALSE(p.Wait_Ready());
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(p.Send_Closing());
    EXPECT_EQ(link.sent, "T*");
}

// No answers are scripted, so Exchange_Byte gets nothing back. It returns 0 after kExchangeLimitMs
// of virtual time, within 100 ms, and builds its message from the phrase given to SetActivity.
TEST(CalibrationExchange, SilentInstrumentEndsWithinOneSecond)
{
    ScriptLink link;
    test::VirtualClock clock;
    BinaryProtocol p(link, clock);
    p.SetActivity("the reading of the calibration");
    EXPECT_EQ(p.Exchange_Byte(0), 0);
    EXPECT_EQ(p.Status(), ProtocolStatus::TimedOut);
    EXPECT_GE(clock.now, kExchangeLimitMs);
    EXPECT_LT(clock.now, kExchangeLimitMs + 100);
    EXPECT_EQ(p.Error(), "The KORA-2 QX stopped answering during the reading of the calibration.");
}

// Fills fields 32 to 35 in both slots, then gives slot 1 its own values in fields 32 and 35. Field
// 0 of slot 1 decides whether that slot is in use.
CalibrationSlots SampleSlots(bool slot1InUse)
{
    CalibrationSlots s;
    for (int k = 0; k < 2; ++k) {
        s.Slot[k].Value[32] = 1234;
        s.Slot[k].Value[33] = 0;
        s.Slot[k].Value[34] = 65535;
        s.Slot[k].Value[35] = 1234;
    }
    s.Slot[1].Value[32] = 17;
    s.Slot[1].Value[35] = -8;
    s.Slot[1].Value[0] = slot1InUse ? 1 : 0;
    return s;
}

// The .cal bytes are three header lines, a line of twelve spaces, then fields 32 to 35 of slot 0,
// each ended by CRLF. Field 35 is written between spaces (" 1234 "), while a negative value keeps
// its sign and only the trailing space ("-8 "). Slot 1's four lines follow only when that slot is
// in use.
TEST(CalFile, BytesAreExact)
{
    const CalibrationHeader h{"Master A", "No 7", "13.12.2026"};
    EXPECT_EQ(CalFileBytes(h, SampleSlots(false)),
              "Master A\r\nNo 7\r\n13.12.2026\r\n            \r\n1234\r\n0\r\n65535\r\n 1234 \r\n");
    EXPECT_EQ(CalFileBytes(h, SampleSlots(true)),
              "Master A\r\nNo 7\r\n13.12.2026\r\n            \r\n1234\r\n0\r\n65535\r\n 1234 \r\n"
              "17\r\n0\r\n65535\r\n-8 \r\n");
}

TEST(CalFile, ReadBackGivesTheValuesAndIgnoresLine4)
{
    const CalibrationHeader h{"M", "N", "D"};
    std::string bytes = CalFileBytes(h, SampleSlots(true));
    bytes.replace(bytes.find("            "), 12, "anything");
    CalibrationSlots into;
    // The target's field 0 marks slot 1 as in use, which is why its four lines are read. Text
    // fields are not part of the file and keep their values.
    into.Slot[1].Value[0] = 1;
    into.Slot[0].Text[1] = "KEEPME";
    CalibrationHeader got;
    const CalFileApplyResult r = ApplyCalFile(SplitCalFile(bytes), got, into);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(got, h);
    EXPECT_EQ(into.Slot[0].Value[35], 1234);
    EXPECT_EQ(into.Slot[0].Value[32], 1234);
    EXPECT_EQ(into.Slot[1].Value[35], -8);
    EXPECT_EQ(into.Slot[0].Text[1], "KEEPME");
}

TEST(CalFile, FaultsNameTheLineAndChangeNothing)
{
    const std::string eight = "M\r\nN\r\nD\r\n            \r\n1\r\n2\r\n3\r\n 4 \r\n";
    struct Case {
        const char* name;
        std::string file;
        bool slot1;
        std::size_t line;  // 0 = accepted
    } cases[] = {
        {"8 lines, slot 1 in use", eight, true, 9},
        {"7 lines", eight.substr(0, eight.size() - 5), false, 8},
        {"not a number", "M\r\nN\r\nD\r\n\r\n1\r\nx2\r\n3\r\n4\r\n", false, 6},
        {"decimal", "M\r\nN\r\nD\r\n\r\n1\r\n2\r\n3.5\r\n4\r\n", false, 7},
        {"beyond 32 bits", "M\r\nN\r\nD\r\n\r\n99999999999\r\n2\r\n3\r\n4\r\n", false, 5},
        {"empty line 9 keeps slot 1", eight + "\r\n", true, 0},
        {"12 lines, slot 1 not in use", eight + "x\r\ny\r\n", false, 0},
        {"LF only", "M\nN\nD\n\n1\n2\n3\n4", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationSlots slots;
        slots.Slot[1].Value[0] = c.slot1 ? 1 : 0;
        slots.Slot[1].Value[32] = 555;
        const CalibrationSlots before = slots;
        CalibrationHeader h{"a", "b", "c"};
        const CalFileApplyResult r = ApplyCalFile(SplitCalFile(c.file), h, slots);
        if (c.line == 0) {
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_EQ(slots.Slot[0].Value[33], 2);
            EXPECT_EQ(slots.Slot[1].Value[32], 555);
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_NE(r.error.find("line " + std::to_string(c.line)), std::string::npos) << r.error;
        EXPECT_EQ(slots, before);
        EXPECT_EQ(h.Master, "a");
    }
}

// A faulty line is quoted, not copied: a message box or a terminal gets a short text
// without the line's control characters.
TEST(CalFile, FaultyLineIsQuotedShortAndPlain)
{
    struct Case {
        const char* name;
        std::string line5;
        std::string quoted;
    } cases[] = {
        {"short", "12a", "\"12a\""},
        {"forty characters, not cut", std::string(40, 'x'), "\"" + std::string(40, 'x') + "\""},
        {"long", std::string(100000, 'y'), "\"" + std::string(40, 'y') + "\x85\""},
        {"control characters", "\x1b]0;t\x07\x1b[2J\x9d" "1", "\"?]0;t??[2J?1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationSlots slots;
        CalibrationHeader h;
        const CalFileApplyResult r =
            ApplyCalFile(SplitCalFile("M\r\nN\r\nD\r\n\r\n" + c.line5 + "\r\n2\r\n3\r\n4\r\n"), h, slots);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.line, 5u);
        EXPECT_NE(r.error.find(c.quoted + " is not a whole number"), std::string::npos) << r.error.substr(0, 200);
        EXPECT_LT(r.error.size(), 120u);
    }
}

// Record_To_Text shows numbers in decimal and pads an empty Text4 field to four spaces.
// Text_To_Record trims the spaces around numbers ("  42 " gives 42), cuts Text6 to six characters
// and pads Text4 to four. Fields that are not edited keep their values, including -70000 in field
// 40.
TEST(CalibrationText, RoundTripAndRefusals)
{
    CalibrationRecord r;
    r.Value[0] = 1;
    r.Value[30] = -3;
    r.Value[40] = -70000;
    r.Text[1] = "AB    ";
    CalibrationText t = Record_To_Text(r);
    EXPECT_EQ(t[30], "-3");
    EXPECT_EQ(t[1], "AB    ");
    EXPECT_EQ(t[2], "    ");
    t[32] = "  42 ";
    t[1] = "ABCDEFGH";
    t[2] = "Q";
    // The target starts as a copy of r, so a refused conversion can be compared against the
    // original.
    CalibrationRecord back = r;
    ASSERT_TRUE(Text_To_Record(t, back).ok);
    EXPECT_EQ(back.Value[32], 42);
    EXPECT_EQ(back.Value[40], -70000);
    EXPECT_EQ(back.Text[1], "ABCDEF");
    EXPECT_EQ(back.Text[2], "Q   ");

    // The checks are 256 in field 0, 40000 in field 30, letters in field 33 and an empty field 34.
    // Each is refused, names its field and leaves the record unchanged.
    for (auto [field, text] : {std::pair<std::size_t, const char*>{0, "256"}, {30, "40000"}, {33, "abc"}, {34, ""}}) {
        CalibrationText bad = Record_To_Text(r);
        bad[field] = text;
        CalibrationRecord keep = r;
        const TextToRecordResult res = Text_To_Record(bad, keep);
        EXPECT_FALSE(res.ok) << field;
        EXPECT_EQ(res.field, field);
        EXPECT_EQ(keep, r);
    }
}

}  // namespace
}  // namespace kalmio
