// The raw capture of a line and its replay: a transfer captured from an instrument model
// and replayed through ReplayLink on virtual time ends exactly as it did (same evaluation,
// same bytes written); hand-written captures of faults seen in the field (a line that
// falls silent in the middle of a printout, a line that is lost) end as they do live.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "VirtualClock.h"
#include "core/app/Session.h"
#include "core/serial/BatchTransfer.h"
#include "core/serial/RawCapture.h"
#include "core/serial/ReplayLink.h"
#include "serial_fakes.h"
#include "sim/InstrumentModel.h"
#include "sim/Printout.h"
#include "sim/SimulatedLink.h"

namespace kalmio {
namespace {

using Kind = RawRecord::Kind;

// One transfer of `family` over `link` on `clock`, as the menu entry runs it.
struct TransferRun {
    test::FakeHost host;
    serialtest::FakeWindow window;
    serialtest::CountingCharts charts;
    Session session;
    BatchTransfer transfer;

    TransferRun(WaitClock& clock, std::unique_ptr<SerialLink> link)
        : session(host, clock, std::move(link), "/nonexistent-kalmio"), transfer(session, window)
    {
        session.ChartFeedOfWindows().SetTarget(&charts);
        session.SetComPortNumber(3);
    }
    bool Run(const InstrumentFamily& family) { return transfer.Run(family); }
    const std::string& EvaluationText() const { return host.clipboard; }
    const std::vector<std::string>& Lines() { return session.Work().Set().Lines; }
};

std::vector<RawRecord> Parsed(const std::string& text)
{
    std::vector<RawRecord> records;
    std::string error;
    EXPECT_TRUE(ParseRawCapture(text, records, error)) << error;
    return records;
}

std::string Bytes(const std::vector<RawRecord>& records, Kind what)
{
    std::string all;
    for (const RawRecord& r : records)
        if (r.What == what) all += r.Bytes;
    return all;
}

TEST(RawCapture, RecordsAreWrittenAndReadBack)
{
    const std::vector<RawRecord> records = {
        {0, Kind::Written, "$lima0i$\r\n"},
        {312, Kind::Received, std::string("$s$\0\xB5#", 6)},
        {312, Kind::Lost, "The connection was lost."},
        {400, Kind::Received, ""},
    };
    std::string text = std::string(kRawCaptureHeader) + "\n\n";
    for (const RawRecord& r : records) text += FormatRawRecord(r);
    EXPECT_EQ(FormatRawRecord(records[1]), "312 rx 24 73 24 00 b5 23  # $s$..#\n");
    EXPECT_EQ(Parsed(text), records);
    // Hand-written: CR LF, tabs, upper-case hex, a comment after the bytes.
    EXPECT_EQ(Parsed("7\ttx 0D 0a # CR LF\r\n"), (std::vector<RawRecord>{{7, Kind::Written, "\r\n"}}));
}

TEST(RawCapture, ALineThatIsNoRecordIsNamed)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"# a comment\n12 rx 41\nabc rx 41\n", "line 3: \"abc\" is no time in milliseconds"},
        {"-1 rx 41\n", "line 1: \"-1\" is no time in milliseconds"},
        {"12\n", "line 1: rx, tx or lost is missing"},
        {"12 in 41\n", "line 1: \"in\" is not rx, tx or lost"},
        {"12 rx 4\n", "line 1: \"4\" is no byte in hex"},
        {"12 rx 4g\n", "line 1: \"4g\" is no byte in hex"},
        {"12 rx 41\n11 tx 42\n", "line 2: the time goes backwards"},
    };
    for (const auto& c : cases) {
        std::vector<RawRecord> records = {{1, Kind::Written, "kept"}};
        std::string error;
        EXPECT_FALSE(ParseRawCapture(c.text, records, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(records.size(), 1u);  // left as it was
    }
}

// A transfer captured from the instrument models of kalmio-sim (CapturingLink around
// SimulatedLink), written as the capture file's text, read back and replayed: the replay
// writes what the program wrote then, and the evaluation is the same, text for text.
TEST(Replay, ACapturedTransferRunsAgainTheSame)
{
    for (const char* id : {"kora2-vantage", "kora1", "kora3-cable", "kora2-qx", "fluxio1"}) {
        SCOPED_TRACE(id);
        const InstrumentFamily& f = *FindInstrumentFamily(id);
        const std::string printout =
            sim::FormatPrintout(f, sim::GeneratedValues(40, sim::DefaultUnit(f)), sim::PrintoutOptions{});

        test::VirtualClock liveClock;
        liveClock.stopTest = [&] { return liveClock.now > 10 * 60 * 1000; };
        sim::InstrumentModel model(f, printout, sim::ModelOptions{.polls = 2});
        std::string captured;
        auto capturing = std::make_unique<CapturingLink>(std::make_unique<sim::SimulatedLink>(model, liveClock),
                                                         liveClock,
                                                         [&](const RawRecord& r) { captured += FormatRawRecord(r); });
        TransferRun live(liveClock, std::move(capturing));
        ASSERT_TRUE(live.Run(f));
        ASSERT_EQ(live.Lines().size(), 40u);
        ASSERT_FALSE(live.EvaluationText().empty());

        const std::vector<RawRecord> records = Parsed(captured);
        // What the instrument sent (an answer or "$s$", then the printout up to its "End"
        // at least: the port may close before the line end after it is on the line).
        const std::string upToEnd = printout.substr(0, printout.rfind("End") + 3);
        EXPECT_NE(Bytes(records, Kind::Received).find(upToEnd), std::string::npos) << captured;

        test::VirtualClock replayClock;
        replayClock.now = 123456;  // the capture's times count from the opening of the port
        auto replaying = std::make_unique<ReplayLink>(records, replayClock);
        ReplayLink& replay = *replaying;
        TransferRun again(replayClock, std::move(replaying));
        ASSERT_TRUE(again.Run(f));
        EXPECT_EQ(again.EvaluationText(), live.EvaluationText());
        EXPECT_EQ(again.Lines(), live.Lines());
        EXPECT_EQ(again.host.MessageTexts(), live.host.MessageTexts());
        EXPECT_EQ(replay.Written(), replay.CapturedWrites());
        EXPECT_EQ(replay.Written(), Bytes(records, Kind::Written));
        EXPECT_TRUE(replay.Played());
        EXPECT_EQ(replayClock.now - 123456, liveClock.now);
    }
}

// A line that fell silent in the middle of the third reading, as a capture from the field
// has it (written by hand here): the transfer waits out the silence bound, says so, and
// evaluates the two whole readings; the cut-off rest " 3:     1" is no reading.
TEST(Replay, ALineFallingSilentMidPrintoutEndsAsItDoesLive)
{
    const std::string capture = std::string(kRawCaptureHeader) + "\n"
        "# kora2-fn: the instrument stops in the middle of its third reading\n"
        "2140 rx 48 4f 4c 54 41 52 2d 53 45 4e 53 4f 52 0d 0a  # HOLTAR-SENSOR..\n"
        "2152 rx 4b 4f 52 41 2d 32 0d 0a 44 61 74 65 20 3a 20 31 32 2e 30 35 2e 32 36 0d 0a\n"
        "2330 rx 20 20 20 31 3a 20 20 20 20 20 31 32 35 2e 30 20 79 6d 20 46 45 0d 0a\n"
        "2520 rx 20 20 20 32 3a 20 20 20 20 20 20 39 38 2e 35 20 79 6d 20 46 45 0d 0a\n"
        "2600 rx 20 20 20 33 3a 20 20 20 20 20 31  #    3:     1\n";
    test::VirtualClock clock;
    auto replaying = std::make_unique<ReplayLink>(Parsed(capture), clock);
    ReplayLink& replay = *replaying;
    TransferRun run(clock, std::move(replaying));
    ASSERT_TRUE(run.Run(*FindInstrumentFamily("kora2-fn")));
    EXPECT_EQ(run.host.MessageTexts(),
              (std::vector<std::string>{"No data arrived from the instrument for 30 minutes. The transfer has been ended.",
                                        TransferCancelledText(2)}));
    EXPECT_TRUE(run.transfer.SilenceTimedOut());
    EXPECT_TRUE(run.transfer.ReceptionCut());
    ASSERT_EQ(run.Lines().size(), 2u);
    EXPECT_EQ(run.session.Work().Set().ReadingCount, 2);
    EXPECT_EQ(clock.now, 2600 + 30 * 60 * 1000);
    EXPECT_EQ(replay.Written(), "");
    EXPECT_FALSE(replay.IsOpen());
}

// A line lost in the middle of the printout (the instrument switched off), as the capture
// of `kalmio-cli transfer --capture-raw` records it: the user is told once, with the
// link's message, no closing command is sent, and what arrived is evaluated.
TEST(Replay, ALostLineEndsAsItDoesLive)
{
    const std::string lost = "The connection on the interface COM3 (/dev/ttyUSB0) was lost: the device does "
                             "not answer any more (unplugged or switched off).";
    std::string capture = std::string(kRawCaptureHeader) + "\n"
        "2140 rx 48 4f 4c 54 41 52 2d 53 45 4e 53 4f 52 0d 0a 4b 4f 52 41 2d 33 0d 0a\n"
        "2330 rx 20 20 20 31 3a 20 20 20 20 20 31 32 35 2e 30 20 79 6d 20 46 45 0d 0a\n"
        "2520 rx 20 20 20 32 3a 20 20 20 20 20 20 39 38 2e 35 20 79 6d 20 46 45 0d 0a 20 20\n";
    capture += FormatRawRecord({2700, Kind::Lost, lost});
    test::VirtualClock clock;
    auto replaying = std::make_unique<ReplayLink>(Parsed(capture), clock);
    ReplayLink& replay = *replaying;
    TransferRun run(clock, std::move(replaying));
    ASSERT_TRUE(run.Run(*FindInstrumentFamily("kora3-radio")));
    // Once the link's message, then what the cut reception brought.
    ASSERT_EQ(run.host.messages.size(), 2u);
    EXPECT_EQ(run.host.messages[0].text, lost);
    EXPECT_EQ(run.host.messages[0].title, kInterfaceErrorTitle);
    EXPECT_EQ(run.host.messages[1].text, TransferCancelledText(2));
    EXPECT_TRUE(run.transfer.ReceptionCut());
    EXPECT_FALSE(run.transfer.SilenceTimedOut());
    EXPECT_EQ(run.Lines().size(), 2u);
    EXPECT_EQ(replay.Written(), "");  // the closing command is not sent over a lost line
    EXPECT_LT(clock.now, 2700 + 1000);
    EXPECT_FALSE(replay.IsOpen());
}

}  // namespace
}  // namespace kalmio
