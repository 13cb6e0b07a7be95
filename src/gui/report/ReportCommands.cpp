/*
 * Runs the export commands for the current reading set: a PDF report, a CSV of the readings and,
 * in builds with KALMIO_HAVE_XLSX, an Excel workbook. Each export follows the same path:
 * HasReadings gates the set, AskPath shows the save dialog, IsTheOpenedFile refuses the
 * measurement file itself, the file is written, and Report shows the error or the saved notice.
 * The CSV export first asks for the number form, and the answer is remembered in QSettings.
 * ConnectReportCommands binds the menu actions and reads the source path and acceptance rule each
 * time a command runs.
 */
#include "gui/report/ReportCommands.h"

#include <QApplication>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include <filesystem>
#include <optional>

#include "core/base/Encoding.h"
#include "core/data/Host.h"
#include "core/data/Workspace.h"
#include "core/files/FileIdentity.h"
#include "core/report/Csv.h"
#include "core/report/ReportModel.h"
#include "gui/app/MDIMain.h"
#include "gui/app/SavedNotice.h"
#include "gui/report/ReportPdf.h"

#ifdef KALMIO_HAVE_XLSX
#include "workbook/ReportWorkbook.h"
#endif

namespace kalmio::gui {

namespace {

// Only a set the evaluation accepted (two readings or more) is exported.
bool HasReadings(Workspace& ws, Host& host)
{
    // Both a count of at least two and non-empty rows are required. Otherwise the message is shown
    // and false is returned, so the caller stops before any dialog opens.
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
    // An opened file proposes its own folder and base name with the new extension, so
    // "/data/site.txt" becomes "site.pdf" in "/data". Readings without a file default to the
    // program folder's "mes" subfolder and the fallback name.
    if (!sourcePath.isEmpty()) {
        request.InitDir = source.absolutePath().toStdString();
        request.FileName = (source.completeBaseName() + extension).toStdString();
    } else {
        request.InitDir = (ws.ProgramFolder() / "mes").string();
        request.FileName = (fallbackName + extension).toStdString();
    }
    return host.SaveFileDialog(request);
}

// An export never replaces the measurement file it is made from, by whatever name or link
// it was chosen; the user is told and nothing is written.
bool IsTheOpenedFile(Host& host, const QString& sourcePath, const std::string& chosen)
{
    // SameFile compares the two paths as files, so another spelling or a link to the measurement
    // file is also caught. Without a source path there is nothing to protect.
    if (sourcePath.isEmpty() || !SameFile(chosen, QFile::encodeName(sourcePath).toStdString())) return false;
    host.MessageBox("The file " + Utf8ToCp1252(chosen) +
                        " is the opened measurement file: the export would replace it. Please choose another name.",
                    kExportTitle, MsgIcon::Exclamation, MsgButtons::Ok);
    return true;
}

void Report(Host& host, const FileResult& r, const std::string& path)
{
    // A failed write shows the FileResult's error text. A successful write shows the saved notice
    // with the path.
    if (!r.ok) host.MessageBox(r.error, kExportTitle, MsgIcon::Exclamation, MsgButtons::Ok);
    else ShowSaved(QString::fromStdString(path));
}

// What the PDF report and the workbook show of the set.
ReportModel ReportOf(Workspace& ws, const QString& sourcePath, const std::optional<AcceptanceRule>& acceptanceRule)
{
    // The report names only the file's name, or a fixed phrase for readings from the instrument.
    // The acceptance section is added only when a rule is given.
    const std::string source =
        sourcePath.isEmpty() ? std::string("readings received from the instrument")
                             : Utf8ToCp1252(QFileInfo(sourcePath).fileName().toStdString());
    ReportModel model = BuildReport(ws.Set(), source, ReportTimestamp());
    if (acceptanceRule) AddAcceptance(model, ws.Set(), *acceptanceRule);
    return model;
}

// Each call makes a new QSettings on the same "kalmio" store, so a value saved through one is read
// by the next.
QSettings Settings() { return QSettings(QStringLiteral("kalmio"), QStringLiteral("kalmio")); }
const QString kCsvFormKey = QStringLiteral("Export/CsvDecimalComma");

}  // namespace

void ExportReportPdf(Workspace& ws, Host& host, const QString& sourcePath,
                     const std::optional<AcceptanceRule>& acceptanceRule)
{
    // The report model is built only after a path has been chosen and checked. A cancelled dialog,
    // an empty path or the opened file ends the export with nothing written.
    if (!HasReadings(ws, host)) return;
    const auto path = AskPath(ws, host, sourcePath, kPdfFilter, QStringLiteral(".pdf"), QStringLiteral("report"));
    if (!path || path->empty() || IsTheOpenedFile(host, sourcePath, *path)) return;
    Report(host, report::WriteReportPdf(ReportOf(ws, sourcePath, acceptanceRule), *path), *path);
}

std::optional<char> AskCsvSeparator()
{
    QSettings settings = Settings();
    // The first time, the form of the desktop's language.
    const bool decimalComma =
        settings.value(kCsvFormKey, QLocale().decimalPoint() == QStringLiteral(",")).toBool();
    QMessageBox box(QMessageBox::Question, MDIMain::AppTitle(), QCoreApplication::translate("ReportCommands", kCsvFormQuestion),
                    QMessageBox::Cancel, QApplication::activeWindow());
    box.setInformativeText(QCoreApplication::translate(
        "ReportCommands",
        "Decimal point: 100.4 with the fields separated by commas, for spreadsheets set to English "
        "and similar languages.\nDecimal comma: 100,4 with the fields separated by semicolons, for "
        "spreadsheets set to German, French and similar languages."));
    QPushButton* point = box.addButton(QCoreApplication::translate("ReportCommands", kCsvPointButton), QMessageBox::AcceptRole);
    QPushButton* comma = box.addButton(QCoreApplication::translate("ReportCommands", kCsvCommaButton), QMessageBox::AcceptRole);
    point->setObjectName(QStringLiteral("CsvDecimalPoint"));
    comma->setObjectName(QStringLiteral("CsvDecimalComma"));
    box.setDefaultButton(decimalComma ? comma : point);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // Cancel, Escape or closing the box leaves neither button clicked, so the function returns
    // nullopt and stores nothing.
    if (box.clickedButton() != point && box.clickedButton() != comma) return std::nullopt;
    const bool chosenComma = box.clickedButton() == comma;
    settings.setValue(kCsvFormKey, chosenComma);
    // A decimal comma pairs with semicolon-separated fields, and a decimal point pairs with
    // comma-separated fields.
    return chosenComma ? kCsvSemicolon : kCsvComma;
}

void ExportReadingsCsv(Workspace& ws, Host& host, const QString& sourcePath, const CsvSeparatorChoice& chooseSeparator)
{
    if (!HasReadings(ws, host)) return;
    // Without a chooser, the comma separator is used and no question is asked. Cancelling the
    // chooser ends the export before the save dialog.
    char separator = kCsvComma;
    if (chooseSeparator) {
        const std::optional<char> chosen = chooseSeparator();
        if (!chosen) return;
        separator = *chosen;
    }
    const auto path = AskPath(ws, host, sourcePath, kCsvFilter, QStringLiteral(".csv"), QStringLiteral("readings"));
    if (!path || path->empty() || IsTheOpenedFile(host, sourcePath, *path)) return;
    Report(host, WriteCsvFile(*path, ReadingRows(ws.Set()), separator), *path);
}

void ExportReadingsXlsx(Workspace& ws, Host& host, const QString& sourcePath,
                        const std::optional<AcceptanceRule>& acceptanceRule)
{
#ifdef KALMIO_HAVE_XLSX
    if (!HasReadings(ws, host)) return;
    const auto path = AskPath(ws, host, sourcePath, kXlsxFilter, QStringLiteral(".xlsx"), QStringLiteral("readings"));
    if (!path || path->empty() || IsTheOpenedFile(host, sourcePath, *path)) return;
    Report(host, WriteReportWorkbook(ReportOf(ws, sourcePath, acceptanceRule), *path), *path);
#else
    (void)ws, (void)sourcePath, (void)acceptanceRule;
    host.MessageBox("This build has no Excel export.", kExportTitle, MsgIcon::Exclamation, MsgButtons::Ok);
#endif
}

void ConnectReportCommands(Workspace& workspace, Host& host, std::function<QString()> sourcePath,
                           const std::function<QAction*(const QString&)>& action,
                           const std::function<void(QAction*, std::function<void()>)>& registerCommand,
                           AcceptanceRuleSource acceptanceRule)
{
    // The commands keep pointers to the workspace and the host, so both must outlive the
    // registered actions. An empty sourcePath or acceptanceRule function means no source file or
    // no rule.
    Workspace* ws = &workspace;
    Host* h = &host;
    registerCommand(action(QStringLiteral("mnuExportPdf")), [ws, h, sourcePath, acceptanceRule] {
        ExportReportPdf(*ws, *h, sourcePath ? sourcePath() : QString(),
                        acceptanceRule ? acceptanceRule() : std::nullopt);
    });
    registerCommand(action(QStringLiteral("mnuExportCsv")), [ws, h, sourcePath] {
        ExportReadingsCsv(*ws, *h, sourcePath ? sourcePath() : QString(), [] { return AskCsvSeparator(); });
    });
#ifdef KALMIO_HAVE_XLSX
    registerCommand(action(QStringLiteral("mnuExportXlsx")), [ws, h, sourcePath, acceptanceRule] {
        ExportReadingsXlsx(*ws, *h, sourcePath ? sourcePath() : QString(),
                           acceptanceRule ? acceptanceRule() : std::nullopt);
    });
#endif
}

}  // namespace kalmio::gui
