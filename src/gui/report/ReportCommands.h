// The two export commands of the File menu: "Export report (PDF)..." (the A4 report of the
// set shown) and "Export readings (CSV)..." (its readings for a spreadsheet).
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
inline const char* const kExportTitle = QT_TRANSLATE_NOOP("core", "EXPORT");

// Gives "mnuExportPdf" and "mnuExportCsv" their handlers. `sourcePath` names the file the
// set shown was opened from (empty after a transfer). The save dialogs run through `host`.
// `acceptanceRule` gives the rule the report judges the readings by, if any.
using AcceptanceRuleSource = std::function<std::optional<AcceptanceRule>()>;
void ConnectReportCommands(Workspace& workspace, Host& host, std::function<QString()> sourcePath,
                           const std::function<QAction*(const QString&)>& action,
                           const std::function<void(QAction*, std::function<void()>)>& registerCommand,
                           AcceptanceRuleSource acceptanceRule = {});

// The commands themselves, for a caller that has the set and a path already.
void ExportReportPdf(Workspace& workspace, Host& host, const QString& sourcePath,
                     const std::optional<AcceptanceRule>& acceptanceRule = std::nullopt);
void ExportReadingsCsv(Workspace& workspace, Host& host, const QString& sourcePath);

}  // namespace kalmio::gui
