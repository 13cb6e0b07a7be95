#include "cli/CliHost.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <thread>

#include "core/data/Encoding.h"

namespace kalmio::cli {

MsgAnswer CliHost::MessageBox(const std::string& text, const std::string&, MsgIcon, MsgButtons buttons)
{
    if (text == "The read-in data is faulty !") faulty_ = true;
    std::string line = Cp1252ToUtf8(text);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    std::cerr << line << '\n' << std::flush;
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

std::string CliHost::Today()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, "%x", &tm);
    return std::string(buf, n);
}


void WriteTerminalText(std::FILE* out, const std::string& cp1252)
{
    std::string piece;
    std::size_t start = 0;
    while (start < cp1252.size()) {
        std::size_t cr = cp1252.find("\r\n", start);
        std::size_t end = cr == std::string::npos ? cp1252.size() : cr;
        piece.clear();
        AppendCp1252AsUtf8(piece, std::string_view(cp1252).substr(start, end - start));
        if (cr != std::string::npos) piece += '\n';
        std::fwrite(piece.data(), 1, piece.size(), out);
        if (cr == std::string::npos) break;
        start = cr + 2;
    }
    std::fflush(out);
}

int FinishEvaluation(Workspace& ws, CliHost& host, const std::optional<std::string>& savePath)
{
    const bool shown = host.FormsShown();
    WriteTerminalText(stdout, host.Clipboard());
    if (savePath) {
        FileResult r = ws.SaveToFile(*savePath);
        if (!r.ok) {
            host.MessageBox(r.error, "SAVE", MsgIcon::Exclamation, MsgButtons::Ok);
            return 1;
        }
    }
    return shown ? 0 : 3;
}

}  // namespace kalmio::cli
