// The terminal as the user interface of kalmio-cli: message boxes go to stderr as one
// line each (a Yes/No question is answered No), the clipboard is kept in memory and is
// what the tool prints.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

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
    void MenueGesperrt() override {}
    void MenueFrei() override {}
    void Open_Form() override { formsShown_ = true; }
    void Close_Form() override { formsShown_ = false; }
    std::string Today() override;

    const std::string& Clipboard() const { return clipboard_; }
    bool FormsShown() const { return formsShown_; }
    bool FaultyDataShown() const { return faulty_; }

private:
    std::string clipboard_;
    bool formsShown_ = false;
    bool faulty_ = false;
};

// Writes an evaluation text to the terminal: Windows-1252 as UTF-8, CR LF as LF.
void WriteTerminalText(std::FILE* out, const std::string& cp1252);

// What every evaluating command does after the evaluation: optionally save the set as
// Save as does, print the evaluation text to stdout, and return the exit status
// (0 result shown, 3 faulty data, 1 a file could not be written).
int FinishEvaluation(Workspace& ws, CliHost& host, const std::optional<std::string>& savePath);

}  // namespace kalmio::cli
