/*
 * Carries the core's host requests over to Qt: message boxes, file dialogs, the clipboard, today's
 * date, and notices that go on to the main window. Text from the core arrives in Windows-1252 and
 * is turned into QString with From1252 and back with To1252, while file paths use QFile's local
 * file-name encoding instead. Boxes and dialogs are modal on main_, and ReturnFocus runs after
 * each one closes. Until SetMainWindow has been called, the forwarded window operations do
 * nothing.
 */
#include "gui/app/QtHost.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QLocale>
#include <QMessageBox>
#include <QThread>

#include "gui/app/MDIMain.h"
#include "gui/app/Text1252.h"
#include "gui/data/stat1.h"
#include "gui/i18n/CoreText.h"

using kalmio::gui::From1252;
using kalmio::gui::To1252;

namespace kalmio::gui {

QStringList NameFilters(const std::string& filter)
{
    // Pieces alternate between description and pattern, so "Text|*.txt;*.csv" becomes "Text (*.txt
    // *.csv)" after the loop.
    QStringList parts = From1252(filter).split(QLatin1Char('|'));
    QStringList out;
    // Only whole pairs count: a trailing odd piece, such as the empty one after a closing '|', is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = kalmio::gui::CoreText(parts[i].trimmed());
        QString patterns = parts[i + 1].trimmed();
        // An empty pair, such as one produced by "||", adds no filter.
        if (description.isEmpty() && patterns.isEmpty()) continue;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Any '(' in the description leaves it unchanged, whatever the parentheses hold.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        out << description;
    }
    // An empty filter string, or one with only empty pairs, still gives the dialog one filter, so
    // the list is never empty.
    if (out.isEmpty()) out << QCoreApplication::translate("QtHost", "All Files (*)");
    return out;
}

int TitleWidth(const QString& title)
{
    // The frame's title font is the application's; its icon and its three buttons take
    // about 120 pixels beside the text.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    return metrics.horizontalAdvance(title) + 120;
}

}  // namespace kalmio::gui

// Without a window manager nobody gives the keyboard back to the main window when a
// dialog closes; the menus' access keys would then be dead.
void QtHost::ReturnFocus()
{
    // A modal box still open underneath the one just closed takes the keyboard before the main
    // window does.
    QWidget* active = QApplication::activeModalWidget();
    if (!active) active = main_;
    if (!active) return;
    active->activateWindow();
}

kalmio::MsgAnswer QtHost::MessageBox(const std::string& text, const std::string& title,
                                     kalmio::MsgIcon icon, kalmio::MsgButtons buttons)
{
    QString body = From1252(text);
    // Windows line endings would otherwise show as doubled breaks in the plain-text box.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The body is converted before it is translated; an empty title falls back to the program's
    // title.
    return ShowBox(kalmio::gui::CoreText(body), title.empty() ? MDIMain::AppTitle() : kalmio::gui::CoreText1252(title), icon,
                   buttons);
}

kalmio::MsgAnswer QtHost::ShowBox(const QString& body, const QString& caption, kalmio::MsgIcon icon,
                                  kalmio::MsgButtons buttons)
{
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case kalmio::MsgIcon::None: qicon = QMessageBox::NoIcon; break;
    case kalmio::MsgIcon::Information: qicon = QMessageBox::Information; break;
    case kalmio::MsgIcon::Question: qicon = QMessageBox::Question; break;
    case kalmio::MsgIcon::Exclamation: qicon = QMessageBox::Warning; break;
    case kalmio::MsgIcon::Critical: qicon = QMessageBox::Critical; break;
    }
    // Any button set other than YesNo or YesNoCancel shows Ok alone.
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    if (buttons == kalmio::MsgButtons::YesNo) shown = QMessageBox::Yes | QMessageBox::No;
    if (buttons == kalmio::MsgButtons::YesNoCancel) shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(qicon, caption, body, shown, main_);
    // Plain text keeps a message containing '<' from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    // A box is as wide as its text needs; a longer title would be cut in the frame.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(kalmio::gui::TitleWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Both button sets that contain Yes make Yes the default, so Enter answers Yes.
    box.setDefaultButton(buttons == kalmio::MsgButtons::Ok ? QMessageBox::Ok : QMessageBox::Yes);
    if (buttons == kalmio::MsgButtons::YesNoCancel) box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    // The box is hidden before ReturnFocus, so it is not taken for the active modal widget.
    box.hide();
    ReturnFocus();
    switch (answer) {
    case QMessageBox::Yes: return kalmio::MsgAnswer::Yes;
    case QMessageBox::No: return kalmio::MsgAnswer::No;
    case QMessageBox::Cancel: return kalmio::MsgAnswer::Cancel;
    default: break;
    }
    // A Yes/No box closed by its frame answers No; a box with Cancel, Cancel.
    if (buttons == kalmio::MsgButtons::YesNoCancel) return kalmio::MsgAnswer::Cancel;
    // An Ok box closed any way answers Ok.
    return buttons == kalmio::MsgButtons::YesNo ? kalmio::MsgAnswer::No : kalmio::MsgAnswer::Ok;
}

