// The receive loop, the start handshake and the ten transfer procedures against a scripted
// link on a virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/serial/BatchTransfer.h"
#include "core/serial/ComPorts.h"
#include "core/serial/InstrumentFamily.h"
#include "serial_fakes.h"

namespace kalmio::serialtest {
namespace {

// A whole printout that ends in "End" plus CR LF; the tests expect reception to stop right after
// the "d", so what they expect received is kPrintout with its last two characters cut off.
const std::string kPrintout =
    "HOLTAR-SENSOR\r\nKORA-2 Vantage\r\nDate : 12.05.26\r\n   1:     125.0 ym FE\r\n"
    "   2:      98.5 ym FE\r\nEnd\r\n";

// A link that is open, in text mode with the batch threshold, as Receive_Printout expects.
struct ReceiveLoop : ::testing::Test {
    // Each test gets a fresh Rig, so arrivals, messages and clock counts never carry over between
    // tests.
    Rig rig;
    // Every test in this fixture starts with an open link, progress at 0 of 300, and a receive
    // threshold of 25 bytes; input shorter than that threshold is never read.
    void SetUp() override
    {
        ASSERT_TRUE(rig.link.Open());
        rig.transfer.Prepare_TextPort();
        rig.link.SetReceiveThreshold(25);
        rig.transfer.ProgressValue = 0;
        rig.transfer.ProgressMaximum = 300;
    }
    // Each chunk becomes its own arrival with no delay, so the tests can split "End" or a line end
    // across separate pieces.
    void Arrive(std::initializer_list<std::string> chunks)
    {
        for (const auto& c : chunks) rig.link.arrivals.push_back({c, 0, ""});
    }
    // Receive_Printout collects the accepted text in the parser's TransferBuffer, and the tests
    // judge where reception stopped by reading it.
    const std::string& Buffer() { return rig.ws().Parser().TransferBuffer; }
};

// "End" is spread over three arrivals ("E", "n", "d"); reception stops on the "d" and leaves the
// rest of that arrival waiting on the link.
TEST_F(ReceiveLoop, EndSplitOverReadsEndsRightAfterItsLastLetter)
{
    Arrive({"HOLTAR-SENSOR\r\n   1:  125 ym FE\r\n", "   2:  126 ym FE\r\nE", "n", "d\r\nafter"});
    rig.transfer.Receive_Printout(0);
    EXPECT_EQ(Buffer(), "HOLTAR-SENSOR\r\n   1:  125 ym FE\r\n   2:  126 ym FE\r\nEnd");
    EXPECT_EQ(rig.link.input, "\r\nafter");  // what follows "End" is not read
    EXPECT_TRUE(rig.window.progressVisible);
}

// The match is case-sensitive and not limited to whole words: "end", "END" and "eNd" pass through,
// while the first three letters of "Endurance" or "Endpoint" end reception.
TEST_F(ReceiveLoop, OnlyTheExactWordEndEndsReception)
{
    struct Case {
        std::string text;
        std::string kept;
    } cases[] = {
        {"Header line that goes on\r\nend END eNd\r\nEndurance test\r\n", "Header line that goes on\r\nend END eNd\r\nEnd"},
        {"Made by Ltd, Endpoint 1 of 2 lines\r\n", "Made by Ltd, End"},
    };
    // Each case needs its own Rig because reception consumes the link input and fills the buffer;
    // these rigs skip Prepare_TextPort and use a progress maximum of 50.
    for (const auto& c : cases) {
        Rig fresh;
        ASSERT_TRUE(fresh.link.Open());
        fresh.link.SetReceiveThreshold(25);
        fresh.transfer.ProgressMaximum = 50;
        fresh.link.arrivals.push_back({c.text, 0, ""});
        fresh.transfer.Receive_Printout(0);
        EXPECT_EQ(fresh.ws().Parser().TransferBuffer, c.kept) << c.text;
    }
}

// Only the byte above 0x7F is removed; the characters on either side of it in the same arrival are
// kept.
TEST_F(ReceiveLoop, EightBitCharactersAreDroppedOneReadAtATime)
{
    Arrive({"   1:  125 \xB5m FE\r\n   2:  99 \xB5m FE\r\nEnd"});
    rig.transfer.Receive_Printout(0);
    EXPECT_EQ(Buffer(), "   1:  125 m FE\r\n   2:  99 m FE\r\nEnd");
}

// Reading length 0 makes the link deliver everything waiting in one read. The first read starts
// with 0x7F, so all three of its lines are dropped. The second read brings three lines but adds
// one to progress, so ProgressValue ends at 1.
TEST_F(ReceiveLoop, LongerReadsAreJudgedByTheirFirstCharacterAndCountOneLineAtMost)
{
    rig.link.SetReadLength(0);  // everything waiting in one read
    Arrive({"\x7f dropped line 1\r\nline 2\r\nline 3\r\n", "kept 1\r\nkept 2\r\nkept 3\r\n",
            "En", "d"});
    rig.transfer.Receive_Printout(0);
    EXPECT_EQ(Buffer(), "kept 1\r\nkept 2\r\nkept 3\r\nEnd");
    EXPECT_EQ(rig.transfer.ProgressValue, 1);
}

// The 25 spaces hold no line end, so they add nothing to progress; each "x\r\n" adds one.
TEST_F(ReceiveLoop, ProgressCountsLinesAndStartsAgainAtTheMaximum)
{
    rig.transfer.ProgressMaximum = 50;
    std::string lines = "                         ";
    for (int i = 0; i < 49; ++i) lines += "x\r\n";
    Arrive({lines});
    // The stop test reports Escape after this many calls, which gives one read per character plus
    // a few spare passes, so all 49 lines arrive before Escape.
    rig.clock.stopAtTest = static_cast<int>(lines.size()) + 5;
    rig.transfer.Receive_Printout(0);
    EXPECT_EQ(rig.transfer.ProgressValue, 49);

    // With -1 there is no Escape this time; "End" ends the call. The line "y" is the 50th line,
    // reaches the maximum of 50 and sets progress back to 0.
    rig.link.arrivals.push_back({"y\r\nEnd", 0, ""});
    rig.clock.stopAtTest = -1;
    rig.transfer.Receive_Printout(0);
    EXPECT_EQ(rig.transfer.ProgressValue, 0);  // the 50th line starts the bar again
}

// Advance(0) makes the printout readable at once. Even so, an Escape on the very first stop test
// means no read happens at all.
TEST_F(ReceiveLoop, EscapeBeforeTheStartEndsAtTheFirstPassAndKeepsTheText)
{
    Arrive({kPrintout});
    rig.link.Advance(0);
    rig.clock.stopAtTest = 0;
    // The argument is a pause that is still slept after the loop has been left through Escape.
    rig.transfer.Receive_Printout(200);
    EXPECT_EQ(rig.link.reads, 0);
    EXPECT_EQ(rig.clock.slept, 200);  // the pause after the loop
}

// The 16 bytes stay below the threshold of 25, so nothing is read and the buffer stays empty until
// the 40th stop test reports Escape.
TEST_F(ReceiveLoop, TextShorterThanTheThresholdWaitsForEscapeWithoutSpinning)
{
    Arrive({"   1:  12\r\nEnd\r\n"});
    rig.clock.stopAtTest = 40;
    rig.transfer.Receive_Printout(0);
    EXPECT_EQ(rig.link.reads, 0);
    EXPECT_EQ(Buffer(), "");
    // Every pass without input waited on the link.
    EXPECT_GE(rig.link.nowMs, 39 * rig.transfer.PollWaitMs);
}

// Text already in the buffer from before the call, with a pending receive event, is checked for
// "End" as a whole after the single read. The old text ends reception unchanged.
TEST_F(ReceiveLoop, TextLeftBeforeTheCallIsTestedWhole)
{
    rig.ws().SetTransferText("old End");
    rig.link.lastEvent = kEventReceive;
    rig.transfer.Receive_Printout(0);
    EXPECT_EQ(rig.link.reads, 1);
    EXPECT_EQ(Buffer(), "old End");
}

// A limit of 0.05 s gives 50 ms of virtual silence. The huge maxIdleWaits keeps the rig from
// pressing Escape, so only the silence limit can end the wait.
TEST_F(ReceiveLoop, SilenceBeyondTheLimitEndsTheWaitWithAMessage)
{
    rig.transfer.SilenceLimitSeconds = 0.05;
    rig.maxIdleWaits = 1 << 30;
    rig.transfer.Receive_Printout(0);
    EXPECT_TRUE(rig.transfer.SilenceTimedOut());
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_NE(rig.host.messages[0].find("No data arrived from the instrument"), std::string::npos);
}

// The default limit is 1800 s, which is 1,800,000 ms.
TEST_F(ReceiveLoop, DefaultSilenceLimitEndsAtExactlyThirtyMinutes)
{
    ASSERT_EQ(rig.transfer.SilenceLimitSeconds, 1800);
    // 25714 waits of 70 ms reach 1,799,980 ms, so the loop must shorten its final wait to 20 ms to
    // end exactly at the limit checked below.
    rig.transfer.PollWaitMs = 70;  // a poll that does not divide the limit
    rig.maxIdleWaits = 1 << 30;
    // These 38 bytes pass the 25-byte threshold, so they are read at once and the silence is timed
    // from that point.
    const std::string part = "HOLTAR-SENSOR\r\n   1:     125.0 ym FE\r\n";
    Arrive({part});
    rig.transfer.Receive_Printout(0);
    EXPECT_EQ(Buffer(), part);
    EXPECT_TRUE(rig.transfer.SilenceTimedOut());
    EXPECT_EQ(rig.host.messages,
              std::vector<std::string>{"No data arrived from the instrument for 30 minutes. The transfer has been ended."});
    // The text was there at once; the silence after it lasted exactly 30 minutes.
    EXPECT_EQ(rig.link.nowMs, 30 * 60 * 1000);
}

// The span is named in whole minutes when the limit is a whole number of minutes, and in seconds
// otherwise, with singular forms for one. A limit below one second is named as 1 second.
TEST_F(ReceiveLoop, SilenceMessageNamesTheSpanAsSet)
{
    const std::pair<double, std::string> cases[] = {
        {60, "1 minute"}, {90, "90 seconds"}, {120, "2 minutes"}, {1, "1 second"}, {0.05, "1 second"}};
    for (const auto& [limit, span] : cases) {
        Rig fresh;
        ASSERT_TRUE(fresh.link.Open());
        fresh.transfer.SilenceLimitSeconds = limit;
        fresh.maxIdleWaits = 1 << 30;
        fresh.transfer.Receive_Printout(0);
        ASSERT_EQ(fresh.host.messages.size(), 1u) << limit;
        EXPECT_EQ(fresh.host.messages[0],
                  "No data arrived from the instrument for " + span + ". The transfer has been ended.");
    }
}

// The babble is 20 lines of 23 bytes, 460 bytes in all, with no "End". Reception keeps exactly the
// first 64 bytes, and this way of ending does not count as a silence timeout.
TEST_F(ReceiveLoop, PrintoutThatWouldPassTheBoundEndsReceptionWithWhatFits)
{
    rig.transfer.MaxPrintoutBytes = 64;
    std::string babble;
    for (int i = 0; i < 20; ++i) babble += "   1:     125.0 ym FE\r\n";
    Arrive({babble});
    rig.transfer.Receive_Printout(0);
    EXPECT_EQ(Buffer(), babble.substr(0, 64));
    EXPECT_EQ(rig.received, Buffer());
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0], "The instrument sent more than 64 bytes without the closing \"End\". "
                                    "The transfer has been ended; what arrived up to then is evaluated.");
    EXPECT_FALSE(rig.transfer.SilenceTimedOut());
}

