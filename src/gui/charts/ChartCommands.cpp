/*
 * Connects the chart colour commands and the picture-export commands of the menus to the two chart
 * windows. The Click functions do the work against the ChartDialogs interface, so a test can
 * answer the dialogs. QtChartDialogs supplies the real colour, file and error dialogs and
 * remembers the folder the last picture went to. ConnectChartCommands finds the QActions under the
 * host window and creates one dialogs holder owned by that window. It registers one lambda per
 * action, and each lambda looks up the current chart windows every time it runs.
 */
#include "gui/charts/ChartCommands.h"

#include <QCoreApplication>
#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include "core/ProgramFolder.h"
#include "gui/charts/ChartWidgets.h"
#include "gui/charts/frmBar.h"
#include "gui/charts/frmLine.h"

namespace kalmio::gui {

// These are in index order: 0-2 for the line chart and 3-5 for the bar chart, each as background,
// text and axis, matching index < 3 and index % 3 in mnuColorSub_Click.
const char* const kColorSubCaptions[6] = {
    "Background color for  Line Chart",
    "Text color for                  Line Chart",
    "Axis color for                  Line Chart",
    "Background color for  Bar Chart",
    "Text color for                  Bar Chart",
    "Axis color for                  Bar Chart",
};
const char* const kSavePictureLineCaption = "Save &Line Chart as BMP file";
const char* const kSavePictureBarCaption = "Save &Bar Chart as BMP file";
const char* const kSavePictureProcName = "MDIMain.mnuFileSavePicture_Click";

namespace {

// The limit is counted in bytes of the local 8-bit encoding, not in characters.
constexpr int kMaxFileNameLength = 255;

}  // namespace

std::optional<QColor> QtChartDialogs::PickColour(QWidget* parent, const QColor& current)
{
    const QColor chosen = QColorDialog::getColor(current, parent);
    // An invalid colour from the dialog means it was cancelled.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

std::optional<QString> QtChartDialogs::PictureSavePath(QWidget* parent)
{
    QFileDialog dialog(parent, QCoreApplication::translate("ChartCommands", "Save Picture"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilter(QCoreApplication::translate("ChartCommands", "Bitmaps (*.bmp)"));
    // Turning off DontConfirmOverwrite makes the dialog ask before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // The first picture is offered in the program folder; later ones where the last went.
    if (lastFolder_.isEmpty()) {
        // The program folder is used if it exists, else the home folder; lastFolder_ then holds
        // that choice from here on.
        lastFolder_ = QFile::decodeName(kalmio::ProgramFolder().c_str());
        if (!QDir(lastFolder_).exists()) lastFolder_ = QDir::homePath();
    }
    dialog.setDirectory(lastFolder_);
    // An empty selection offers no file name of its own.
    dialog.selectFile(QString());
    for (;;) {
        // Cancelling, or accepting with no file, ends the loop with nothing; a rejected path shows
        // a warning and opens the dialog again.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const QString path = dialog.selectedFiles().constFirst();
        const QFileInfo info(path);
        // The path must exist and the name must fit; the dialog asks again otherwise.
        if (!info.absoluteDir().exists()) {
            QMessageBox::warning(&dialog, QCoreApplication::translate("ChartCommands", "Save Picture"),
                                 QCoreApplication::translate("ChartCommands", "%1\nThe folder does not exist.\nCheck the path and try again.")
                                     .arg(QDir::toNativeSeparators(info.absolutePath())));
            continue;
        }
        // A name of 130 characters that each take two bytes in the local encoding counts 260 and
        // is refused.
        if (info.fileName().toLocal8Bit().size() > kMaxFileNameLength) {
            QMessageBox::warning(&dialog, QCoreApplication::translate("ChartCommands", "Save Picture"),
                                 QCoreApplication::translate("ChartCommands", "The file name is too long."));
            continue;
        }
        // Only an accepted path moves the remembered folder.
        lastFolder_ = info.absolutePath();
        return path;
    }
}

void QtChartDialogs::ReportError(QWidget* parent, long number, const QString& description, const QString& procName)
{
    // When the main window's reporter is set, it replaces the message box entirely.
    if (reporter_) {
        reporter_(number, description, procName);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("ChartCommands", "Error! - KALMIO"),
                    QCoreApplication::translate("ChartCommands", "Error: %1\n%2\nProcName: %3").arg(number).arg(description, procName),
                    QMessageBox::Ok, parent);
    box.exec();
}

void mnuColorSub_Click(int index, bool childActive, frmLine* line, frmBar* bar, QWidget* parent,
                       ChartDialogs& dialogs)
{
    // With no active child window, or an index outside 0 to 5, nothing is asked and nothing
    // changes.
    if (!childActive || index < 0 || index > 5) return;
    // Index 4, for example, picks the bar chart (4 >= 3) and member 4 % 3 = 1, the text colour.
    ChartBase* graph = index < 3 ? static_cast<ChartBase*>(line ? line->LineGraph1 : nullptr)
                                 : static_cast<ChartBase*>(bar ? bar->BarGraph1 : nullptr);
    // A chart window that is not loaded leaves every colour alone without a message.
    if (graph == nullptr) return;
    const int member = index % 3;
    const ChartColour current = member == 0 ? graph->BackColor() : member == 1 ? graph->ForeColor() : graph->AxisColor();
    const auto chosen = dialogs.PickColour(parent, ToQColor(current));
    if (!chosen) return;
    const ChartColour colour = FromQColor(*chosen);
    if (member == 0) graph->SetBackColor(colour);
    else if (member == 1) graph->SetForeColor(colour);
    else graph->SetAxisColor(colour);
}

void mnuFileSavePicture_Click(ChartKind kind, frmLine* line, frmBar* bar, QWidget* parent, ChartDialogs& dialogs)
{
    // The path is asked for first; a chart window that is missing is reported only after a path
    // was chosen, as error 91.
    const auto path = dialogs.PictureSavePath(parent);
    if (!path) return;
    ChartBase* graph = kind == ChartKind::Line ? static_cast<ChartBase*>(line ? line->LineGraph1 : nullptr)
                                               : static_cast<ChartBase*>(bar ? bar->BarGraph1 : nullptr);
    if (graph == nullptr) {
        dialogs.ReportError(parent, 91, QCoreApplication::translate("ChartCommands", "The chart window is not loaded."),
                            QString::fromLatin1(kSavePictureProcName));
        return;
    }
    // SavePicture gives an error or nothing; the error's number and description go to the error
    // box under the export's procedure name.
    if (const auto error = graph->SavePicture(*path))
        dialogs.ReportError(parent, error->number, error->description, QString::fromLatin1(kSavePictureProcName));
}

namespace {

// Owns the dialogs for as long as the main window lives.
class ChartDialogsHolder final : public QObject {
public:
    // Parented to the main window, the holder and its dialogs, with the remembered folder, are
    // deleted together with that window.
    ChartDialogsHolder(QObject* parent, QtChartDialogs::Reporter reporter)
        : QObject(parent), dialogs(std::move(reporter)) {}
    QtChartDialogs dialogs;
};

}  // namespace

void ConnectChartCommands(const ChartCommandHost& host)
{
    // Without a parent or a registerCommand function, no item is connected.
    if (host.parent == nullptr || !host.registerCommand) return;
    auto* holder = new ChartDialogsHolder(host.parent, host.reportError);
    QtChartDialogs* dialogs = &holder->dialogs;
    // The host is copied so that the lambdas keep working after the caller's struct is gone.
    const ChartCommandHost h = host;
    // The getters are called when an item is clicked, so chart windows created or destroyed later
    // are seen; an unset getter yields null.
    auto line = [h] { return h.line ? h.line() : nullptr; };
    auto bar = [h] { return h.bar ? h.bar() : nullptr; };
    // Every QAction named mnuColorSub is connected; the index it works on comes from the action's
    // data.
    for (QAction* item : host.parent->findChildren<QAction*>(QStringLiteral("mnuColorSub"))) {
        const int index = item->data().toInt();
        host.registerCommand(item, [h, line, bar, dialogs, index] {
            // Whether a child window is active is asked at click time, not at connection time.
            mnuColorSub_Click(index, h.childActive && h.childActive(), line(), bar(), h.parent, *dialogs);
        });
    }
    // The picture items are usable exactly while a child window is active; the File menu
    // keeps them so when it opens.
    const bool active = host.childActive && host.childActive();
    if (auto* item = host.parent->findChild<QAction*>(QStringLiteral("mnuFileSavePictureLine"))) {
        host.registerCommand(item, [h, line, bar, dialogs] {
            mnuFileSavePicture_Click(ChartKind::Line, line(), bar(), h.parent, *dialogs);
        });
        // Set after the command is registered, from the child-window state at connection time.
        item->setEnabled(active);
    }
    if (auto* item = host.parent->findChild<QAction*>(QStringLiteral("mnuFileSavePictureBar"))) {
        host.registerCommand(item, [h, line, bar, dialogs] {
            mnuFileSavePicture_Click(ChartKind::Bar, line(), bar(), h.parent, *dialogs);
        });
        item->setEnabled(active);
    }
}

}  // namespace kalmio::gui
