// The user interface the evaluation and file commands talk to, over Qt.
#pragma once

#include <QString>
#include <QStringList>

#include "core/data/Host.h"

class MDIMain;

class QtHost final : public kalmio::Host {
public:
    // The main window the boxes and dialogs belong to and the window operations go to.
    void SetMainWindow(MDIMain* main) { main_ = main; }

    kalmio::MsgAnswer MessageBox(const std::string& text, const std::string& title,
                                 kalmio::MsgIcon icon, kalmio::MsgButtons buttons) override;
    // The one message box of the program, for texts already in Qt's form.
    kalmio::MsgAnswer ShowBox(const QString& text, const QString& title, kalmio::MsgIcon icon,
                              kalmio::MsgButtons buttons);
    std::optional<std::string> SaveFileDialog(const kalmio::FileDialogRequest& request) override;
    std::optional<std::string> OpenFileDialog(const kalmio::FileDialogRequest& request) override;

    void ClipboardClear() override;
    void ClipboardSetText(const std::string& text) override;
    // The same with the text already converted (a procedure converts a long text where it runs).
    void SetClipboardText(const QString& text);
    std::string ClipboardGetText() override;

    void MenueGesperrt() override;
    void MenueFrei() override;
    void Open_Form() override;
    void Close_Form() override;
    std::string Today() override;

    void LinesChanged() override;
    void LineAppended(const std::string& line) override;
    void StatisticsChanged() override;
    void HeaderChanged() override;
    void SetFileToolTip(const std::string& path) override;
    void FocusDataWindow() override;
    void FocusMainWindow() override;

private:
    void ReturnFocus();
    std::optional<std::string> FileDialog(const kalmio::FileDialogRequest& request, bool save);

    MDIMain* main_ = nullptr;
};

namespace kalmio::gui {
// "Data Files (*.mes)|*.mes|" → "Data Files (*.mes)": description|pattern pairs as Qt
// name filters; a description that does not show its pattern gets it in parentheses.
QStringList NameFilters(const std::string& filter);
// The width a message box needs to show `title` whole in its frame: the title's text and
// room for the frame's icon and buttons.
int TitleWidth(const QString& title);
}  // namespace kalmio::gui
