// kalmio-cli export: FILE evaluated as `evaluate` evaluates it, then its readings written
// as a CSV file and/or its report as a PDF file. The PDF is drawn with QtGui on the
// offscreen platform, so the command needs no display; a build without Qt writes CSV only.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "cli/Accept.h"
#include "cli/CliHost.h"
#include "cli/Commands.h"
#include "core/ProgramFolder.h"
#include "core/base/WaitClock.h"
#include "core/data/ChartFeed.h"
#include "core/base/Encoding.h"
#include "core/data/Workspace.h"
#include "core/files/FileIdentity.h"
#include "core/report/Csv.h"
#include "core/report/ReportModel.h"

#ifdef KALMIO_CLI_PDF
#include <QGuiApplication>

#include "gui/report/ReportPdf.h"
#endif

namespace kalmio::cli {

const CommandInfo kExportCommand{
    "export",
    "export [--printout] [--mm] [--low X] [--high Y] [--pdf OUT.pdf] [--csv OUT.csv] [--csv-separator ';'] [--accept RULE] FILE",
    "evaluate a .mes file or an instrument printout and write a PDF report and/or a CSV file",
    "Evaluates FILE as `evaluate` does (messages on stderr), then writes what is asked:\n"
    "--pdf the report (A4: header, statistics, line and bar chart, every reading, page\n"
    "numbers), --csv the readings (header row, then number, value, unit, substrate,\n"
    "tolerance mark per reading; UTF-8 with byte-order mark, CR LF). With --accept the\n"
    "report has the acceptance verdict and its reasons after the statistics. Nothing is\n"
    "printed on stdout.",
    EvaluationOptions({
        {"--pdf", "OUT.pdf", "a file name", "write the PDF report"},
        {"--csv", "OUT.csv", "a file name", "write the readings as CSV"},
        {"--csv-separator", "SEP", "',' or ';'",
         "the CSV field separator: ',' (default) or ';' (for spreadsheets\nwith a decimal comma)"},
        kAcceptOption,
    }),
    "Exit status: 0 evaluated and written, 3 \"The read-in data is faulty !\" (fewer than two\n"
    "readings; nothing is written, existing files stay), 1 a file could not be read or\n"
    "written, 2 usage error (or a RULE that does not fit the readings), 7 the files are\n"
    "written and the acceptance verdict is FAIL.",
};

namespace {

#ifdef KALMIO_CLI_PDF
FileResult WritePdf(const ReportModel& model, const std::string& path)
{
    // No window is shown: the offscreen platform gives fonts and painting without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (a missing runtime folder, font substitutions) are no concern of the
    // export: stderr keeps the tool's messages only.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "kalmio-cli";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    return report::WriteReportPdf(model, std::filesystem::path(path));
}
#endif

}  // namespace

int RunExport(int argc, char** argv)
{
    std::string problem;
    const std::optional<ParsedArguments> args = ParseArguments(kExportCommand, argc, argv, problem);
    if (!args) return UsageError(kExportCommand, problem);
    if (args->Help) return WriteStandardOutput(HelpText(kExportCommand)) ? 0 : 1;
    if (args->Positional.empty()) return UsageError(kExportCommand, "export needs a FILE");
    if (args->Positional.size() > 1) return UsageError(kExportCommand, "only one FILE can be exported");
    const std::optional<std::string> pdf = args->Value("--pdf"), csv = args->Value("--csv");
    if (!pdf && !csv) return UsageError(kExportCommand, "export needs --pdf OUT.pdf or --csv OUT.csv");
    char separator = kCsvComma;
    if (const auto sep = args->Value("--csv-separator")) {
        if (*sep == ";") separator = kCsvSemicolon;
        else if (*sep != ",") return UsageError(kExportCommand, "--csv-separator takes ',' or ';', not '" + *sep + "'");
    }
    for (const auto& out : {pdf, csv})
        if (out && out->empty()) return UsageError(kExportCommand, "an output file name is empty");
    // No output may replace the file it is made from, nor the other output: compared as
    // files (links, "./"), not as names.
    const std::string& file = args->Positional.front();
    for (const auto& [option, out] : {std::pair{"--pdf", pdf}, std::pair{"--csv", csv}})
        if (out && file != "-" && SameFile(*out, file))
            return UsageError(kExportCommand, std::string(option) + " " + *out +
                                                  " is the file being exported; choose another name for the output");
    if (pdf && csv && SameFile(*pdf, *csv))
        return UsageError(kExportCommand, "--pdf " + *pdf + " and --csv " + *csv + " are the same file; choose two names");
    std::optional<AcceptanceRule> accept;
    if (int status = 0; !ReadAcceptOption(kExportCommand, *args, accept, status)) return status;
#ifndef KALMIO_CLI_PDF
    if (pdf) {
        Complain("kalmio-cli: --pdf is not available: this build has no PDF report (it is built with Qt).");
        return 1;
    }
#endif

    CliHost host;
    SystemWaitClock clock;
    NullChartFeed charts;
    Workspace ws(host, clock, charts, ProgramFolder());
    if (const int status = EvaluateFile(ws, *args, file)) return status;
    // A set the evaluation refused holds no usable readings: nothing is written.
    if (!host.FormsShown() || ws.Set().ReadingCount == 0) {
        Complain("kalmio-cli: nothing was exported: the set holds no evaluable readings.");
        return 3;
    }

    int status = 0;
    std::optional<AcceptanceResult> verdict;
    if (accept) verdict = Judge(*accept, AcceptanceInputOf(ws.Set()));
    if (csv) {
        // The rows are made for the CSV only; the report takes its rows apart page by page.
        const FileResult r = WriteCsvFile(*csv, ReadingRows(ws.Set()), separator);
        if (!r.ok) {
            Complain(Cp1252ToUtf8(r.error));
            status = 1;
        }
    }
#ifdef KALMIO_CLI_PDF
    if (pdf) {
        const std::string source = file == "-" ? "standard input" : std::filesystem::path(file).filename().string();
        ReportModel model = BuildReport(ws.Set(), Utf8ToCp1252(source), ReportTimestamp());
        if (verdict) model.Acceptance = AcceptanceVerdictLines(*verdict);
        const FileResult r = WritePdf(model, *pdf);
        if (!r.ok) {
            Complain(Cp1252ToUtf8(r.error));
            status = 1;
        }
    }
#endif
    if (status != 0 || !verdict) return status;
    if (!verdict->Problem.empty()) {
        Complain("kalmio-cli: --accept: " + Cp1252ToUtf8(verdict->Problem) + ".");
        return 2;
    }
    return verdict->Verdict == AcceptanceVerdict::Fail ? 7 : 0;
}

}  // namespace kalmio::cli
