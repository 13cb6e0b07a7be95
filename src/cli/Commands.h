// The subcommands of kalmio-cli. Each reads its own arguments (argv[0] is the subcommand's
// name) and returns the exit status.
#pragma once

#include "cli/Options.h"

namespace kalmio::cli {

extern const CommandInfo kEvaluateCommand;
int RunEvaluate(int argc, char** argv);

// The transfer is built in where the serial link is (the Qt build).
#ifdef KALMIO_CLI_SERIAL
extern const CommandInfo kTransferCommand;
int RunTransfer(int argc, char** argv);
extern const CommandInfo kCalibrationCommand;
int RunCalibration(int argc, char** argv);
extern const CommandInfo kOnlineCommand;
int RunOnline(int argc, char** argv);
#endif

}  // namespace kalmio::cli
