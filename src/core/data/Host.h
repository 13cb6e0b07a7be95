// What the evaluation and file commands need of a user interface.
// The GUI implements it over Qt; kalmio-cli over the terminal; tests with fakes.
// Waiting and time are the WaitClock's (core/base/WaitClock.h).
#pragma once

#include <optional>
#include <string>

namespace kalmio {

enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Yes, No, Cancel };

// A file dialog as the commands set it up. Paths are native file-system paths.
struct FileDialogRequest {
    std::string Filter;        // e.g. "Data Files (*.mes)|*.mes|"
    std::string InitDir;
    std::string FileName;      // proposed name, may be empty
};

class Host {
public:
    virtual ~Host() = default;

    // Message box; an empty title means the application title "KALMIO". Text is Windows-1252.
    virtual MsgAnswer MessageBox(const std::string& text, const std::string& title,
                                 MsgIcon icon, MsgButtons buttons) = 0;
    // Returns the chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) = 0;

    // Clipboard text, Windows-1252.
    virtual void ClipboardClear() = 0;
    virtual void ClipboardSetText(const std::string& text) = 0;
    // The clipboard's text as it is now (empty when it holds none).
    virtual std::string ClipboardGetText() { return {}; }

    // Main-window operations.
    virtual void MenueGesperrt() = 0;
    virtual void MenueFrei() = 0;
    virtual void Open_Form() = 0;
    virtual void Close_Form() = 0;
    virtual std::string Today() = 0;          // today's date, the locale's short format

    // Notifications so that views follow the set.
    virtual void LinesChanged() {}            // stat1Mess content or selection changed
    // One row was added at the end of stat1Mess and is the selected row now (a reading of
    // an online run); the rows before it are unchanged. A view that shows every row up to
    // the one before can add just this one; the default rebuilds as LinesChanged does.
    virtual void LineAppended(const std::string& /*line*/) { LinesChanged(); }
    virtual void StatisticsChanged() {}       // zeige_stat text changed
    virtual void HeaderChanged() {}           // header fields or unit labels changed
    virtual void SetFileToolTip(const std::string& /*path*/) {}
    virtual void FocusDataWindow() {}
    virtual void FocusMainWindow() {}
};

}  // namespace kalmio