// The link is lost while 50,000 bytes are still queued, so the loop must check the link between
// reads and not only when input runs dry. The buffer ends up partly filled.
TEST_F(ReceiveLoop, LineFailureIsNoticedWhileTextKeepsComing)
{
    // The failure is reported while text is still waiting.
    Arrive({std::string(50000, 'x')});
    // LoseLink's text is passed to the user as it stands, exactly once.
    rig.link.LoseLink("The input queue of the interface COM3 is full.");
    rig.transfer.Receive_Printout(0);
    EXPECT_GT(Buffer().size(), 0u);
    EXPECT_LT(Buffer().size(), 50000u);
    EXPECT_EQ(rig.host.messages, std::vector<std::string>{"The input queue of the interface COM3 is full."});
}

// What one instrument does on the line, for the procedure table.
std::deque<Arrival> Instrument(const InstrumentFamily& f, const std::string& printout)
{
    // The scripts below match the expected table: a request family gets the printout in answer to
    // its request, after "$s$" if it uses the start handshake. A polled family gets a one-byte
    // answer and then the printout. A key family gets the printout either in answer to "T4" or
    // after 5000 ms.
    switch (f.Kind) {
    case ProcedureKind::Request:
        if (!f.StartHandshake) return {{printout, 0, "$lima0i$\r\n"}};
        return {{"$s$", 500, ""}, {printout, 0, "$lima0i$\r\n"}};
    case ProcedureKind::Polled:
        return {{"\x06", 1200, "$lim10\n\r"}, {printout, 1300, ""}};
    case ProcedureKind::Key:
        if (f.Key.Start == KeyStart::CommandT4) return {{printout, 0, "T4"}};
        return {{printout, 5000, ""}};
    // The online kinds have no batch exchange; they fall through to an empty script, as if the
    // instrument were silent.
    case ProcedureKind::OnlineLines:
    case ProcedureKind::OnlineDisplay: break;
    }
    return {};
}

