// The port chooser's run: scans, rescans, picks and what O.K. takes.
#include <gtest/gtest.h>

#include <set>

#include "core/serial/PortScan.h"

using kalmio::ComparePortScans;
using kalmio::PortChooserRun;
using kalmio::PortNumberFromText;
using kalmio::PortScanChange;

TEST(PortScan, ComparesOldAndNewScans)
{
    // Each case gives the ports known before, the ports seen now and the expected change. Ports
    // only in the new scan are added and ports only in the old one are removed, both in ascending
    // order whatever the input order: known {5, 1} and seen {1, 7} give added {7} and removed {5}.
    const struct {
        std::vector<int> known, seen;
        PortScanChange change;
    } cases[] = {
        {{}, {}, {}},
        {{}, {3, 1}, {{1, 3}, {}}},
        {{1, 3}, {1, 3}, {}},
        {{1, 3}, {3, 1}, {}},
        {{1, 3, 5}, {1}, {{}, {3, 5}}},
        {{5, 1}, {1, 7}, {{7}, {5}}},
        {{2}, {}, {{}, {2}}},
        {{16}, {1, 16}, {{1}, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ComparePortScans(c.known, c.seen), c.change);
}

TEST(PortScan, LastTwoCharactersNameThePort)
{
    // "COM 12" gives 12 and "x5" gives 5. A non-digit among the last two characters ("COM 1a",
    // "COM ") or empty text gives no port, and a leading zero as in "COM 07" still reads as 7.
    const struct { const char* text; std::optional<int> port; } cases[] = {
        {"COM 3", 3},  {"COM 12", 12}, {"COM 16", 16}, {"COM 10", 10}, {"3", 3},
        {"12", 12},    {"x5", 5},      {"COM3", 3},    {"COM 1a", std::nullopt},
        {"", std::nullopt}, {"COM ", std::nullopt}, {" ", std::nullopt}, {"COM 07", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(PortNumberFromText(c.text), c.port) << '"' << c.text << '"';
    EXPECT_EQ(kalmio::PortEntryText(3), "COM 3");
    EXPECT_EQ(kalmio::PortEntryText(12), "COM 12");
}

// Ports plugged in and out between the scans of one chooser run.
class ChooserRun : public ::testing::Test {
protected:
    std::set<int> present;
    std::vector<int> probed;
    // The probe stands in for trying port n. It records every port tried, in order, and answers
    // true only for ports in `present`, so a test plugs ports in and out by editing that set
    // between scans.
    PortChooserRun run{[this](int n) {
        probed.push_back(n);
        return present.count(n) > 0;
    }};
};

TEST_F(ChooserRun, FirstScanListsOpenPortsAndShowsNone)
{
    present = {12, 1, 5};
    run.FirstScan();
    // The first scan tries ports 1 to 16 in ascending order and lists only those that answer,
    // sorted. Index 0 is selected, yet no port text is shown until a pick.
    EXPECT_EQ(probed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(run.Entries(), (std::vector<int>{1, 5, 12}));
    EXPECT_EQ(run.Selected(), 0u);
    EXPECT_EQ(run.PortText(), "");
    EXPECT_TRUE(run.PortTextVisible());
    // O.K. without a pick keeps the port there was.
    EXPECT_EQ(run.PortOnOk(7), 7);
    run.Pick(2);
    EXPECT_EQ(run.PortText(), "COM 12");
    EXPECT_EQ(run.PortOnOk(7), 12);
    run.Pick(3);   // beyond the list: nothing changes
    EXPECT_EQ(run.PortText(), "COM 12");
}

TEST_F(ChooserRun, PluggedInPortIsOfferedAndTaken)
{
    present = {1};
    run.FirstScan();
    EXPECT_EQ(run.Rescan(), PortScanChange{});
    present.insert(6);
    EXPECT_EQ(run.Rescan(), (PortScanChange{{6}, {}}));
    EXPECT_EQ(run.Entries(), (std::vector<int>{1, 6}));
    // A single newly plugged port becomes the selection and its text is shown, so O.K. takes 6
    // over the passed port 1.
    EXPECT_EQ(run.Selected(), 1u);
    EXPECT_EQ(run.PortText(), "COM 6");
    EXPECT_EQ(run.PortOnOk(1), 6);
    // It stays offered while it stays plugged in.
    EXPECT_EQ(run.Rescan(), PortScanChange{});
    EXPECT_EQ(run.PortText(), "COM 6");
}

TEST_F(ChooserRun, UnpluggedPortGoesAndOkKeepsThePrevious)
{
    present = {2, 9};
    run.FirstScan();
    run.Pick(1);
    present.erase(9);
    EXPECT_EQ(run.Rescan(), (PortScanChange{{}, {9}}));
    EXPECT_EQ(run.Entries(), (std::vector<int>{2}));
    // With the picked port gone, the selection falls back to index 0 and no text is shown. O.K.
    // then returns the port passed in, here 4.
    EXPECT_EQ(run.Selected(), 0u);
    EXPECT_EQ(run.PortText(), "");
    EXPECT_EQ(run.PortOnOk(4), 4);
    // Plugged in again, it comes back as a new entry and is shown.
    present.insert(9);
    run.Rescan();
    EXPECT_EQ(run.Entries(), (std::vector<int>{2, 9}));
    EXPECT_EQ(run.PortOnOk(4), 9);
}

TEST_F(ChooserRun, OneInOneOutInTheSameRescanShowsNothing)
{
    present = {3};
    run.FirstScan();
    present = {4};
    // When one port is added and one removed in the same rescan, the new port is listed but not
    // shown, unlike a lone addition.
    EXPECT_EQ(run.Rescan(), (PortScanChange{{4}, {3}}));
    EXPECT_EQ(run.Entries(), (std::vector<int>{4}));
    EXPECT_EQ(run.PortText(), "");
}

TEST_F(ChooserRun, NoPortFoundLeavesTheListEmpty)
{
    run.FirstScan();
    EXPECT_TRUE(run.Entries().empty());
    // With no entries there is no selection, and Pick(0) changes nothing, so O.K. returns the
    // passed port.
    EXPECT_EQ(run.Selected(), std::nullopt);
    EXPECT_EQ(run.PortText(), "");
    run.Pick(0);
    EXPECT_EQ(run.PortOnOk(3), 3);
    // The last port unplugged empties the list again.
    present = {5};
    run.Rescan();
    present.clear();
    run.Rescan();
    EXPECT_TRUE(run.Entries().empty());
    EXPECT_EQ(run.Selected(), std::nullopt);
    EXPECT_EQ(run.PortOnOk(3), 3);
}
