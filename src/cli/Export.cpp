// kalmio-cli export: FILE evaluated as `evaluate` evaluates it, then its readings written
// as a CSV file, its report as a PDF file and/or both as an Excel workbook. The PDF is drawn
// with QtGui on the offscreen platform, so the command needs no display; a build without Qt
// writes no PDF, one without libxlsxwriter no workbook.
#include <filesystem>
#include <iterator>
#include <memory>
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

#ifdef KALMIO_HAVE_XLSX
#include "workbook/ReportWorkbook.h"
#endif

#ifdef KALMIO_CLI_PDF
#include <QGuiApplication>

#include "gui/report/ReportPdf.h"
#endif

namespace kalmio::cli {

const CommandInfo kExportCommand{
    "export",
    "export [--printout] [--mm] [--low X] [--high Y] [--pdf OUT.pdf] [--csv OUT.csv] [--csv-separator ';'] [--xlsx OUT.xlsx] [--accept RULE] FILE",
    "evaluate a .mes file or an instrument printout and write a PDF report, a CSV file and/or an Excel workbook",
    "Evaluates FILE as `evaluate` does (messages on stderr), then writes what is asked:\n"
    "--pdf the report (A4: header, statistics, line and bar chart, every reading, page\n"
    "numbers), --csv the readings (header row, then number, value, unit, substrate,\n"
    "tolerance mark per reading; UTF-8 with byte-order mark, CR LF), --xlsx an Excel\n"
    "workbook (sheet \"Readings\": the readings as number cells with their unit, substrate\n"
    "and mark; sheet \"Statistics\": the report header and the statistics; a line chart\n"
    "of the readings on a sheet of its own). With --accept the report and the workbook\n"
    "have the acceptance verdict and its reasons after the statistics. Nothing is printed\n"
    "on stdout.",
    EvaluationOptions({
        {"--pdf", "OUT.pdf", "a file name", "write the PDF report"},
        {"--csv", "OUT.csv", "a file name", "write the readings as CSV"},
        {"--csv-separator", "SEP", "',' or ';'",
         "the CSV field separator: ',' (default, values with the decimal\npoint) or ';' (values with the decimal comma, for spreadsheets\nset to a language with the decimal comma)"},
        {"--xlsx", "OUT.xlsx", "a file name", "write the readings and statistics as an Excel workbook"},
        kAcceptOption,
    }),
    "Exit status: 0 evaluated and written, 3 \"The read-in data is faulty !\" (fewer than two\n"
    "readings; nothing is written, existing files stay), 1 a file could not be read or\n"
    "written, 2 usage error (or a RULE that does not fit the readings), 7 the files are\n"
    "written and the acceptance verdict is FAIL.",
};

#ifdef KALMIO_CLI_PDF
std::unique_ptr<QGuiApplication> MakeOffscreenGuiApplication()
{
    if (QCoreApplication::instance()) return nullptr;
    // No window is shown: the offscreen platform gives fonts and painting without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (a missing runtime folder, font substitutions) are no concern of the
    // export: stderr keeps the tool's messages only.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "kalmio-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}
#endif

namespace {

#ifdef KALMIO_CLI_PDF
FileResult WritePdf(const ReportModel& model, const std::string& path)
{
    const std::unique_ptr<QGuiApplication> app = MakeOffscreenGuiApplication();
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
    const std::optional<std::string> pdf = args->Value("--pdf"), csv = args->Value("--csv"),
                                     xlsx = args->Value("--xlsx");
    if (!pdf && !csv && !xlsx)
        return UsageError(kExportCommand, "export needs --pdf OUT.pdf or --csv OUT.csv or --xlsx OUT.xlsx");
    char separator = kCsvComma;
    if (const auto sep = args->Value("--csv-separator")) {
        if (*sep == ";") separator = kCsvSemicolon;
        else if (*sep != ",") return UsageError(kExportCommand, "--csv-separator takes ',' or ';', not '" + *sep + "'");
    }
    for (const auto& out : {pdf, csv, xlsx})
        if (out && out->empty()) return UsageError(kExportCommand, "an output file name is empty");
    // No output may replace the file it is made from, nor the other output: compared as
    // files (links, "./"), not as names.
    const std::string& file = args->Positional.front();
    const std::pair<const char*, const std::optional<std::string>&> outputs[] = {{"--pdf", pdf}, {"--csv", csv}, {"--xlsx", xlsx}};
    for (const auto& [option, out] : outputs)
        if (out && file != "-" && SameFile(*out, file))
            return UsageError(kExportCommand, std::string(option) + " " + *out +
                                                  " is the file being exported; choose another name for the output");
    for (std::size_t i = 0; i < std::size(outputs); ++i)
        for (std::size_t k = i + 1; k < std::size(outputs); ++k)
            if (outputs[i].second && outputs[k].second && SameFile(*outputs[i].second, *outputs[k].second))
                return UsageError(kExportCommand, std::string(outputs[i].first) + " " + *outputs[i].second + " and " +
                                                      outputs[k].first + " " + *outputs[k].second +
                                                      " are the same file; choose two names");
    std::optional<AcceptanceRule> accept;
    if (int status = 0; !ReadAcceptOption(kExportCommand, *args, accept, status)) return status;
#ifndef KALMIO_CLI_PDF
    if (pdf) {
        Complain("kalmio-cli: --pdf is not available: this build has no PDF report (it is built with Qt).");
        return 1;
    }
#endif
#ifndef KALMIO_HAVE_XLSX
    if (xlsx) {
        Complain("kalmio-cli: --xlsx is not available: this build has no Excel export (it is built with libxlsxwriter).");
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

    std::optional<AcceptanceResult> verdict;
    if (accept) verdict = Judge(*accept, AcceptanceInputOf(ws.Set()));
    const std::string source = file == "-" ? "standard input" : std::filesystem::path(file).filename().string();
    const int status = WriteSetExports(ws.Set(), source, pdf, csv, xlsx, separator, verdict);
    if (status != 0 || !verdict) return status;
    if (!verdict->Problem.empty()) {
        Complain("kalmio-cli: --accept: " + Cp1252ToUtf8(verdict->Problem) + ".");
        return 2;
    }
    return verdict->Verdict == AcceptanceVerdict::Fail ? 7 : 0;
}

int WriteSetExports(const MeasurementSet& set, const std::string& source, const std::optional<std::string>& pdf,
                    const std::optional<std::string>& csv, const std::optional<std::string>& xlsx, char separator,
                    const std::optional<AcceptanceResult>& verdict)
{
    int status = 0;
    if (csv) {
        const FileResult r = WriteCsvFile(*csv, ReadingRows(set), separator);
        if (!r.ok) {
            Complain(Cp1252ToUtf8(r.error));
            status = 1;
        }
    }
    if (pdf || xlsx) {
        ReportModel model = BuildReport(set, Utf8ToCp1252(source), ReportTimestamp());
        if (verdict) model.Acceptance = AcceptanceVerdictLines(*verdict);
        const auto write = [&](const std::optional<std::string>& out, auto writer) {
            if (!out) return;
            const FileResult r = writer(model, *out);
            if (!r.ok) {
                Complain(Cp1252ToUtf8(r.error));
                status = 1;
            }
        };
#ifdef KALMIO_CLI_PDF
        write(pdf, [](const ReportModel& m, const std::string& path) { return WritePdf(m, path); });
#endif
#ifdef KALMIO_HAVE_XLSX
        write(xlsx, [](const ReportModel& m, const std::string& path) { return WriteReportWorkbook(m, path); });
#endif
        (void)write;  // a build with neither writer
    }
    return status;
}

}  // namespace kalmio::cli
