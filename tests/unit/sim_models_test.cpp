// The instrument models of kalmio-sim, driven in-process through SimulatedLink on a
// virtual clock: the exchange of every family, the printout bytes, pacing at the baud
// rate and the link's queue rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "VirtualClock.h"
#include "core/base/WaitClock.h"
#include "core/serial/InstrumentFamily.h"
#include "sim/InstrumentModel.h"
#include "sim/Printout.h"
#include "sim/SimulatedLink.h"

namespace kalmio::sim {
namespace {

// Looks a family up by id; an unknown id is recorded as a test failure that carries the id.
const InstrumentFamily& Family(std::string_view id)
{
    const InstrumentFamily* f = FindInstrumentFamily(id);
    EXPECT_NE(f, nullptr) << id;
    return *f;
}

// What one Read / ReadAtMost hands out.
std::string ReadOnce(SerialLink& link)
{
    std::string got;
    EXPECT_TRUE(link.Read(got));
    return got;
}
// Like ReadOnce, but a single call hands out at most `max` bytes; LinkQueueRules relies on this to
// take exactly "bcd" from the queue.
std::string ReadAtMostOnce(SerialLink& link, std::size_t max)
{
    std::string got;
    EXPECT_TRUE(link.ReadAtMost(max, got));
    return got;
}

// The program's side of the line: the port opened with the family's frame, everything
// received collected, one read per virtual millisecond.
struct Program {
    test::VirtualClock clock;
    InstrumentModel model;
    SimulatedLink link{model, clock};
    std::vector<std::string> log;
    std::string received;

