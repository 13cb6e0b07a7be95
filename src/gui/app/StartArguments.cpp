/*
 * Reads the program's command line into a StartRequest and returns the help text. Without afterQt,
 * only --help and --version are acted on and every other word is skipped.
 */
#include "gui/app/StartArguments.h"

namespace kalmio::gui {

StartRequest ReadStartArguments(const std::vector<std::string>& words, bool afterQt)
{
    StartRequest request;
    bool optionsEnded = false;
    for (const std::string& word : words) {
        // After "--" every word is a file name, so with afterQt "-- --help" opens a file named
        // "--help".
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        // The first of --help or --version wins, so "--version --help" asks for the version.
        if (!optionsEnded && (word == "--help" || word == "-h")) return {StartRequest::Kind::Help, {}, {}};
        if (!optionsEnded && word == "--version") return {StartRequest::Kind::Version, {}, {}};
        if (!afterQt) continue;
        // A lone "-" is taken as a file name because the length must exceed one.
        if (!optionsEnded && word.size() > 1 && word[0] == '-')
            return {StartRequest::Kind::Usage, {}, "unknown option " + word};
        // A second file is a usage fault, so "a.mes b.mes" fails even when both names come after
        // "--".
        if (!request.File.empty()) return {StartRequest::Kind::Usage, {}, "one measurement file at a time"};
        request.File = word;
    }
    return request;
}

std::string StartHelpText()
{
    return "Usage: kalmio [--help | --version] [--] [FILE.mes]\n"
           "\n"
           "KALMIO: statistics for KORA coating-thickness gauges and FLUXIO field-strength\n"
           "meters. It reads the stored readings of an instrument over a serial port and shows\n"
           "them as a data list, statistics, a line chart and a bar chart; readings can be\n"
           "edited, saved in .mes files, printed and exported.\n"
           "\n"
           "FILE.mes is opened as File -> Open opens a measurement file, once the program has\n"
           "started.\n"
           "\n"
           "Options:\n"
           "  --help       this text\n"
           "  --version    the program's version\n"
           "  --           ends the options (for a file name that starts with -)\n"
           "The window system's own options (-platform NAME, -style NAME, ...) are taken too.\n"
           "\n"
           "Environment:\n"
           "  KALMIO_HOME  the program folder: settings, port, journal, measurement files\n"
           "               (default: $XDG_DATA_HOME/kalmio, else ~/.local/share/kalmio)\n";
}

}  // namespace kalmio::gui