// One row per family: written holds all bytes the procedure sends, instructions the window texts
// in order, helpTopic the first topic shown, maximum the progress maximum, and minSlept a lower
// bound on virtual sleep.
struct Expected {
    std::string_view id;
    std::string written;
    std::vector<std::string> instructions;
    int helpTopic;
    float maximum;
    long minSlept;
};

class ProcedureTable : public ::testing::TestWithParam<Expected> {};

TEST_P(ProcedureTable, RunsTheInstrumentsExchangeAndEvaluatesThePrintout)
{
    const Expected& e = GetParam();
    const InstrumentFamily& f = *FindInstrumentFamily(e.id);
    Rig rig;
    // LoadReadings leaves two readings in the set; the save question is answered No here.
    rig.LoadReadings();  // unsaved readings are discarded
    // Starting in the opposite millimetre mode proves that the transfer sets the family's mode
    // itself.
    rig.ws().SetMillimetreMode(!f.MillimetreMode);
    rig.link.arrivals = Instrument(f, kPrintout);
    ASSERT_TRUE(rig.transfer.Run(f));

    EXPECT_EQ(rig.link.settings, f.Settings);
    EXPECT_EQ(rig.link.written, e.written);
    EXPECT_EQ(rig.window.instructions, e.instructions);
    ASSERT_FALSE(rig.window.helpTopics.empty());
    EXPECT_EQ(rig.window.helpTopics.front(), e.helpTopic);
    // During the transfer the window shows the family's own help topic, but TransferHelpTopic is
    // back at 1 once Run returns.
    EXPECT_EQ(rig.transfer.TransferHelpTopic, 1);
    EXPECT_EQ(rig.transfer.ProgressMaximum, e.maximum);
    EXPECT_GE(rig.clock.slept, e.minSlept);
    ASSERT_EQ(static_cast<std::size_t>(rig.host.evaluations), 1u);
    // Received text runs up to and including "End"; the CR LF after it is never read.
    EXPECT_EQ(rig.received, kPrintout.substr(0, kPrintout.size() - 2));
    EXPECT_EQ(rig.set().MillimetreMode, f.MillimetreMode);
    EXPECT_TRUE(rig.set().Modified);
    EXPECT_EQ(rig.charts.resets, 1);
    // The line is left closed with RTS and DTR off; the menus end unlocked.
    EXPECT_FALSE(rig.link.open);
    EXPECT_FALSE(rig.link.rts);
    EXPECT_FALSE(rig.link.dtr);
    // The other forms are closed before anything else the host is asked to do, and the menus are
    // unlocked last.
    EXPECT_EQ(rig.host.calls.front(), "close forms");
    EXPECT_EQ(rig.host.calls.back(), "unlock");
    EXPECT_FALSE(rig.window.visible);
    EXPECT_FALSE(rig.window.progressVisible);
    // The modem lines the instrument needs were set before anything was sent.
    const auto& log = rig.link.log;
    // The log is searched for its first entry beginning with "write"; rfind with position 0 only
    // matches at the start of the string.
    const auto firstWrite = std::find_if(log.begin(), log.end(),
                                         [](const std::string& s) { return s.rfind("write", 0) == 0; });
    // RTS and DTR both have to be switched on in the log before that first write.
    const bool linesOn = std::find(log.begin(), firstWrite, "rts on") != firstWrite &&
                         std::find(log.begin(), firstWrite, "dtr on") != firstWrite;
    // Families whose Lines is true must raise both lines before sending; a family that never
    // writes passes trivially.
    if (f.Lines == std::optional<bool>(true)) {
        EXPECT_TRUE(linesOn || rig.link.written.empty());
    }
    // An empty optional means the procedure never raises RTS; a value of false is not checked
    // here.
    if (!f.Lines) {
        EXPECT_EQ(std::count(log.begin(), log.end(), "rts on"), 0);
    }
}

