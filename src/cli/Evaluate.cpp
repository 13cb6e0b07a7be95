// kalmio-cli evaluate: a .mes file opened as File -> Open opens it, or an instrument printout
// taken as a received transfer, evaluated and printed. The workspace is the one owner of the
// set; the command has no serial link, chart or online state to hold.
#include <optional>
#include <string>

#include "cli/Accept.h"
#include "cli/CliHost.h"
#include "cli/Commands.h"
#include "core/ProgramFolder.h"
#include "core/base/WaitClock.h"
#include "core/data/ChartFeed.h"
#include "core/base/Encoding.h"
#include "core/data/Workspace.h"
#include "core/files/FileWriter.h"

namespace kalmio::cli {

const CommandInfo kEvaluateCommand{
    "evaluate",
    "evaluate [--printout] [--mm] [--low X] [--high Y] [--save OUT.mes] [--accept RULE] FILE",
    "evaluate a .mes file or an instrument printout and print the evaluation text",
    "Evaluates FILE and prints the evaluation text (header, statistics, readings) as the\n"
    "program places it on the clipboard: UTF-8, LF line ends. Messages go to stderr.\n"
    "Without --printout FILE is a .mes measurement file; with it, FILE (or - for the\n"
    "standard input) holds the text of an instrument printout. Files above 64 MB are refused.",
    EvaluationOptions({
        {"--save", "OUT.mes", "a file name",
         "save the set as a .mes file (not when the data is faulty:\nan existing file is never "
         "replaced by a set without readings)"},
        kAcceptOption,
    }),
    "Exit status: 0 evaluated, 3 \"The read-in data is faulty !\" (fewer than two readings;\n"
    "nothing is saved), 1 a file could not be read or written (or is too large), 2 usage error\n"
    "(or a RULE that does not fit the readings), 7 the acceptance verdict is FAIL.",
};

// The four evaluation options come first in the help text, followed by the command's own options.
std::vector<OptionInfo> EvaluationOptions(std::vector<OptionInfo> more)
{
    std::vector<OptionInfo> options = {
        {"--printout", "", "", "FILE holds a received instrument printout"},
        {"--mm", "", "", "keep readings in mm in millimetres (as the KORA-4 QX II transfer)"},
        {"--low", "X", "a value", "the lower tolerance, set before the evaluation"},
        {"--high", "Y", "a value", "the upper tolerance, set before the evaluation"},
    };
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

int EvaluateFile(Workspace& ws, const ParsedArguments& args, const std::string& file)
{
    // The tolerances are read once and applied by the lambda at the point in each path where the
    // evaluation needs them.
    const std::optional<std::string> low = args.Value("--low"), high = args.Value("--high");
    const auto setTolerances = [&] {
        // --low goes to header field 6 and --high to field 7, converted to Windows-1252 like the
        // workspace's other texts.
        if (low) ws.SetHeaderField(6, Utf8ToCp1252(*low));
        if (high) ws.SetHeaderField(7, Utf8ToCp1252(*high));
    };

    if (args.Has("--printout")) {
        std::string bytes;
        // The read is capped at kMaxReadFileBytes, and a larger input fails with an error instead
        // of being read.
        const FileResult read = ReadFileLimited(file, bytes, kMaxReadFileBytes, true);
        if (!read.ok) {
            Complain(Cp1252ToUtf8(read.error));
            return 1;
        }
        // The order matters: mode, reset and tolerances must be in place before Auswerten
        // evaluates the text. The set is then marked modified, as a received transfer is.
        ws.SetMillimetreMode(args.Has("--mm"));
        ws.Reset_Statistic();
        setTolerances();
        ws.SetTransferText(std::move(bytes));
        ws.Auswerten();
        ws.ClearUnit();
        ws.SetModified(true);
    } else {
        // The lambda is handed to OpenFromFile rather than called here, so the workspace chooses
        // when the tolerances are applied during the open.
        const FileResult r = ws.OpenFromFile(file, setTolerances);
        if (!r.ok) {
            Complain(Cp1252ToUtf8(r.error));
            return 1;
        }
    }
    return 0;
}

int RunEvaluate(int argc, char** argv)
{
    std::string problem;
    const std::optional<ParsedArguments> args = ParseArguments(kEvaluateCommand, argc, argv, problem);
    if (!args) return UsageError(kEvaluateCommand, problem);
    // Help goes to stdout, and the status is 1 only when that write fails.
    if (args->Help) return WriteStandardOutput(HelpText(kEvaluateCommand)) ? 0 : 1;
    if (args->Positional.empty()) return UsageError(kEvaluateCommand, "evaluate needs a FILE");
    if (args->Positional.size() > 1) return UsageError(kEvaluateCommand, "only one FILE can be evaluated");
    std::optional<AcceptanceRule> accept;
    // On failure, status holds the exit code. A bad rule is rejected before any workspace is
    // built.
    if (int status = 0; !ReadAcceptOption(kEvaluateCommand, *args, accept, status)) return status;

    CliHost host;
    SystemWaitClock clock;
    NullChartFeed charts;
    Workspace ws(host, clock, charts, ProgramFolder());
    // A file that could not be read ends the command before anything is printed or saved.
    if (const int status = EvaluateFile(ws, *args, args->Positional.front())) return status;
    const int status = FinishEvaluation(ws, host, args->Value("--save"));
    // The acceptance check receives the evaluation's status and can replace it, for example with 7
    // on FAIL.
    return accept ? FinishAcceptance(ws, host, *accept, status) : status;
}

}  // namespace kalmio::cli
