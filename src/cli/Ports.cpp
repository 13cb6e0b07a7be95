// kalmio-cli ports: the COM ports that can be opened now, as the port chooser finds them,
// and --set N to store the port as the chooser's O.K. does. It opens the ports the way the
// serial link does (QtSerialPort), so it is built in where the link is (the Qt build).
#include "cli/Commands.h"

#ifdef KALMIO_CLI_SERIAL

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>

#include "cli/CliHost.h"
#include "cli/SerialCommand.h"
#include "core/ProgramFolder.h"
#include "core/serial/ComPorts.h"
#include "core/serial/PortFile.h"
#include "core/serial/PortScan.h"
#include "platform/ComPortProbe.h"

namespace kalmio::cli {

const CommandInfo kPortsCommand{
    "ports",
    "ports [--set N]",
    "list the COM ports that can be opened now, or store the port to work with",
    "Lists each COM port of 1..16 that can be opened now, in increasing order, one line each:\n"
    "\"COM n\", a tab, the device path, a tab, the description the system reports for a USB\n"
    "adapter (empty when none). A port in use by another program is not listed.\n"
    "The device path is the one COM n is opened by, as configured; a link is not followed,\n"
    "so the column can be handed on as it is (the port chooser adds where a link leads).\n"
    "COM 1-4 are /dev/ttyS0-3, COM 5-12 /dev/ttyUSB0-7, COM 13-16 /dev/ttyACM0-3;\n"
    "$KALMIO_COM<n>=PATH points COM n at any device path.",
    {
        {"--set", "N", "a number", "store COM port N (1..16) in Port.txt of the program folder,\n"
                                   "as \"Select interface\" does on O.K.; nothing is listed"},
    },
    "Exit status: 0 listed (also when no port is found) or stored; 1 Port.txt could not be\n"
    "written; 2 usage error (N outside 1..16).",
};

int RunPorts(int argc, char** argv)
{
    const CommandInfo& command = kPortsCommand;
    std::string problem;
    const std::optional<ParsedArguments> args = ParseArguments(command, argc, argv, problem);
    if (!args) return UsageError(command, problem);
    if (args->Help) return WriteStandardOutput(HelpText(command)) ? 0 : 1;
    if (!args->Positional.empty()) return UsageError(command, "ports takes no arguments");

    if (const auto v = args->Value("--set")) {
        char* end = nullptr;
        const long n = std::strtol(v->c_str(), &end, 10);
        if (v->empty() || *end != '\0' || n < kFirstComPort || n > kLastComPort)
            return UsageError(command, "--set needs a number from 1 to 16");
        const std::filesystem::path folder = ProgramFolder();
        // A first use before the program has ever run: the folder is made (a failure shows
        // as the write's own message).
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        CliHost host;
        if (!Speichere_ComPort(host, folder, static_cast<int>(n))) return 1;
        return WriteStandardOutput(PortEntryText(static_cast<int>(n)) + " stored in " + GetPortFile(folder).string() + "\n")
                   ? 0
                   : 1;
    }

    CliCoreApplication app;
    std::string text;
    for (const ComPortDetails& d : DescribeComPorts(OpenableComPorts()))
        text += "COM " + std::to_string(d.Port) + "\t" + d.DevicePath + "\t" + d.Description + "\n";
    return WriteStandardOutput(text) ? 0 : 1;
}

}  // namespace kalmio::cli

#endif
