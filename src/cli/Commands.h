// The subcommands of kalmio-cli. Each reads its own arguments (argv[0] is the subcommand's
// name) and returns the exit status.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "core/acceptance/Acceptance.h"
#include "core/data/MeasurementSet.h"

class QGuiApplication;

namespace kalmio {
class Workspace;
}

namespace kalmio::cli {

// The options of the evaluation (--printout, --mm, --low, --high), then `more`.
std::vector<OptionInfo> EvaluationOptions(std::vector<OptionInfo> more);
// The evaluation `evaluate` and `export` share: FILE opened as a .mes file, or with
// --printout taken as a received printout, evaluated in `ws` with the tolerances given.
// 0, or 1 when FILE could not be read (said on stderr).
int EvaluateFile(Workspace& ws, const ParsedArguments& args, const std::string& file);

extern const CommandInfo kEvaluateCommand;
int RunEvaluate(int argc, char** argv);

extern const CommandInfo kExportCommand;
int RunExport(int argc, char** argv);
// What `export` writes for an evaluated set: the readings as CSV (`separator` ',' or ';'),
// the PDF report and/or the workbook naming `source` (UTF-8), with the verdict when one is
// given. 0, or 1 when a file could not be written (said on stderr).
int WriteSetExports(const MeasurementSet& set, const std::string& source, const std::optional<std::string>& pdf,
                    const std::optional<std::string>& csv, const std::optional<std::string>& xlsx, char separator,
                    const std::optional<AcceptanceResult>& verdict);
#ifdef KALMIO_CLI_PDF
// The QGuiApplication the PDF report is drawn with (offscreen, Qt's notes silenced); nothing
// when a Qt application exists already.
std::unique_ptr<QGuiApplication> MakeOffscreenGuiApplication();
#endif

#ifdef KALMIO_CLI_ARCHIVE
extern const CommandInfo kArchiveCommand;
int RunArchive(int argc, char** argv);
#endif

// The commands on a serial port are built in where the serial link is (the Qt build).
#ifdef KALMIO_CLI_SERIAL
extern const CommandInfo kTransferCommand;
int RunTransfer(int argc, char** argv);
extern const CommandInfo kCalibrationCommand;
int RunCalibration(int argc, char** argv);
extern const CommandInfo kPortsCommand;
int RunPorts(int argc, char** argv);
extern const CommandInfo kOnlineCommand;
int RunOnline(int argc, char** argv);
#endif

}  // namespace kalmio::cli
