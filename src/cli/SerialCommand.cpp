/*
 * Picks the COM port for the serial commands. An explicit --port wins; otherwise the port stored
 * in the port file of the program folder is used. Either way the number must lie within
 * kFirstComPort..kLastComPort. On failure it reports the problem and sets status for the caller to
 * return.
 */
#include "cli/Commands.h"

#ifdef KALMIO_CLI_SERIAL

#include "cli/SerialCommand.h"

#include <cstdlib>
#include <string>

#include "cli/CliHost.h"
#include "core/serial/ComPorts.h"
#include "core/serial/PortFile.h"

namespace kalmio::cli {

std::optional<int> ChooseComPort(const CommandInfo& command, const ParsedArguments& args,
                                 const std::filesystem::path& folder, int& status)
{
    if (const auto v = args.Value("--port")) {
        char* end = nullptr;
        const long n = std::strtol(v->c_str(), &end, 10);
        // The end check rejects "3x" and an empty value; "03" is accepted as 3.
        if (v->empty() || *end != '\0' || n < kFirstComPort || n > kLastComPort) {
            status = UsageError(command, "--port needs a number from 1 to 16");
            return std::nullopt;
        }
        return static_cast<int>(n);
    }
    const std::optional<int> port = ReadPortFile(folder);
    // A stored number out of range is treated like a missing or unreadable file.
    if (!port || *port < kFirstComPort || *port > kLastComPort) {
        Complain("kalmio-cli: no usable COM port in " + (folder / kPortFileName).string() +
                 "; choose one with --port N (1 to 16).");
        status = 2;
        return std::nullopt;
    }
    return port;
}

}  // namespace kalmio::cli

#endif  // KALMIO_CLI_SERIAL
