#include "gui/report/ReportCommands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <optional>

#include "core/base/Encoding.h"
#include "core/data/Host.h"
#include "core/data/Workspace.h"
#include "core/report/Csv.h"
#include "core/report/ReportModel.h"
#include "gui/report/ReportPdf.h"

namespace kalmio::gui {

namespace {

// Only a set the evaluation accepted (two readings or more) is exported.
bool HasReadings(Workspace& ws, Host& host)
{
    if (ws.Set().ReadingCount >= 2 && !ReadingRows(ws.Set()).empty()) return true;
    host.MessageBox(QT_TRANSLATE_NOOP("core", "There are no evaluated readings to export."), kExportTitle, MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
}

// The save dialog, proposing the opened file's name with the export's extension, in its folder.
std::optional<std::string> AskPath(Workspace& ws, Host& host, const QString& sourcePath, const char* filter,
                                   const QString& extension, const QString& fallbackName)
{
    FileDialogRequest request;
    request.Filter = filter;
    const QFileInfo source(sourcePath);
    if (!sourcePath.isEmpty()) {
        request.InitDir = source.absolutePath().toStdString();
        request.FileName = (source.completeBaseName() + extension).toStdString();
    } else {
        request.InitDir = (ws.ProgramFolder() / "mes").string();
        request.FileName = (fallbackName + extension).toStdString();
    }
    return host.SaveFileDialog(request);
}

void Report(Host& host, const FileResult& r)
{
    if (!r.ok) host.MessageBox(r.error, kExportTitle, MsgIcon::Exclamation, MsgButtons::Ok);
}

}  // namespace

void ExportReportPdf(Workspace& ws, Host& host, const QString& sourcePath,
                     const std::optional<AcceptanceRule>& acceptanceRule)
{
    if (!HasReadings(ws, host)) return;
    const auto path = AskPath(ws, host, sourcePath, kPdfFilter, QStringLiteral(".pdf"), QStringLiteral("report"));
    if (!path || path->empty()) return;
    const std::string source =
        sourcePath.isEmpty() ? std::string("readings received from the instrument")
                             : Utf8ToCp1252(QFileInfo(sourcePath).fileName().toStdString());
    ReportModel model = BuildReport(ws.Set(), source, ReportTimestamp());
    if (acceptanceRule) AddAcceptance(model, ws.Set(), *acceptanceRule);
    Report(host, report::WriteReportPdf(model, *path));
}

void ExportReadingsCsv(Workspace& ws, Host& host, const QString& sourcePath)
{
    if (!HasReadings(ws, host)) return;
    const auto path = AskPath(ws, host, sourcePath, kCsvFilter, QStringLiteral(".csv"), QStringLiteral("readings"));
    if (!path || path->empty()) return;
    // Where the decimal separator is a comma, spreadsheets split fields at semicolons.
    const char separator = QLocale().decimalPoint() == QStringLiteral(",") ? kCsvSemicolon : kCsvComma;
    Report(host, WriteCsvFile(*path, ReadingRows(ws.Set()), separator));
}

void ConnectReportCommands(Workspace& workspace, Host& host, std::function<QString()> sourcePath,
                           const std::function<QAction*(const QString&)>& action,
                           const std::function<void(QAction*, std::function<void()>)>& registerCommand,
                           AcceptanceRuleSource acceptanceRule)
{
    Workspace* ws = &workspace;
    Host* h = &host;
    registerCommand(action(QStringLiteral("mnuExportPdf")), [ws, h, sourcePath, acceptanceRule] {
        ExportReportPdf(*ws, *h, sourcePath ? sourcePath() : QString(),
                        acceptanceRule ? acceptanceRule() : std::nullopt);
    });
    registerCommand(action(QStringLiteral("mnuExportCsv")), [ws, h, sourcePath] {
        ExportReadingsCsv(*ws, *h, sourcePath ? sourcePath() : QString());
    });
}

}  // namespace kalmio::gui