std::optional<std::string> QtHost::FileDialog(const kalmio::FileDialogRequest& request, bool save)
{
    QFileDialog dialog(main_);
    // Qt's own dialog: the same on every platform, and a typed path with Enter is taken.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open accepts only a file that exists; save accepts any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = kalmio::gui::NameFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (save) {
        // "*.mes" → a typed name without extension is saved as .mes.
        const QString first = filters.first();
        const qsizetype star = first.indexOf(QStringLiteral("(*."));
        if (star >= 0) {
            const QString ext = first.mid(star + 3).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(' '), 0, 0);
            // "(*.*)" yields "*", which is refused, so an all-files filter sets no suffix.
            if (!ext.isEmpty() && !ext.contains(QLatin1Char('*'))) dialog.setDefaultSuffix(ext);
        }
    }
    // Paths are decoded with the local file-name encoding, not Windows-1252.
    if (!request.InitDir.empty()) dialog.setDirectory(QFile::decodeName(request.InitDir.c_str()));
    if (!request.FileName.empty()) dialog.selectFile(QFile::decodeName(request.FileName.c_str()));
    dialog.setWindowTitle(save ? QCoreApplication::translate("QtHost", "Save As") : QCoreApplication::translate("QtHost", "Open"));
    const int result = dialog.exec();
    dialog.hide();
    ReturnFocus();
    // Cancel, or an accepted dialog with no name, gives no path.
    if (result != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    // The chosen path goes back to the core as local file-name bytes.
    return QFile::encodeName(files.first()).toStdString();
}

std::optional<std::string> QtHost::SaveFileDialog(const kalmio::FileDialogRequest& request)
{
    return FileDialog(request, true);
}

std::optional<std::string> QtHost::OpenFileDialog(const kalmio::FileDialogRequest& request)
{
    return FileDialog(request, false);
}

void QtHost::ClipboardClear() { QGuiApplication::clipboard()->clear(); }

void QtHost::ClipboardSetText(const std::string& text) { SetClipboardText(From1252(text)); }

void QtHost::SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

std::string QtHost::ClipboardGetText() { return To1252(QGuiApplication::clipboard()->text()); }

void QtHost::MenueGesperrt() { if (main_) main_->MenueGesperrt(); }
void QtHost::MenueFrei() { if (main_) main_->MenueFrei(); }
void QtHost::Open_Form() { if (main_) main_->Open_Form(); }
void QtHost::Close_Form() { if (main_) main_->Close_Form(); }

std::string QtHost::Today()
{
    // The short date format of the current locale, so the text varies with the user's locale.
    return To1252(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}


void QtHost::LinesChanged() { if (main_) main_->LinesChanged(); }
void QtHost::LineAppended(const std::string& line)
{
    // A line is dropped while the main window has no data window.
    if (main_ && main_->DataWindow()) main_->DataWindow()->AppendLine(line);
}
void QtHost::StatisticsChanged() { if (main_) main_->StatisticsChanged(); }
void QtHost::HeaderChanged() { if (main_) main_->HeaderChanged(); }

void QtHost::SetFileToolTip(const std::string& path)
{
    // The path is decoded as a file name, the same way the dialogs handle paths.
    if (main_) main_->SetFileToolTip(QFile::decodeName(path.c_str()));
}

void QtHost::FocusDataWindow() { if (main_) main_->FocusDataWindow(); }
void QtHost::FocusMainWindow() { if (main_) main_->FocusMainWindow(); }
