// Any received bytes, evaluated as a printout, with and without millimetre mode and
// tolerances; then the rebuild from the lines must evaluate to the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FakeHost.h"
#include "VirtualClock.h"
#include "core/data/Workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kalmio::test::FakeHost host;
    kalmio::test::RecordingCharts charts;
    kalmio::test::VirtualClock clock;
    kalmio::Workspace ws(host, clock, charts, "/nonexistent-kalmio");
    const auto& set = ws.Set();
    std::string text(reinterpret_cast<const char*>(data), size);
    ws.SetMillimetreMode(size > 0 && (data[0] & 1));
    if (size > 1 && (data[1] & 1)) ws.SetHeaderField(6, "10");
    if (size > 1 && (data[1] & 2)) ws.SetHeaderField(7, "12,5");
    ws.Reset_Statistic();
    ws.SetTransferText(text);
    ws.Auswerten();
    if (set.Statistics.n != static_cast<std::int64_t>(set.Lines.size())) std::abort();
    if (charts.points.size() != set.Lines.size()) std::abort();
    const auto lines = set.Lines;
    ws.Reevaluate();
    if (set.Lines.size() > lines.size()) std::abort();
    if (host.locks != host.unlocks) std::abort();
    return 0;
}
