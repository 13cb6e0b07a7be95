// The export commands of the File menu: "Export report (PDF)..." (the A4 report of the set
// shown), "Export readings (CSV)..." (its readings for a spreadsheet) and "Export readings
// (Excel)..." (readings, statistics and a line chart as a workbook; in a build with
// libxlsxwriter).
#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <optional>

#include "core/acceptance/Acceptance.h"

class QAction;

namespace kalmio {
class Host;
class Workspace;
}  // namespace kalmio

namespace kalmio::gui {

inline const char* const kPdfFilter = "PDF Files (*.pdf)|*.pdf|";
inline const char* const kCsvFilter = "CSV Files (*.csv)|*.csv|";
inline const char* const kXlsxFilter = "Excel Workbooks (*.xlsx)|*.xlsx|";
inline const char* const kExportTitle = QT_TRANSLATE_NOOP("core", "EXPORT");

// Gives "mnuExportPdf", "mnuExportCsv" and "mnuExportXlsx" their handlers. `sourcePath` names the file the
// set shown was opened from (empty after a transfer). The save dialogs run through `host`.
// `acceptanceRule` gives the rule the report judges the readings by, if any.
using AcceptanceRuleSource = std::function<std::optional<AcceptanceRule>()>;
void ConnectReportCommands(Workspace& workspace, Host& host, std::function<QString()> sourcePath,
                           const std::function<QAction*(const QString&)>& action,
                           const std::function<void(QAction*, std::function<void()>)>& registerCommand,
                           AcceptanceRuleSource acceptanceRule = {});

// The commands themselves, for a caller that has the set and a path already. A file
// written is confirmed in the status bar ("Saved FILE").
void ExportReportPdf(Workspace& workspace, Host& host, const QString& sourcePath,
                     const std::optional<AcceptanceRule>& acceptanceRule = std::nullopt);
// `chooseSeparator` asks which form the file takes (nothing: cancelled); without it the
// form with ',' and the decimal point is written.
using CsvSeparatorChoice = std::function<std::optional<char>()>;
void ExportReadingsCsv(Workspace& workspace, Host& host, const QString& sourcePath,
                       const CsvSeparatorChoice& chooseSeparator = {});

// The question of the window's CSV export: the decimal point with ',' between the fields, or
// the decimal comma with ';'. It offers the form chosen last (the first time, the desktop
// language's) and remembers the one chosen; nothing when it was cancelled.
std::optional<char> AskCsvSeparator();
inline const char* const kCsvFormQuestion = QT_TRANSLATE_NOOP("ReportCommands", "Which form shall the CSV file have?");
inline const char* const kCsvPointButton = QT_TRANSLATE_NOOP("ReportCommands", "Decimal point ( , between fields)");
inline const char* const kCsvCommaButton = QT_TRANSLATE_NOOP("ReportCommands", "Decimal comma ( ; between fields)");
void ExportReadingsXlsx(Workspace& workspace, Host& host, const QString& sourcePath,
                        const std::optional<AcceptanceRule>& acceptanceRule = std::nullopt);

}  // namespace kalmio::gui