// These are std::string copies so the table can join commands with +.
const std::string kReq(kRequestCommand);
const std::string kClose(kClosingCommand);
const std::string kPoll(kPollCommand);

// The table covers all ten families. kora3-cable answers on its third poll, so three polls are
// written and at least 1500 ms slept; the T4 families wait at least 4000 ms.
INSTANTIATE_TEST_SUITE_P(
    AllTen, ProcedureTable,
    ::testing::Values(
        Expected{"kora1", kReq, {std::string(kTextRequest), std::string(kTextKora1After)}, 7, 300, 200},
        Expected{"kora2-vantage", kReq, {std::string(kTextRequest), std::string(kTextHandshakeAfter)}, 7, 300, 700},
        Expected{"kora3-cable", kPoll + kPoll + kPoll, {std::string(kTextAutomatic)}, 7, 50, 1500},
        Expected{"kora3-radio", kClose, {std::string(kTextKeyPrn)}, 6, 50, 1000},
        Expected{"kora2-fn", "", {std::string(kTextKeyPrn)}, 6, 50, 100},
        Expected{"kora2-qx", "T4" + kClose, {std::string(kTextAutomatic)}, 7, 100, 4000},
        Expected{"kora4-qx2", "T4" + kClose, {std::string(kTextAutomatic)}, 7, 100, 4000},
        Expected{"fluxio1", "", {std::string(kTextFluxio1)}, 9, 50, 0},
        Expected{"fluxio2", "", {std::string(kTextKeyPrn)}, 6, 50, 100},
        Expected{"fluxio3", kReq, {std::string(kTextRequest), std::string(kTextHandshakeAfter)}, 7, 300, 700}),
    [](const auto& info) {
        // Parameter names in gtest may only use letters, digits and underscores, so each '-' in a
        // family id becomes '_'.
        std::string name(info.param.id);
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

// A silent link makes the handshake poll 1101 times with 10 ms of sleep each, 11010 ms in all. The
// request is never sent, but the empty reception is still evaluated once and the line is closed.
TEST(StartHandshake, SilentInstrumentGivesUpAfter1101PollsAndReportsNoData)
{
    Rig rig;
    ASSERT_TRUE(rig.transfer.Run(*FindInstrumentFamily("kora2-vantage")));
    EXPECT_EQ(rig.link.reads, 1101);
    EXPECT_EQ(rig.clock.slept, 11010);
    EXPECT_EQ(rig.link.written, "");  // the request is never sent
    ASSERT_EQ(static_cast<std::size_t>(rig.host.evaluations), 1u);
    EXPECT_EQ(rig.received, "");
    EXPECT_FALSE(rig.link.open);
    EXPECT_EQ(rig.host.calls.back(), "unlock");
}

// The "$s$" comes in three pieces after noise; it is recognised only once complete, and only then
// is the request written and the printout received.
TEST(StartHandshake, StartMessageInPiecesIsRecognisedOnceComplete)
{
    Rig rig;
    rig.link.arrivals = {{"xx$", 100, ""}, {"s", 200, ""}, {"$", 300, ""}, {kPrintout, 0, kReq}};
    ASSERT_TRUE(rig.transfer.Run(*FindInstrumentFamily("fluxio3")));
    EXPECT_EQ(rig.link.written, kReq);
    EXPECT_LT(rig.link.reads, 1101);
    EXPECT_EQ(rig.received, kPrintout.substr(0, kPrintout.size() - 2));
}

// kora1 sets Kora1Flag to 255. fluxio3, though it also uses a request with a handshake, leaves it
// as it is. Only the Vantage clears it to 0.
TEST(Kora1Flag, KoraOneSetsItAndOnlyTheVantageClearsIt)
{
    Rig rig;
    rig.link.arrivals = Instrument(*FindInstrumentFamily("kora1"), kPrintout);
    rig.transfer.mnuKora1_Click();
    EXPECT_EQ(rig.session.Online.Kora1Flag, 255);
    rig.link.arrivals = Instrument(*FindInstrumentFamily("fluxio3"), kPrintout);
    rig.transfer.mnuFluxio3_Click();
    EXPECT_EQ(rig.session.Online.Kora1Flag, 255);
    rig.link.arrivals = Instrument(*FindInstrumentFamily("kora2-vantage"), kPrintout);
    rig.transfer.mnuKora2Vantage_Click();
    EXPECT_EQ(rig.session.Online.Kora1Flag, 0);
}

// Escape on the fourth stop test stops after four polls, 500 ms apart. No answer arrives, so
// nothing is received, and the line still ends closed with RTS off.
TEST(PolledKind, PollsUntilEscapeAndLeavesTheLineClosed)
{
    Rig rig;
    rig.clock.stopAtTest = 4;
    ASSERT_TRUE(rig.transfer.Run(*FindInstrumentFamily("kora3-cable")));
    EXPECT_EQ(rig.link.written, kPoll + kPoll + kPoll + kPoll);
    EXPECT_EQ(rig.clock.slept, 4 * 500);
    EXPECT_EQ(rig.received, "");
    EXPECT_FALSE(rig.link.open);
    EXPECT_FALSE(rig.link.rts);
}

// The answer to the poll is thrown away together with the "garbage" in the same arrival. Only the
// printout that comes 600 ms later is received.
TEST(PolledKind, TheAnswerAndWhatCameWithItAreDropped)
{
    Rig rig;
    rig.link.arrivals = {{"!garbage", 0, kPoll}, {kPrintout, 600, ""}};
    ASSERT_TRUE(rig.transfer.Run(*FindInstrumentFamily("kora3-cable")));
    EXPECT_EQ(rig.received, kPrintout.substr(0, kPrintout.size() - 2));
}

// Escape comes once every byte of the part has had its read. What arrived is evaluated, and the
// key procedure still sends its closing command.
TEST(KeyKind, EscapeDuringReceptionEvaluatesWhatHasArrived)
{
    Rig rig;
    const std::string part = "HOLTAR-SENSOR\r\n   1:  125 ym FE\r\n   2:  126 ym FE\r\n";
    rig.link.arrivals = {{part, 1000, ""}};  // arrives during the settling delay
    rig.clock.stopAtTest = static_cast<int>(part.size()) + 3;
    ASSERT_TRUE(rig.transfer.Run(*FindInstrumentFamily("kora3-radio")));
    EXPECT_EQ(rig.received, part);
    EXPECT_EQ(rig.link.written, kClose);  // the closing command still goes out
    EXPECT_FALSE(rig.link.open);
}

// Opening the port fails after the save question was answered No. The loaded readings, the
// millimetre mode and the charts are all left untouched, and the host is only asked to unlock.
TEST(PortFailure, MissingPortIsReportedAndTheOpenReadingsStay)
{
    Rig rig;
    rig.link.openFails = true;
    rig.ws().SetMillimetreMode(true);
    rig.LoadReadings();
    EXPECT_FALSE(rig.transfer.Run(*FindInstrumentFamily("kora1")));
    ASSERT_EQ(rig.host.messages.size(), 2u);  // the save question (No), then the port
    EXPECT_EQ(rig.host.titles[0], "SAVE");
    EXPECT_NE(rig.host.messages[1].find("could not be opened"), std::string::npos);
    EXPECT_EQ(rig.set().Lines.size(), 2u);
    EXPECT_TRUE(rig.set().MillimetreMode);
    EXPECT_EQ(rig.charts.resets, 0);
    EXPECT_EQ(rig.host.evaluations, 0);
    EXPECT_EQ(rig.host.calls, std::vector<std::string>{"unlock"});
    EXPECT_FALSE(rig.window.visible);
}

// Here the frame is refused while the port is being set up. That too happens before the two loaded
// readings would have been discarded.
TEST(PortFailure, FrameRefusedByARealPortIsReportedBeforeAnythingIsDiscarded)
{
    Rig rig;
    rig.link.configError = "The interface COM3 refused the data bits of \"1200,n,7,2\".";
    rig.LoadReadings("A/cm");
    EXPECT_FALSE(rig.transfer.Run(*FindInstrumentFamily("fluxio1")));
    EXPECT_EQ(rig.host.messages.size(), 2u);  // the save question (No), then the frame
    EXPECT_EQ(rig.set().Lines.size(), 2u);
    EXPECT_FALSE(rig.link.open);
}

// A Cancel, or a Yes whose save dialog is cancelled, stops Run before the port is opened. No
// discards the readings and runs. With nothing unsaved, no question is asked, so the Cancel answer
// is never used.
TEST(SaveQuestion, IsAskedBeforeThePortIsOpenedAndCancelTouchesNothing)
{
    struct Case {
        const char* name;
        bool unsaved;
        MsgAnswer answer;
        bool runs;
    } cases[] = {
        {"cancel", true, MsgAnswer::Cancel, false},
        {"yes, save dialog cancelled", true, MsgAnswer::Yes, false},
        {"no", true, MsgAnswer::No, true},
        {"nothing unsaved", false, MsgAnswer::Cancel, true},
    };
    const InstrumentFamily& kora4 = *FindInstrumentFamily("kora4-qx2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.LoadReadings();
        rig.ws().SetModified(c.unsaved);
        rig.host.answer = c.answer;
        rig.link.arrivals = Instrument(kora4, kPrintout);
        EXPECT_EQ(rig.transfer.Run(kora4), c.runs);
        const bool asked = !rig.host.titles.empty() && rig.host.titles[0] == "SAVE";
        EXPECT_EQ(asked, c.unsaved);
        EXPECT_EQ(rig.host.saveDialogs, c.answer == MsgAnswer::Yes ? 1 : 0);
        if (c.runs) {
            EXPECT_EQ(rig.received, kPrintout.substr(0, kPrintout.size() - 2));
            EXPECT_EQ(rig.host.evaluations, 1);
            // For kora4-qx2 the transfer leaves the set in millimetre mode, while the untouched
            // set in the other branch stays out of it.
            EXPECT_TRUE(rig.set().MillimetreMode);
        } else {
            // An empty link log shows the port was never opened.
            EXPECT_TRUE(rig.link.log.empty());  // the port was not even opened
            EXPECT_EQ(rig.set().Lines.size(), 2u);
            EXPECT_TRUE(rig.set().Modified);
            EXPECT_FALSE(rig.set().MillimetreMode);
            EXPECT_EQ(std::count(rig.host.calls.begin(), rig.host.calls.end(), "close forms"), 0);
            EXPECT_EQ(rig.charts.resets, 0);
            EXPECT_FALSE(rig.window.visible);
        }
    }
}

// The first write fails for each family. The failure is reported once, the rest of the procedure
// is skipped, and the cleanup still runs.
TEST(LinkFailure, AFailedWriteEndsTheTransferOnceAndEvaluatesWhatArrived)
{
    struct Case {
        std::string_view id;
        std::string received;  // what arrived before the failed command
    } cases[] = {
        {"kora1", ""},                                        // the request
        {"kora3-cable", ""},                                  // the first poll
        {"kora2-qx", ""},                                     // "T4"
        {"kora3-radio", kPrintout.substr(0, kPrintout.size() - 2)},  // the closing command
    };
    // kora3-radio writes only after its printout has arrived, so its two readings are still
    // evaluated; the others fail before anything is received.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        const InstrumentFamily& f = *FindInstrumentFamily(c.id);
        Rig rig;
        rig.link.arrivals = Instrument(f, kPrintout);
        rig.link.refuseWrites = true;
        ASSERT_TRUE(rig.transfer.Run(f));
        EXPECT_EQ(std::count(rig.host.messages.begin(), rig.host.messages.end(),
                             "The interface COM3 could not send: Input/output error."),
                  1);
        EXPECT_EQ(rig.received, c.received);
        EXPECT_EQ(rig.host.evaluations, 1);
        // kPrintout holds two readings, and an empty reception evaluates to none.
        EXPECT_EQ(rig.set().Lines.size(), c.received.empty() ? 0u : 2u);
        EXPECT_FALSE(rig.link.open);
        EXPECT_FALSE(rig.link.rts);
        EXPECT_EQ(rig.host.calls.back(), "unlock");
        EXPECT_FALSE(rig.window.visible);
        EXPECT_EQ(rig.transfer.TransferHelpTopic, 1);
    }
}

// However a reception ends without "End", the text after its last line end is part of a
// line: " 3:  1" of " 3:  125" is no reading of 1. A complete last line still counts, and
// the received text keeps the cut rest.
TEST(CutReception, OnlyACompleteLastLineIsEvaluated)
{
    const std::string head = "HOLTAR-SENSOR\r\nKORA-2\r\nDate : 12.05.26\r\n   1:     125.0 ym FE\r\n"
                             "   2:      98.5 ym FE\r\n";
    const std::string rest = "25.0 ym FE\r\n   4:     101.0 ym FE\r\n";
    enum class End { Escape, Silence, LostLink, PrintoutBound };
    for (const End end : {End::Escape, End::Silence, End::LostLink, End::PrintoutBound}) {
        // The first form cuts reading 3 to "1"; the second ends it with CR LF, so it is complete.
        for (const std::string last : {"   3:     1", "   3:     1\r\n"}) {
            SCOPED_TRACE(testing::Message() << "end " << static_cast<int>(end) << ", last line \"" << last << "\"");
            const std::string text = head + last;
            Rig rig;
            // The printout arrives at 5000 ms with no "End", so only the chosen way of ending can
            // stop reception.
            rig.link.arrivals = {{text, 5000, ""}};
            rig.maxIdleWaits = 1 << 30;
            bool lost = false;
            switch (end) {
            // After five idle waits the rig presses Escape.
            case End::Escape: rig.maxIdleWaits = 5; break;
            case End::Silence: rig.transfer.SilenceLimitSeconds = 10; break;
            case End::LostLink:
                // The link is lost once every arrival has been taken; the flag makes sure LoseLink
                // is called only that once.
                rig.link.onAdvance = [&](long) {
                    if (!lost && rig.link.arrivals.empty()) rig.link.LoseLink("The connection was lost.");
                    lost = lost || rig.link.arrivals.empty();
                };
                break;
            case End::PrintoutBound:
                rig.link.arrivals = {{text + rest, 5000, ""}};
                // The bound equals the text's length, so the appended rest is cut off exactly
                // where the text ends.
                rig.transfer.MaxPrintoutBytes = text.size();
                break;
            }
            ASSERT_TRUE(rig.transfer.Run(*FindInstrumentFamily("kora2-fn")));
            EXPECT_TRUE(rig.transfer.ReceptionCut());
            // The received text keeps the cut last line; only the evaluation leaves it out.
            EXPECT_EQ(rig.received, text);
            const bool complete = last.back() == '\n';
            ASSERT_EQ(rig.set().Lines.size(), complete ? 3u : 2u);
            EXPECT_EQ(rig.set().ReadingCount, complete ? 3 : 2);
            // The transfer buffer is emptied once the evaluation has taken its text.
            EXPECT_EQ(rig.ws().Parser().TransferBuffer, "");
        }
    }
}

TEST(CutReception, AReceptionEndedByEndIsEvaluatedWhole)
{
    // Reception stops right after "End"; what stands before it on its line still counts.
    Rig rig;
    // "End" directly after "FE" still ends reception, and the second reading on that line counts.
    rig.link.arrivals = {{"HOLTAR-SENSOR\r\n   1:  125 ym FE\r\n   2:  126 ym FEnd\r\n", 5000, ""}};
    ASSERT_TRUE(rig.transfer.Run(*FindInstrumentFamily("kora2-fn")));
    EXPECT_FALSE(rig.transfer.ReceptionCut());
    EXPECT_EQ(rig.set().Lines.size(), 2u);
}

// A reception cut off without "End" shows what arrived and says so once, with the count of
// the readings shown; one that ends with "End" says nothing of the kind.
TEST(CutReception, IsSaidOnceWithTheReadingsReceived)
{
    const std::string printout = "HOLTAR-SENSOR\r\nKORA-2\r\n   1:     125.0 ym FE\r\n   2:      98.5 ym FE\r\n"
                                 "   3:     101.0 ym FE\r\n";
    enum class End { Escape, Silence, LostLink, PrintoutBound, EndMark, NothingArrived };
    const struct Case {
        End end;
        std::size_t readings;  // in the set afterwards
        bool said;
    } cases[] = {
        {End::Escape, 3, true},   {End::Silence, 3, true}, {End::LostLink, 3, true},
        {End::PrintoutBound, 2, true}, {End::EndMark, 3, false}, {End::NothingArrived, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        Rig rig;
        rig.link.arrivals = {{printout, 5000, ""}};
        rig.maxIdleWaits = 1 << 30;
        bool lost = false;
        switch (c.end) {
        case End::Escape: rig.maxIdleWaits = 5; break;
        case End::Silence: rig.transfer.SilenceLimitSeconds = 10; break;
        case End::LostLink:
            rig.link.onAdvance = [&](long) {
                if (!lost && rig.link.arrivals.empty()) rig.link.LoseLink("The connection was lost.");
                lost = lost || rig.link.arrivals.empty();
            };
            break;
        // Cutting 5 bytes cuts the third reading's line, so only two readings remain.
        case End::PrintoutBound: rig.transfer.MaxPrintoutBytes = printout.size() - 5; break;
        case End::EndMark: rig.link.arrivals = {{printout + "End\r\n", 5000, ""}}; break;
        // With no arrivals and Escape after five idle waits, the message reports 0 readings.
        case End::NothingArrived:
            rig.link.arrivals.clear();
            rig.maxIdleWaits = 5;
            break;
        }
        ASSERT_TRUE(rig.transfer.Run(*FindInstrumentFamily("kora2-fn")));
        EXPECT_EQ(rig.set().Lines.size(), c.readings);
        const std::string said = TransferCancelledText(c.readings);
        EXPECT_EQ(std::count(rig.host.messages.begin(), rig.host.messages.end(), said), c.said ? 1 : 0);
        if (c.said) {
            // After the evaluation, so that the windows show what it speaks of; titled as
            // the other messages of a transfer.
            EXPECT_EQ(rig.host.messages.back(), said);
            EXPECT_EQ(rig.host.titles.back(), "");
        }
        // A transfer that brought no reading leaves nothing unsaved.
        EXPECT_EQ(rig.set().Modified, c.readings > 0);
    }
    // One reading takes the singular form; any other count takes the plural.
    EXPECT_EQ(TransferCancelledText(437), "The transfer was cancelled: 437 readings were received.");
    EXPECT_EQ(TransferCancelledText(1), "The transfer was cancelled: 1 reading was received.");
}

// While a reception runs, the window shows the readings received so far and the time since
// it began: at its start, then at most every 100 ms, during a silence too.
TEST(TransferWindow, ShowsTheReadingsReceivedAndTheTimeAtMostTenTimesASecond)
{
    // The header lines arrive at once and hold no reading.
    Rig rig;
    rig.link.arrivals.push_back({"HOLTAR-SENSOR\r\nKORA-2\r\n", 0, ""});
    // 60 readings 20 ms apart, the third one's line end in a piece of its own; then 3 s of
    // silence and the closing "End".
    long at = 0;
    // Adding 20 ms per piece over 61 pieces (reading 3 has two) brings at to 1220; "End" then
    // comes at 4220.
    for (int i = 1; i <= 60; ++i) {
        const std::string line = "  " + std::to_string(i) + ":     12" + std::to_string(i % 10) + ".0 ym FE";
        if (i == 3) {
            // Reading 3's CR and LF come in separate pieces, so its line end spans two arrivals.
            rig.link.arrivals.push_back({line + "\r", at += 20, ""});
            rig.link.arrivals.push_back({"\n", at += 20, ""});
        } else {
            rig.link.arrivals.push_back({line + "\r\n", at += 20, ""});
        }
    }
    rig.link.arrivals.push_back({"End\r\n", at += 3000, ""});
    rig.maxIdleWaits = 1 << 30;
    ASSERT_TRUE(rig.transfer.Run(*FindInstrumentFamily("kora2-fn")));
    ASSERT_EQ(rig.set().Lines.size(), 60u);

    const auto& shown = rig.window.received;
    ASSERT_GE(shown.size(), 10u);
    // The first update is shown at the start: no readings and 0 ms.
    EXPECT_EQ(shown.front().readings, 0);
    EXPECT_EQ(shown.front().elapsedMs, 0);
    std::int64_t silenceUpdates = 0;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        // No two updates come closer together than the update interval, and the count never goes
        // down.
        EXPECT_GE(shown[i].elapsedMs - shown[i - 1].elapsedMs, BatchTransfer::kReceivedShownEveryMs) << i;
        EXPECT_GE(shown[i].readings, shown[i - 1].readings) << i;
        // Updates that already show all 60 readings can only come from the 3 s of silence before
        // "End".
        if (shown[i].readings == 60) ++silenceUpdates;
    }
    // The count reaches every reading, and the time goes on while the instrument is silent.
    EXPECT_EQ(shown.back().readings, 60);
    EXPECT_GE(silenceUpdates, 20);
    // The last update falls within two intervals of the time "End" arrived.
    EXPECT_GE(shown.back().elapsedMs, at - 2 * BatchTransfer::kReceivedShownEveryMs);
}

// The live count takes each complete line as the evaluation will, however the text is cut
// into pieces; a line without its end is not counted yet.
TEST(ReadingCounterTest, CountsAsTheEvaluationWhateverThePieces)
{
    // The counter must skip header, "Low" and "Mean" lines. Reading 26 ends with a lone CR and
    // reading 27 with a lone LF, and the evaluation counts both.
    std::string printout = "HOLTAR-SENSOR\r\nKORA-2 Vantage\r\nDate : 12.05.26\r\nLow  : 80 ym\r\n";
    for (int i = 1; i <= 25; ++i) printout += "  " + std::to_string(i) + ":   1" + std::to_string(i % 10) + "0.5 ym FE\r\n";
    printout += "Mean :  125.0 ym\r\n  26:   3.5 mm\r  27:   4.5 mm\n";
    Rig rig;
    rig.ws().SetTransferText(printout);
    rig.ws().Auswerten();
    const std::int64_t evaluated = rig.set().ReadingCount;
    ASSERT_EQ(evaluated, 27);
    // The pieces are one, two and seven bytes long, plus the whole text at once.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, printout.size()}) {
        SCOPED_TRACE(piece);
        ReadingCounter counter{MeasurementSet{}};
        for (std::size_t at = 0; at < printout.size(); at += piece) counter.Take(std::string_view(printout).substr(at, piece));
        // The last line has no CR yet.
        EXPECT_EQ(counter.Count(), evaluated - 1);
        // A line is counted when its CR comes; reading 27's lone LF leaves it uncounted until this
        // CR.
        counter.Take("\r");
        EXPECT_EQ(counter.Count(), evaluated);
    }
}

