// The bounded lock-step exchange and the byte primitives built on it, on virtual time:
// a scripted line for the cases, an instrument model where one answers.
#include <gtest/gtest.h>

#include <optional>

#include "VirtualClock.h"
#include "core/serial/Exchange.h"
#include "core/serial/InstrumentFamily.h"
#include "serial_fakes.h"
#include "sim/InstrumentModel.h"
#include "sim/SimulatedLink.h"

namespace kalmio::serialtest {
namespace {

// Limit in milliseconds of virtual time for every exchange in this file.
constexpr int kLimit = 1000;

// One scripted exchange. It gives what the line delivers and when, and how the port misbehaves. It
// also gives the expected status, the bytes received, the bytes left unread, the time taken and
// the error text.
struct ExchangeCase {
    const char* name;
    std::vector<Arrival> arrivals{};  // answers, all after the request was written
    std::size_t count = 1;
    int readLength = 1;
    bool refuseWrites = false;
    bool closedBefore = false;
    long loseAtMs = -1;    // the line reports a failure at this time
    long closeAtMs = -1;   // the port is closed under the wait at this time
    LinkResult status = LinkResult::Ok;
    std::string received{};
    std::string left{};    // still waiting afterwards
    long elapsedMs = 0;    // virtual time the exchange took
    const char* error = "";
};

const std::string kRequest = "\xB4";

std::vector<ExchangeCase> Cases()
{
    using S = LinkResult;
    // Elapsed times follow the exchange's checks, not the arrival alone. An answer at 120 ms is
    // taken at 150, and one at 0 ms is taken at 50, while the limit case ends exactly at 1000. A
    // byte due at 1001 is neither received nor left waiting, because the clock stops at the limit.
    // Read lengths 0 and 40 still take only the count of bytes asked for.
    return {
        {.name = "answer within the limit", .arrivals = {{"\x2A", 120, kRequest}},
         .status = S::Ok, .received = "\x2A", .elapsedMs = 150},
        {.name = "answer exactly at the limit", .arrivals = {{"\x2A", kLimit, kRequest}},
         .status = S::Ok, .received = "\x2A", .elapsedMs = kLimit},
        {.name = "answer just after the limit", .arrivals = {{"\x2A", kLimit + 1, kRequest}},
         .status = S::TimedOut, .received = "", .left = "", .elapsedMs = kLimit},
        {.name = "no answer", .status = S::TimedOut, .received = "", .elapsedMs = kLimit},
        {.name = "answer in pieces", .arrivals = {{"\x01", 0, kRequest}, {"\x02", 400, ""}, {"\x03", 900, ""}},
         .count = 3, .status = S::Ok, .received = "\x01\x02\x03", .elapsedMs = 900},
        {.name = "part of the answer, then silence", .arrivals = {{"\x01", 0, kRequest}},
         .count = 2, .status = S::TimedOut, .received = "\x01", .elapsedMs = kLimit},
        {.name = "more than asked stays waiting", .arrivals = {{"\x05\x06\x07", 0, kRequest}},
         .status = S::Ok, .received = "\x05", .left = "\x06\x07", .elapsedMs = 50},
        {.name = "read length 0 takes no more", .arrivals = {{"\x05\x06\x07", 0, kRequest}},
         .count = 2, .readLength = 0, .status = S::Ok, .received = "\x05\x06", .left = "\x07", .elapsedMs = 50},
        {.name = "read length 40 takes no more", .arrivals = {{"\x05\x06\x07", 0, kRequest}},
         .readLength = 40, .status = S::Ok, .received = "\x05", .left = "\x06\x07", .elapsedMs = 50},
        {.name = "write refused", .arrivals = {{"\x2A", 0, ""}}, .refuseWrites = true,
         .status = S::LinkLost, .received = "", .left = "", .elapsedMs = 0, .error = "could not send"},
        {.name = "port closed before", .closedBefore = true, .status = S::LinkLost, .received = "",
         .elapsedMs = 0, .error = "is not open"},
        {.name = "line fails during the wait", .arrivals = {{"\x01", 0, kRequest}}, .count = 2,
         .loseAtMs = 300, .status = S::LinkLost, .received = "\x01", .elapsedMs = 300, .error = "was lost"},
        {.name = "port closed during the wait", .count = 1, .closeAtMs = 300, .status = S::LinkLost,
         .received = "", .elapsedMs = 300, .error = "is not open"},
    };
}

TEST(Exchange, OkTimedOutAndLinkLost)
{
    // Each case gets a new link and clock, so no bytes, time or port state carry over between
    // cases.
    for (const ExchangeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        FakeLink link;
        test::VirtualClock clock;
        RunOnLine(clock, link);
        // The "port closed before" case skips Open, so its exchange starts on a closed port.
        if (!c.closedBefore) {
            ASSERT_TRUE(link.Open());
        }
        link.SetReadLength(c.readLength);
        link.arrivals.assign(c.arrivals.begin(), c.arrivals.end());
        link.refuseWrites = c.refuseWrites;
        // Runs as virtual time advances. At the case's chosen time it fails the line or closes the
        // port while the exchange is still waiting.
        link.onAdvance = [&](long now) {
            if (now == c.loseAtMs) link.LoseLink("The connection on the interface COM3 was lost.");
            if (now == c.closeAtMs) link.Close();
        };
        const ExchangeResult r = Exchange(link, clock, kRequest, c.count, kLimit);
        EXPECT_EQ(r.status.Result(), c.status);
        EXPECT_EQ(r.received, c.received);
        EXPECT_EQ(link.input, c.left);
        EXPECT_EQ(link.nowMs, c.elapsedMs);
        // Ok() must agree with the status. A reason is expected only for a lost link and must be
        // empty otherwise.
        EXPECT_EQ(r.Ok(), c.status == LinkResult::Ok);
        if (c.status == LinkResult::LinkLost) {
            EXPECT_NE(r.status.Reason().find(c.error), std::string::npos) << r.status.Reason();
        } else {
            EXPECT_EQ(r.status.Reason(), "");
        }
        // The request reaches the line only when the port was open and writes were accepted.
        EXPECT_EQ(link.written, c.refuseWrites || c.closedBefore ? "" : kRequest);
    }
}

// The KORA-3 answers its poll command with one byte: an exchange over the instrument
// model at the line's pace, and the same model switched off.
TEST(Exchange, PollOfAnInstrumentModel)
{
    // The same model answers once, and once switched silent it leaves the exchange to run to the
    // full limit.
    for (bool silent : {false, true}) {
        test::VirtualClock clock;
        sim::InstrumentModel model(*FindInstrumentFamily("kora3-cable"), "End\r\n",
                                   sim::ModelOptions{.silent = silent});
        sim::SimulatedLink link(model, clock);
        // At 9600 baud the one-byte answer comes back well within 100 ms of virtual time.
        link.SetSettings("9600,n,8,1");
        ASSERT_TRUE(link.Open());
        const ExchangeResult r = Exchange(link, clock, kPollCommand, 1, kLimit);
        if (silent) {
            EXPECT_EQ(r.status, LinkResult::TimedOut);
            EXPECT_EQ(clock.now, kLimit);
        } else {
            EXPECT_EQ(r.status, LinkResult::Ok);
            EXPECT_EQ(r.received, "\x06");
            EXPECT_LT(clock.now, 100);
        }
    }
}

TEST(BytePrimitives, SendReceiveAndFlush)
{
    FakeLink link;
    test::VirtualClock clock;
    RunOnLine(clock, link);
    const LinkStatus closed = Send_Byte(link, 1);  // the port is not open: an error, not a no-op
    EXPECT_EQ(closed, LinkResult::LinkLost);
    EXPECT_NE(closed.Reason(), "");
    ASSERT_TRUE(link.Open());
    EXPECT_TRUE(Send_Byte(link, 200));
    EXPECT_EQ(link.written, std::string(1, '\xC8'));

    link.input = "\x05\x06";
    link.SetReadLength(40);  // Receive_Byte takes one byte whatever the read length
    EXPECT_TRUE(Bytes_Waiting(link));
    EXPECT_EQ(Receive_Byte(link), 5);
    // Receive_Byte also stores the byte it took in LastByte, and the remaining byte stays waiting.
    EXPECT_EQ(link.LastByte, 5);
    EXPECT_EQ(link.input, "\x06");
    link.input.clear();

    // Drains, waits 200 ms, drains what came meanwhile, and returns after a quiet pause.
    link.arrivals = {{"\x07\x08", 0, ""}};
    link.input = "\x01";
    Flush_Input(link, clock);
    EXPECT_FALSE(Bytes_Waiting(link));
    EXPECT_EQ(link.LastByte, 8);
    // The bytes due at time 0 come in during the first 200 ms wait and are drained. The 400 ms of
    // sleep are that wait plus a second 200 ms pause in which nothing came.
    EXPECT_EQ(clock.slept, 400);

    Flush_Input(link, clock);  // nothing waiting: returns at once
    EXPECT_EQ(clock.slept, 400);
}

TEST(BytePrimitives, BoundedReceiveByte)
{
    FakeLink link;
    test::VirtualClock clock;
    RunOnLine(clock, link);
    ASSERT_TRUE(link.Open());
    // A known LastByte shows that a timeout leaves it untouched.
    link.LastByte = 9;
    // With nothing arriving, the bounded receive uses the full 1000 ms and reports TimedOut.
    EXPECT_EQ(Receive_Byte(link, clock, 1000), LinkResult::TimedOut);
    EXPECT_EQ(link.nowMs, 1000);
    EXPECT_EQ(link.LastByte, 9);

    // The clock already stands at 1000, so bytes due at 1500 come within this second 1000 ms wait.
    // The first of them is a zero byte, told apart from a timeout only by the Ok status.
    link.arrivals = {{std::string("\x00\x01", 2), 1500, ""}};
    EXPECT_EQ(Receive_Byte(link, clock, 1000), LinkResult::Ok);
    EXPECT_EQ(link.LastByte, 0);
    EXPECT_EQ(link.input, "\x01");

    link.Close();
    // On a closed port the result is LinkLost, and LastByte keeps the 0 it held before.
    EXPECT_EQ(Receive_Byte(link, clock, 1000), LinkResult::LinkLost);
    EXPECT_EQ(link.LastByte, 0);
}

}  // namespace
}  // namespace kalmio::serialtest
