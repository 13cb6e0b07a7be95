/*
 * Implements the terminal side of kalmio-cli: message boxes become single stderr lines with fixed
 * answers, the date comes from the locale's %x format, and every write to stdout funnels through
 * NoteOutput, whose shared g_outputError keeps the first failure until CloseStandardOutput reports
 * it. FinishEvaluation ties the workspace to the host after an evaluation: it prints the
 * clipboard, then chooses the exit status and whether to save.
 */
#include "cli/CliHost.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/base/Encoding.h"

namespace kalmio::cli {

MsgAnswer CliHost::MessageBox(const std::string& text, const std::string&, MsgIcon, MsgButtons buttons)
{
    std::string line = Cp1252ToUtf8(text);
    // Line breaks become spaces so each message stays one stderr line.
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    Complain(line);
    switch (buttons) {
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    case MsgButtons::YesNoCancel:
        return MsgAnswer::Cancel;
    case MsgButtons::Ok:
        break;
    }
    return MsgAnswer::Ok;
}

std::string CliHost::Today()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    // strftime returns 0 when the text does not fit the buffer, which gives an empty string here.
    std::size_t n = std::strftime(buf, sizeof buf, "%x", &tm);
    return std::string(buf, n);
}

namespace {

int g_outputError = 0;  // errno of the first failed write to stdout

bool NoteOutput(bool ok)
{
    // Only the first failure is kept. A failing call that leaves errno at 0 is recorded as EIO,
    // because 0 here means no error.
    if (!ok && g_outputError == 0) g_outputError = errno ? errno : EIO;
    return ok;
}

}  // namespace

bool WriteStandardOutput(std::string_view bytes)
{
    // Clearing errno keeps a stale value from an earlier call from being recorded.
    errno = 0;
    return NoteOutput(std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size());
}

bool WriteTerminalText(const std::string& cp1252)
{
    std::string text;
    text.reserve(cp1252.size() + cp1252.size() / 8);
    std::size_t start = 0;
    while (start < cp1252.size()) {
        // Only CR LF pairs become LF, and a lone CR is converted like any other byte. For example,
        // "x\r\ny\r\n" becomes "x\ny\n", and the loop ends when start reaches the size.
        const std::size_t cr = cp1252.find("\r\n", start);
        const std::size_t end = cr == std::string::npos ? cp1252.size() : cr;
        AppendCp1252AsUtf8(text, std::string_view(cp1252).substr(start, end - start));
        if (cr == std::string::npos) break;
        text += '\n';
        start = cr + 2;
    }
    bool ok = WriteStandardOutput(text);
    errno = 0;
    // The flush is checked even after a failed write, and both results count.
    return NoteOutput(std::fflush(stdout) == 0) && ok;
}

bool CloseStandardOutput()
{
    errno = 0;
    // ferror catches any earlier write on stdout that failed, including writes not checked here.
    NoteOutput(std::fflush(stdout) == 0 && std::ferror(stdout) == 0);
    errno = 0;
    NoteOutput(std::fclose(stdout) == 0);
    if (g_outputError == 0) return true;
    Complain(std::string("kalmio-cli: the output could not be written: ") + std::strerror(g_outputError) + ".");
    return false;
}

void Complain(const std::string& utf8)
{
    const std::string line = utf8 + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

int FinishEvaluation(Workspace& ws, CliHost& host, const std::optional<std::string>& savePath)
{
    // The host having a form open is taken as the sign that the evaluation produced a result.
    const bool evaluated = host.FormsShown();
    WriteTerminalText(host.Clipboard());
    // Without --save, the status is 0 when the text was shown and 3 otherwise.
    if (!savePath) return evaluated ? 0 : 3;
    // A set the evaluation refused holds no usable readings: it never replaces a file.
    if (!evaluated || ws.Set().ReadingCount == 0) {
        Complain("kalmio-cli: nothing was saved to " + *savePath + ": the set holds no evaluable readings.");
        return 3;
    }
    const FileResult r = ws.SaveToFile(*savePath);
    if (!r.ok) {
        // Goes through MessageBox so the error is printed as one stderr line.
        host.MessageBox(r.error, "SAVE", MsgIcon::Exclamation, MsgButtons::Ok);
        return 1;
    }
    return 0;
}

}  // namespace kalmio::cli
