// Whole batch transfers in process against the instrument models of kalmio-sim, on
// virtual time: the exchange, the pace of the line and the evaluation together.
#include <gtest/gtest.h>

#include <memory>

#include "VirtualClock.h"
#include "core/serial/BatchTransfer.h"
#include "serial_fakes.h"
#include "sim/InstrumentModel.h"
#include "sim/Printout.h"
#include "sim/SimulatedLink.h"

namespace kalmio::serialtest {
namespace {

// A session whose link is an instrument model; Escape comes after ten virtual minutes at
// the latest, so a transfer that went wrong still ends.
struct SimRig {
    test::VirtualClock clock;
    sim::InstrumentModel model;
    FakeHost host;
    FakeWindow window;
    CountingCharts charts;
    Session session;
    BatchTransfer transfer;

    SimRig(const InstrumentFamily& family, std::string printout, sim::ModelOptions options = {})
        : model(family, std::move(printout), options),
          session(host, clock, std::make_unique<sim::SimulatedLink>(model, clock), "/nonexistent-kalmio"),
          transfer(session, window)
    {
        session.ChartFeedOfWindows().SetTarget(&charts);
        clock.stopTest = [this] { return clock.now > 10 * 60 * 1000; };
    }
    sim::SimulatedLink& link() { return static_cast<sim::SimulatedLink&>(session.Link()); }
    const MeasurementSet& set() { return session.Work().Set(); }
};

std::string Printout(const InstrumentFamily& family, long count)
{
    sim::PrintoutOptions options;
    return sim::FormatPrintout(family, sim::GeneratedValues(count, sim::DefaultUnit(family)), options);
}

TEST(SimulatedTransfer, Kora2VantageWithStartHandshakeAtTheLinesPace)
{
    const InstrumentFamily& f = *FindInstrumentFamily("kora2-vantage");
    const std::string printout = Printout(f, 25);
    SimRig rig(f, printout);
    ASSERT_TRUE(rig.transfer.Run(f));
    EXPECT_EQ(rig.set().Lines.size(), 25u);
    EXPECT_EQ(rig.session.Online.Kora1Flag, 0);
    EXPECT_EQ(rig.host.evaluations, 1);
    EXPECT_TRUE(rig.host.messages.empty());
    EXPECT_FALSE(rig.link().IsOpen());
    EXPECT_FALSE(rig.link().Rts());
    // "$s$" after 300 ms, then the printout at 38400 baud: well under ten minutes.
    const std::int64_t lineMs = static_cast<std::int64_t>(printout.size()) * 10 * 1000 / 38400;
    EXPECT_GE(rig.clock.now, 300 + lineMs);
    EXPECT_LT(rig.clock.now, 300 + lineMs + 2000);
}

TEST(SimulatedTransfer, Kora3CableAnswersTheThirdPoll)
{
    const InstrumentFamily& f = *FindInstrumentFamily("kora3-cable");
    SimRig rig(f, Printout(f, 12), sim::ModelOptions{.polls = 3});
    ASSERT_TRUE(rig.transfer.Run(f));
    EXPECT_EQ(rig.set().Lines.size(), 12u);
    EXPECT_GE(rig.clock.slept, 3 * 500);
    EXPECT_FALSE(rig.link().IsOpen());
}

// An instrument that never stops sending: the printout bound ends the reception and
// what arrived up to it is evaluated.
TEST(SimulatedTransfer, BabblingInstrumentEndsAtThePrintoutBound)
{
    const InstrumentFamily& f = *FindInstrumentFamily("kora2-fn");
    sim::PrintoutOptions options;
    options.noEnd = true;
    const std::string printout = sim::FormatPrintout(f, sim::GeneratedValues(2000, "ym"), options);
    SimRig rig(f, printout, sim::ModelOptions{.paced = false});
    const std::size_t header = printout.find("   1:");
    const std::size_t tenLines = printout.find("  11:");
    ASSERT_NE(header, std::string::npos);
    ASSERT_NE(tenLines, std::string::npos);
    rig.transfer.MaxPrintoutBytes = tenLines;
    ASSERT_TRUE(rig.transfer.Run(f));
    EXPECT_EQ(rig.set().Lines.size(), 10u);
    ASSERT_EQ(rig.host.messages.size(), 2u);
    EXPECT_NE(rig.host.messages[0].find("without the closing \"End\""), std::string::npos);
    EXPECT_EQ(rig.host.messages[1], TransferCancelledText(10));
    EXPECT_FALSE(rig.link().IsOpen());
}

}  // namespace
}  // namespace kalmio::serialtest