    Program(const InstrumentFamily& family, std::string printout, ModelOptions options = {})
        : model(family, std::move(printout), options)
    {
        clock.inputWait = test::VirtualClock::InputWait::AnyInput;  // waits end with the next byte
        model.SetLog([this](const std::string& line) { log.push_back(line); });
        EXPECT_TRUE(link.SetSettings(std::string(family.Settings)));
        // Read length 0 makes each Read hand out everything queued. LinkQueueRules shows the
        // contrast: length 1 gives one byte per Read.
        link.SetReadLength(0);
        // The model's output keeps its NULs, but the queue drops them. A 35-byte printout with one
        // NUL therefore shows 34 queued bytes.
        link.SetDiscardNulls(true);
        EXPECT_TRUE(link.Open());
    }
    // Reads until `text` has arrived or `limitMs` have passed; true when it arrived.
    bool RunUntil(const std::string& text, std::int64_t limitMs)
    {
        // A zero or negative limit skips the loop, so the call only checks what has already been
        // received. The polled branch relies on this when the gap has already passed.
        const std::int64_t end = clock.now + limitMs;
        while (received.find(text) == std::string::npos && clock.now < end) {
            clock.WaitForInputOrEvent(link, 1);
            received += ReadOnce(link);
        }
        return received.find(text) != std::string::npos;
    }
    void Write(std::string_view bytes) { ASSERT_TRUE(link.Write(std::string(bytes))); }
    bool Logged(const std::string& line) const
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

const std::string kPrintout = "HOLTAR-SENSOR\r\nKORA\r\n   1:     125.0 ym FE\r\nEnd\r\n";

// Milliseconds that `bytes` take on the line at `baud` (ten bit times per byte).
std::int64_t LineMs(std::size_t bytes, int baud)
{
    // The bit count is divided by baud and rounded up. 240 bytes at 1200 baud give exactly 2000
    // ms. 3 bytes at 9600 baud give 30000/9600 = 3.125, which rounds up to 4 ms.
    return (static_cast<std::int64_t>(bytes) * 10000 + baud - 1) / baud;
}

TEST(SimModels, EveryFamilyHandsOverItsPrintoutAfterItsOwnExchange)
{
    for (const InstrumentFamily& f : InstrumentFamilies()) {
        SCOPED_TRACE(std::string(f.Id));
        // Two polls are needed before the first ACK, and the printout follows 700 ms after that
        // ACK. Only polled families use these options.
        Program p(f, kPrintout, {.polls = 2, .answerGapMs = 700});
        std::string expected = kPrintout;
        if (f.Kind == ProcedureKind::Request) {
            if (f.StartHandshake) {
                // The request counts only after the start message.
                p.Write(kRequestCommand);
                ASSERT_TRUE(p.RunUntil("$s$", 2000));
                // The start message comes no earlier than 300 ms, and no later than 300 ms plus
                // the line time of its three bytes.
                EXPECT_GE(p.clock.now, 300);
                EXPECT_LE(p.clock.now, 300 + LineMs(3, f.Baud()));
                expected = "$s$" + expected;
            }
            // Once the start message is out, nothing more is sent until a second request is
            // written.
            EXPECT_FALSE(p.RunUntil("HOLTAR", 2000));
            p.Write(kRequestCommand);
        } else if (f.Key.Start == KeyStart::CommandT4) {
            EXPECT_FALSE(p.RunUntil("HOLTAR", 3000));
            p.Write(kStartCommandT4);
        } else if (f.Kind == ProcedureKind::Key) {
            EXPECT_FALSE(p.RunUntil("HOLTAR", 1499));  // the user works the keys
        } else {
            // Polled: the second poll is answered with ACK, the printout follows the gap.
            int polls = 0;
            std::int64_t answeredPoll = -1;
            // Polls are written until anything arrives, capped at five. answeredPoll keeps the
            // time of the poll that drew the ACK.
            while (p.received.empty() && polls < 5) {
                answeredPoll = p.clock.now;
                p.Write(kPollCommand);
                ++polls;
                p.RunUntil("\x06", 500);
            }
            EXPECT_EQ(polls, 2);
            EXPECT_EQ(p.received, "\x06");
            // The limit runs only up to the end of the 700 ms gap, so this checks that no printout
            // byte arrives early.
            EXPECT_FALSE(p.RunUntil("HOLTAR", answeredPoll + 700 - p.clock.now));
            expected = "\x06" + expected;
            ASSERT_TRUE(p.RunUntil("End\r\n", 2000));
            // The arrival time is exact: the gap plus the paced line time of the whole printout.
            EXPECT_EQ(p.clock.now, answeredPoll + 700 + LineMs(kPrintout.size(), f.Baud()));
        }
        const std::int64_t started = p.clock.now;
        ASSERT_TRUE(p.RunUntil("End\r\n", 5000));
        EXPECT_EQ(p.received, expected);
        // Polled families are excluded because their printout had already arrived before `started`
        // was taken.
        if (f.Kind != ProcedureKind::Polled) {
            EXPECT_LE(p.clock.now - started, LineMs(kPrintout.size(), f.Baud()) + 1);
        }

        EXPECT_TRUE(p.Logged("printout " + std::to_string(kPrintout.size()) + " bytes at " +
                             std::string(f.Settings)));
        EXPECT_TRUE(p.Logged("printout sent"));
        // Families that expect a closing command get it before the port closes.
        if (f.Key.ClosingCommand) p.Write(kClosingCommand);
        p.link.Close();
        // The byte count covers everything sent, including the ACK or "$s$" prefix, which is why
        // it uses expected.size() rather than kPrintout.size().
        EXPECT_EQ(p.log.back(), "close after " + std::to_string(expected.size()) + " bytes sent");
    }
}

// Each write is logged as "rx" with control bytes shown as <CR>, <LF> or <B5>. A "cmd" entry
// appears only once a whole command has gathered across writes.
TEST(SimModels, CommandsAreLoggedWithTheFrameAndRecognisedAcrossWrites)
{
    Program p(Family("kora2-qx"), kPrintout, {.paced = false});
    p.Write("T");
    p.Write(std::string("4") + "$lima1\n");
    p.Write("\r\xB5");
    // "T4" is complete after the second write, and the unpaced printout goes out at once. The
    // trailing CR of the third write then completes "$lima1<LF><CR>", and the <B5> after it starts
    // no command.
    const std::vector<std::string> expected = {
        "open",
        "rx 9600,n,8,1 T",
        "rx 9600,n,8,1 4$lima1<LF>",
        "cmd 9600,n,8,1 T4",
        "printout " + std::to_string(kPrintout.size()) + " bytes at 9600,n,8,1",
        "printout sent",  // unpaced: all on the line at once
        "rx 9600,n,8,1 <CR><B5>",
        "cmd 9600,n,8,1 $lima1<LF><CR>",
    };
    EXPECT_EQ(p.log, expected);
    // Unpaced, the whole printout is queued and one Read takes all of it.
    EXPECT_EQ(ReadOnce(p.link), kPrintout);
}

TEST(SimModels, SilentInstrumentHearsButNeverAnswers)
{
    for (std::string_view id : {"kora3-cable", "kora2-vantage", "kora2-fn"}) {
        Program p(Family(id), kPrintout, {.silent = true});
        p.Write(kPollCommand);
        p.Write(kRequestCommand);
        EXPECT_FALSE(p.RunUntil("$", 5000)) << id;
        EXPECT_EQ(p.received, "") << id;
        // The silent model still recognises both commands and logs them, but sends nothing within
        // 5 s.
        EXPECT_EQ(std::count_if(p.log.begin(), p.log.end(),
                                [](const std::string& l) { return l.rfind("cmd ", 0) == 0; }),
                  2)
            << id;
    }
}

TEST(SimModels, RepeatingInstrumentNeverRunsDryAndHoldsAtMostTwoCopies)
{
    const std::string body = "   1:     125.0 ym FE\r\n";
    InstrumentModel model(Family("kora2-fn"), body, {.paced = false, .repeat = true});
    model.Open(0);
    std::string out;
    // Twenty unpaced calls, one per virtual millisecond. Before each call the pending bytes must
    // not exceed two copies of the body.
    for (std::int64_t t = 1500; t < 1520; ++t) {
        EXPECT_LE(model.Pending().size(), 2 * body.size());
        out += model.Output(t);
    }
    // Each call yields at least a full body on average, so the output never runs dry.
    EXPECT_GE(out.size(), 20 * body.size());
    // Copies follow each other directly, with nothing in between.
    EXPECT_EQ(out.substr(0, 3 * body.size()), body + body + body);
}

TEST(SimModels, PrintoutBytes)
{
    struct Case {
        std::string_view id;
        std::vector<std::string> values;
        PrintoutOptions options;
        std::string bytes;
    } cases[] = {
        {"kora2-vantage", {"125.0", "98.46"}, {.low = "90", .high = "130"},
         "HOLTAR-SENSOR\r\n KORA-2 Vantage\r\nDate : 12.05.26\r\nLow  : 90 ym\r\nHigh : 130 ym\r\n"
         "   1:     125.0 ym FE\r\n   2:     98.46 ym FE\r\nEnd\r\n"},
        {"kora2-qx", {"0.82"}, {.noEnd = true},
         "HOLTAR-SENSOR\r\n KORA-2 A5 / A6 / A7 / A8 / A9 - QX\r\nDate : 12.05.26\r\n"
         "   1:      0.82 mm FE\r\n"},
        {"fluxio1", {"12.5"}, {},
         "HOLTAR-SENSOR\r\n FLUXIO-1\r\nDate : 12.05.26\r\n   1:      12.5 A/cm\r\nEnd\r\n"},
        {"kora3-radio", {"4.1"}, {.unit = "mils"},
         "HOLTAR-SENSOR\r\n KORA-3 FE-S / FN with Radio Control\r\nDate : 12.05.26\r\n"
         "   1:       4.1 mils FE\r\nEnd\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPrintout(Family(c.id), c.values, c.options), c.bytes) << c.id;

    // Generated readings are the same on every run.
    std::string error;
    const std::string generated = BuildPrintout(Family("kora1"), {.count = 2}, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(generated,
              "HOLTAR-SENSOR\r\n KORA-1 FE-B / FN-B\r\nDate : 12.05.26\r\n"
              "   1:      81.3 ym FE\r\n   2:     175.7 ym FE\r\nEnd\r\n");
    // An unreadable readings file yields an empty printout and an error naming the path.
    EXPECT_EQ(BuildPrintout(Family("kora1"), {.readingsFile = "/nonexistent/values"}, error), "");
    EXPECT_EQ(error, "cannot read /nonexistent/values");
}

TEST(SimModels, PacedAtTheBaudRateTheProgramSet)
{
    const std::string printout(240, 'x');
    struct Case {
        std::string settings;
        bool paced;
        std::int64_t ms;
    } cases[] = {
        {"1200,n,8,1", true, 2000},   // 240 bytes of ten bits at 1200 baud
        {"9600,n,8,1", true, 250},
        {"1200,n,8,1", false, 0},
    };
    for (const Case& c : cases) {
        // A zero start delay makes the arrival time equal to the line time alone. Closing and
        // reopening with new settings shows that the pace follows the baud rate the program set.
        Program p(Family("kora2-fn"), printout, {.paced = c.paced, .startDelayMs = 0});
        p.link.Close();
        ASSERT_TRUE(p.link.SetSettings(c.settings));
        ASSERT_TRUE(p.link.Open());
        ASSERT_TRUE(p.RunUntil(printout, 10000)) << c.settings;
        // Unpaced, the whole printout is already there at time 0.
        EXPECT_EQ(p.clock.now, c.ms) << c.settings;
    }

    // Bytes nobody took in time come at most burstLimit at once, the rest at the pace.
    InstrumentModel model(Family("kora2-fn"), printout, {.startDelayMs = 0, .burstLimit = 10});
    model.Open(0);
    // At 1000 ms many bytes are overdue, but only burstLimit of them are handed out.
    EXPECT_EQ(model.Output(1000).size(), 10u);
    // 83 ms later only 9 bytes come, which is less than the burst limit, so the remaining backlog
    // is released at the pace.
    EXPECT_EQ(model.Output(1000 + 83).size(), 9u);
}

TEST(SimModels, LinkQueueRules)
{
    Program p(Family("kora2-fn"), std::string("ab\0cd", 5) + std::string(30, 'e'),
              {.paced = false, .startDelayMs = 0});
    // 34 queued bytes reach the threshold of 25, so a receive event is raised.
    p.link.SetReceiveThreshold(25);
    p.link.SetReadLength(1);
    EXPECT_EQ(p.link.InputCount(), 34);  // the NUL is dropped
    EXPECT_EQ(p.link.LastEvent(), kEventReceive);
    EXPECT_EQ(ReadOnce(p.link), "a");
    EXPECT_EQ(ReadAtMostOnce(p.link, 3), "bcd");
    p.link.SetReadLength(0);
    EXPECT_EQ(ReadOnce(p.link), std::string(30, 'e'));
    // Reading an empty queue still succeeds and gives an empty string.
    EXPECT_EQ(ReadOnce(p.link), "");

    // Below the threshold no receive event is raised.
    Program few(Family("kora2-fn"), "End\r\n", {.paced = false, .startDelayMs = 0});
    few.link.SetReceiveThreshold(25);
    EXPECT_EQ(few.link.InputCount(), 5);
    EXPECT_EQ(few.link.LastEvent(), kEventNone);

    // Close empties the input; a closed port takes no writes and says why.
    Program closed(Family("kora1"), kPrintout, {.paced = false});
    closed.Write(kRequestCommand);
    EXPECT_GT(closed.link.InputCount(), 0);
    closed.link.Close();
    EXPECT_EQ(closed.link.InputCount(), 0);
    const LinkStatus refused = closed.link.Write(std::string(kRequestCommand));
    EXPECT_EQ(refused, LinkResult::LinkLost);
    EXPECT_EQ(refused.Reason(), "The interface COM1 is not open.");
    // The refused write never reached the model, so the request is logged as a command only once.
    EXPECT_EQ(std::count(closed.log.begin(), closed.log.end(), "cmd 38400,n,8,1 $lima0i$<CR><LF>"), 1);

    // Opening again is a new session: the request is answered again.
    ASSERT_TRUE(closed.link.Open());
    closed.Write(kRequestCommand);
    EXPECT_EQ(ReadOnce(closed.link), kPrintout);
}

}  // namespace
}  // namespace kalmio::sim
