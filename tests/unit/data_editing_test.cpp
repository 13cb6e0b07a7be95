// Editing the data window and the report header: every change re-evaluates the lines.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "VirtualClock.h"
#include "core/data/Workspace.h"

using namespace kalmio;
using kalmio::test::FakeHost;
using kalmio::test::RecordingCharts;

namespace {

// Unit suffix shared by the printouts and the expected lines; readings come back as "n: value"
// plus one space and this text.
const std::string um = "\xB5m";

// Each test gets a fresh Workspace wired to a fake host, recording charts and a virtual clock,
// with a path that does not exist.
class Editing : public ::testing::Test {
protected:
    FakeHost host;
    RecordingCharts charts;
    kalmio::test::VirtualClock clock;
    // ws is declared after host, charts and clock because members initialise in declaration order
    // and the Workspace is built from them.
    Workspace ws{host, clock, charts, "/nonexistent-kalmio"};
    // A reference into ws, so every check below sees the state left by the latest call.
    const MeasurementSet& set = ws.Set();

    // Acts like the end of a transfer: reset the statistics, hand in the text, evaluate it. The
    // host messages are then cleared, so each test counts only the messages its own edits cause.
    void Load(const std::string& text)
    {
        ws.Reset_Statistic();
        ws.SetTransferText(text);
        ws.Auswerten();
        host.messages.clear();
    }
};

}  // namespace

TEST_F(Editing, DeleteThenInsertMovesTheReadingToTheEnd)
{
    // Deleting index 1 removes "11.0". The two lines left are renumbered 1 and 2, and the deleted
    // reading is held for InsertMeasurement.
    Load("1: 10.0 " + um + "\r\n2: 11.0 " + um + "\r\n3: 12.0 " + um + "\r\n");
    host.answers.push_back(MsgAnswer::Yes);
    ws.DeleteMeasurement(1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Do you really wish to delete this measurement ?");
    EXPECT_EQ(host.messages[0].title, "DELETE");
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Question);
    // Deleting waits on the virtual clock, which records 500 as slept.
    EXPECT_EQ(clock.slept, 500);
    EXPECT_EQ(set.Lines, (std::vector<std::string>{"1: 10.0 " + um, "2: 12.0 " + um}));
    EXPECT_TRUE(set.Modified);
    EXPECT_TRUE(set.InsertEnabled);

    // Inserting appends the held reading as the next number, 3, rather than putting it back at its
    // old place.
    ws.InsertMeasurement();
    EXPECT_EQ(set.Lines, (std::vector<std::string>{"1: 10.0 " + um, "2: 12.0 " + um, "3: 11.0 " + um}));
    EXPECT_EQ(set.Statistics.n, 3);
}

TEST_F(Editing, DeleteAnsweredNoChangesNothing)
{
    Load("1: 10 " + um + "\r\n2: 11 " + um + "\r\n");
    ws.SetModified(false);
    // No answer is queued, and the set stays as it was. Modified stays false as set above, and
    // InsertEnabled stays false because nothing was deleted.
    ws.DeleteMeasurement(0);
    EXPECT_EQ(set.Lines.size(), 2u);
    EXPECT_FALSE(set.Modified);
    EXPECT_FALSE(set.InsertEnabled);
}

