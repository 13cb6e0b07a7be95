// The terminal as the user interface of kalmio-cli: message boxes go to stderr as one
// line each (a question is answered No, or Cancel where it can be cancelled, so nothing is
// discarded on the user's behalf), the clipboard is kept in memory and is what the tool
// prints.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/data/Host.h"
#include "core/data/Workspace.h"

namespace kalmio::cli {

class CliHost : public Host {
public:
    MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override;
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void ClipboardClear() override { clipboard_.clear(); }
    void ClipboardSetText(const std::string& text) override { clipboard_ = text; }
    std::string ClipboardGetText() override { return clipboard_; }
    void MenueGesperrt() override {}
    void MenueFrei() override {}
    void Open_Form() override { formsShown_ = true; }
    void Close_Form() override { formsShown_ = false; }
    std::string Today() override;

    const std::string& Clipboard() const { return clipboard_; }
    bool FormsShown() const { return formsShown_; }

private:
    std::string clipboard_;
    bool formsShown_ = false;
};

// Standard output. Every write is checked; the first failure (a full disk, a closed
// terminal) is kept and reported by CloseStandardOutput.
bool WriteStandardOutput(std::string_view bytes);
// Writes an evaluation text: Windows-1252 as UTF-8, CR LF as LF.
bool WriteTerminalText(const std::string& cp1252);
// Flushes and closes standard output. False when anything written to it was lost; then
// "kalmio-cli: the output could not be written: <reason>." is on stderr.
bool CloseStandardOutput();

// A line on stderr (UTF-8), as the tool's own messages are written.
void Complain(const std::string& utf8);

// What every evaluating command does after the evaluation: print the evaluation text,
// save the set as Save as does when asked, and return the exit status (0 result shown,
// 3 faulty data: nothing is saved, 1 the file could not be written).
int FinishEvaluation(Workspace& ws, CliHost& host, const std::optional<std::string>& savePath);

}  // namespace kalmio::cli