// An instrument that babbles after a whole printout fills the link's input queue. That is
// no failure of the line: the user is told once, what the queue holds is read and
// evaluated, and the reception ends when it has been read (nothing more is taken in).
TEST(FullInputQueue, WhatItHoldsIsReadAndEvaluatedBeforeTheReceptionEnds)
{
    // 300 readings followed by 3600 bytes of babble.
    std::string printout = "HOLTAR-SENSOR\r\nKORA-2\r\n";
    for (int i = 1; i <= 300; ++i) printout += "  " + std::to_string(i) + ":     12" + std::to_string(i % 10) + ".0 ym FE\r\n";
    std::string babble;
    for (int i = 0; i < 200; ++i) babble += "@@@@@@@@@@@@@@@@\r\n";
    Rig rig;
    const InstrumentFamily& f = *FindInstrumentFamily("kora3-radio");
    rig.link.arrivals = {{printout + babble, 1000, ""}};
    // The input queue holds 100 bytes more than the printout, so the babble overflows it.
    rig.link.inputLimit = printout.size() + 100;
    ASSERT_TRUE(rig.transfer.Run(f));
    // Received is exactly what the queue held: the printout plus the first 100 bytes of babble.
    EXPECT_EQ(rig.received, (printout + babble).substr(0, printout.size() + 100));
    EXPECT_EQ(rig.set().Lines.size(), 300u);  // more than the loop reads between two link checks
    // The reception ended without "End": what arrived is shown, and said to be a part.
    EXPECT_EQ(rig.host.messages,
              (std::vector<std::string>{"More data arrived on the interface COM3 than the program can hold. "
                                        "The transfer goes on with what arrived up to then.",
                                        TransferCancelledText(300)}));
    // Neither an idle wait nor Escape happened; the full queue itself ended reception once it had
    // been read.
    EXPECT_EQ(rig.link.idleWaits, 0);        // it did not wait for more, nor for Escape
    EXPECT_EQ(rig.link.written, kClose);     // the line still works: the closing command goes out
    EXPECT_FALSE(rig.link.open);
}