TEST_F(Editing, InsertIsOnlyPossibleAfterCopyOrDelete)
{
    Load("1: 10 " + um + "\r\n2: 11 " + um + "\r\n");
    // Nothing has been copied or deleted yet, so inserting leaves both lines.
    ws.InsertMeasurement();
    EXPECT_EQ(set.Lines.size(), 2u);
    ws.CopyMeasurement(7);  // outside the list: nothing
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Editing, CopiedLineGetsItsMarkerRecomputed)
{
    // TolMax is set before the load, so 11.0 is marked ">" when evaluated, while 10.0 is not.
    ws.SetHeaderField(7, "10.5");
    Load("1: 10 " + um + "\r\n2: 11 " + um + "\r\n");
    EXPECT_EQ(set.Lines[1], "2: 11.0 " + um + "     >");
    ws.CopyMeasurement(1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Measurment copied !");
    EXPECT_EQ(host.messages[0].title, "COPY");
    ws.SetHeaderField(7, "20");
    ws.InsertMeasurement();
    EXPECT_EQ(set.Lines, (std::vector<std::string>{"1: 10.0 " + um, "2: 11.0 " + um, "3: 11.0 " + um}));
}

TEST_F(Editing, MilsAndOerstedReadingsSurviveDeleteInsert)
{
    // Delete and insert must round-trip units other than um. The sum 10+11+12=33 confirms that
    // each value parses back unchanged.
    for (const std::string unit : {"mils", "Oe(G)"}) {
        Load("1: 10 " + unit + "\r\n2: 11 " + unit + "\r\n3: 12 " + unit + "\r\n");
        host.answers.push_back(MsgAnswer::Yes);
        ws.DeleteMeasurement(0);
        ws.InsertMeasurement();
        ASSERT_EQ(set.Lines.size(), 3u) << unit;
        EXPECT_EQ(set.Statistics.n, 3) << unit;
        EXPECT_EQ(set.Statistics.sum, 33) << unit;
        for (const auto& l : set.Lines) EXPECT_NE(l.find(unit), std::string::npos) << l;
    }
}

TEST_F(Editing, ClosingTheDataWindowAsksOnce)
{
    Load("1: 10 " + um + "\r\n2: 11 " + um + "\r\n");
    ws.SetModified(true);
    // The first close asks SAVE and then empties the lines and the statistics text.
    ws.UnloadDataWindow();  // answered No
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Do you wish to save your measurements ?");
    EXPECT_EQ(host.messages[0].title, "SAVE");
    EXPECT_TRUE(set.Lines.empty());
    EXPECT_EQ(set.Statistics.StatisticsText, "");
    ws.UnloadDataWindow();  // the program ends afterwards: nothing left to ask about
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(Editing, HeaderOkWithoutCustomerStillAppliesTolerances)
{
    Load("1: 10 " + um + "\r\n2: 11 " + um + "\r\n");
    // The comma in "10,5" is stored as "10.5". With no customer the header is not accepted and no
    // header text is built, yet the limit marks 10.0 with "<" and adds a Tol.< line to the
    // statistics.
    ws.SetHeaderField(6, "10,5");
    ws.HeaderOK();
    EXPECT_FALSE(ws.Accepted());
    EXPECT_EQ(set.HeaderText, "");
    EXPECT_EQ(set.Header.TolMin, "10.5");
    EXPECT_EQ(set.Lines[0], "1: 10.0 " + um + "     <");
    EXPECT_NE(set.Statistics.StatisticsText.find("Tol.<:  10.5 " + um), std::string::npos);
    EXPECT_TRUE(set.Modified);
}

TEST_F(Editing, HeaderOkWithEmptyDataWindowOnlyBuildsTheText)
{
    ws.SetHeaderField(0, "ACME");
    ws.SetHeaderField(6, "12.345");
    ws.HeaderOK();
    EXPECT_TRUE(ws.Accepted());
    // All eight fields appear, filled or empty, followed by two blank line pairs. With no readings
    // there is no message and nothing becomes modified.
    EXPECT_EQ(set.HeaderText, "Customer :ACME\r\nTitel    :\r\nBatch No.:\r\nInspector:\r\nDate     :\r\n"
                              "Company  :\r\nTolerance < :12.345\r\nTolerance > :\r\n\r\n\r\n");
    EXPECT_EQ(set.Header.TolMin, "12.345");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(set.Modified);
}

TEST_F(Editing, HeaderOkRewritesTypedTolerances)
{
    Load("1: 10 " + um + "\r\n2: 11 " + um + "\r\n");
    ws.SetHeaderField(0, "ACME");
    ws.SetHeaderField(6, "9.5");
    ws.SetHeaderField(7, "12.345");
    ws.HeaderOK();
    EXPECT_EQ(set.Header.TolMin, "9.5");
    // With readings loaded, "12.345" comes back as "12.34". In the empty-window test above, TolMin
    // "12.345" was kept as typed.
    EXPECT_EQ(set.Header.TolMax, "12.34");
}

TEST_F(Editing, CancelKeepsTypedTextsForTheNextOk)
{
    ws.SetHeaderField(0, "ACME");
    ws.HeaderOK();
    EXPECT_TRUE(ws.Accepted());
    ws.SetHeaderField(1, "Typed");
    // Cancel withdraws acceptance but keeps the typed title, so the next OK builds its text from
    // it.
    ws.HeaderCancel();
    EXPECT_FALSE(ws.Accepted());
    EXPECT_EQ(set.Header.Titel, "Typed");
    ws.HeaderOK();
    EXPECT_NE(set.HeaderText.find("Titel    :Typed\r\n"), std::string::npos);
}
