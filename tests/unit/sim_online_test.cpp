// The simulator's online streams, taken by the online runs in-process on virtual time.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "VirtualClock.h"
#include "core/app/Session.h"
#include "core/online/OnlineMeasurement.h"
#include "core/serial/InstrumentFamily.h"
#include "sim/InstrumentModel.h"
#include "sim/Printout.h"
#include "sim/SimulatedLink.h"

namespace kalmio {
namespace {

namespace fs = std::filesystem;

struct QuietView final : OnlineView {
    void ShowOnline() override {}
    void HideOnline() override {}
    void SetValueText(const std::string&) override {}
    void SetUnitText(const std::string&) override {}
};

// Runs the online entry `entry` against the family's online stream of `values` until the
// virtual clock reaches `endMs`; returns the data window's rows.
std::vector<std::string> RunAgainst(const char* family, std::string_view entry,
                                    const std::vector<std::string>& values, const std::string& unit,
                                    sim::OnlineStreamOptions stream = {}, sim::ModelOptions options = {},
                                    std::int64_t endMs = 6000, OnlineOutcome* outcome = nullptr)
{
    const fs::path folder = fs::temp_directory_path() / ("kalmio-simonline-" + std::string(family));
    fs::create_directories(folder);
    const InstrumentFamily& f = *FindInstrumentFamily(family);
    options.startDelayMs = 1100;
    sim::InstrumentModel model(f, "", options);
    model.SetOnlineStream(sim::OnlineStream(f, values, unit, stream));
    test::VirtualClock clock;
    test::FakeHost host;
    host.answers = {MsgAnswer::No};  // the probe question: µm
    clock.stopTest = [&] { return clock.now >= endMs; };
    Session session(host, clock, std::make_unique<sim::SimulatedLink>(model, clock), folder);
    QuietView view;
    OnlineMeasurement online(session, view);
    online.Run(*FindOnlineEntry(entry));
    if (outcome) *outcome = online.Outcome();
    std::vector<std::string> rows = session.Work().Set().Lines;
    fs::remove_all(folder);
    return rows;
}

const std::string um = " \xB5m";

TEST(SimOnline, TextFamiliesAsTheyAreTaken)
{
    // KORA-1: two carriage returns after every line, one row each.
    EXPECT_EQ(RunAgainst("kora1", "mnuOnlineKora1", {"12.3", "150.5"}, "ym"),
              (std::vector<std::string>{"1: 12.3" + um + "  FE", "2: 150.5" + um + "  FE"}));
    // A deletion after every second reading.
    sim::OnlineStreamOptions deletions;
    deletions.deleteEvery = 2;
    EXPECT_EQ(RunAgainst("kora3-cable", "mnuOnlineKora3FN", {"10", "11", "12"}, "ym", deletions),
              (std::vector<std::string>{"1: 10.0" + um + "  FE", "2: 12.0" + um + "  FE"}));
    // FLUXIO-3's small values fall below the threshold.
    sim::OnlineStreamOptions small;
    small.smallEvery = 1;
    EXPECT_EQ(RunAgainst("fluxio3", "mnuOnlineFluxio3", {"1.5", "150"}, "mT", small),
              (std::vector<std::string>{"1: 1.50 mT", "2: 150.0 mT"}));
}

TEST(SimOnline, DisplayFramesAndTheStall)
{
    EXPECT_EQ(RunAgainst("kora2-qx", "mnuDisplay", {"56.7", "123.4"}, "um"),
              (std::vector<std::string>{"1: 56.7" + um, "2: 123" + um}));
    sim::OnlineStreamOptions stall;
    stall.stallAfter = 10;
    OnlineOutcome outcome{};
    EXPECT_EQ(RunAgainst("kora2-qx", "mnuDisplay", {"56.7", "123.4"}, "um", stall, {}, 60000, &outcome),
              (std::vector<std::string>{"1: 56.7" + um}));
    EXPECT_EQ(outcome, OnlineOutcome::FrameStalled);
}

}  // namespace
}  // namespace kalmio