// COM1 to COM4 map to ttyS0 to ttyS3, COM5 to COM12 to ttyUSB0 to ttyUSB7, and COM13 to COM16 to
// ttyACM0 to ttyACM3. Numbers outside 1 to 16 give an empty path.
TEST(ComPorts, TableAndEnvironmentOverride)
{
    EXPECT_EQ(DefaultComDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(DefaultComDevicePath(4), "/dev/ttyS3");
    EXPECT_EQ(DefaultComDevicePath(5), "/dev/ttyUSB0");
    EXPECT_EQ(DefaultComDevicePath(12), "/dev/ttyUSB7");
    EXPECT_EQ(DefaultComDevicePath(13), "/dev/ttyACM0");
    EXPECT_EQ(DefaultComDevicePath(16), "/dev/ttyACM3");
    EXPECT_EQ(DefaultComDevicePath(0), "");
    EXPECT_EQ(DefaultComDevicePath(17), "");
    ::setenv("KALMIO_COM7", "/tmp/sim/ttyA", 1);
    EXPECT_EQ(ComDevicePath(7), "/tmp/sim/ttyA");
    ::setenv("KALMIO_COM7", "", 1);
    // An empty variable falls back to the table: COM7 is the third USB entry, 7 - 5 = 2, which
    // gives ttyUSB2.
    EXPECT_EQ(ComDevicePath(7), "/dev/ttyUSB2");
    ::unsetenv("KALMIO_COM7");
}

// Delay is checked against both the steady clock and the clock's own Now; each must show at least
// 10 ms passed.
TEST(Delay, SleepsItsDurationOnAMonotonicClock)
{
    SystemWaitClock clock;
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t before = clock.Now();
    Delay(clock, 10);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
    EXPECT_GE(clock.Now() - before, 10);
}

}  // namespace
}  // namespace kalmio::serialtest
