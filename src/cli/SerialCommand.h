// What the commands on a serial port (transfer, online, calibration, ports) share: the
// COM port to work with and the Qt core application the serial link runs in.
#pragma once

#include <QCoreApplication>
#include <filesystem>
#include <optional>

#include "cli/Options.h"

namespace kalmio::cli {

// The COM port a command works with: --port N (1..16) when given, else the port of Port.txt
// in `folder`. On a problem it says so on stderr and sets `status` (2) and returns nothing.
std::optional<int> ChooseComPort(const CommandInfo& command, const ParsedArguments& args,
                                 const std::filesystem::path& folder, int& status);

// The Qt core application of a command, named after the program.
class CliCoreApplication {
public:
    CliCoreApplication() : app_(argc_, argv_) {}

private:
    int argc_ = 1;
    char name_[11] = "kalmio-cli";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_;
};

}  // namespace kalmio::cli
