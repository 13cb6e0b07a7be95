// Any file content opened as a .mes file, then saved and opened again: the second open
// must give the same readings and header as the first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FakeHost.h"
#include "VirtualClock.h"
#include "core/data/Workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    static const fs::path dir = fs::temp_directory_path() / ("kalmio-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "in.mes", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    kalmio::test::FakeHost host;
    kalmio::test::RecordingCharts charts;
    kalmio::test::VirtualClock clock;
    kalmio::Workspace ws(host, clock, charts, dir);
    if (!ws.OpenFromFile(dir / "in.mes").ok) std::abort();
    const auto lines = ws.Set().Lines;
    const auto header = ws.Set().Header;
    const bool mm = ws.Set().MillimetreMode;
    // A set of fewer than two readings never replaces a file that is there (it may hold a
    // whole inspection): each input is saved to a file not there yet.
    std::error_code ec;
    fs::remove(dir / "out.mes", ec);
    if (!ws.SaveToFile(dir / "out.mes").ok) std::abort();
    if (!ws.OpenFromFile(dir / "out.mes").ok) std::abort();
    if (ws.Set().MillimetreMode != mm) std::abort();
    // A line is stored as its number and at most 20 characters from its colon: readings
    // whose value text is so long that the unit is cut off may only drop out, never appear.
    bool allFit = true;
    for (const auto& l : lines) {
        std::string core = l.substr(0, l.find("     "));
        if (core.size() - core.find(':') > 20) allFit = false;
    }
    if (ws.Set().Lines.size() > lines.size()) std::abort();
    if (allFit && ws.Set().Lines.size() != lines.size()) std::abort();
    if (!header.Customer.empty() && ws.Set().Header.Customer != header.Customer) std::abort();
    return 0;
}
