// The window program's command line: `kalmio [--help | --version] [--] [FILE.mes]`.
#pragma once

#include <string>
#include <vector>

namespace kalmio::gui {

// What the command line asks of the window program.
struct StartRequest {
    enum class Kind { Run, Help, Version, Usage };
    Kind What = Kind::Run;
    std::string File;      // Run: the measurement file to open once started (may be empty)
    std::string Problem;   // Usage: what is wrong with the command line
};

// `--help` and `--version` are looked for before the window system starts (they need no
// display); pass everything after the program name. With `afterQt`, the window system has
// already taken its own options (-platform, -style, ...) out, and any other word that starts
// with "-" before "--" is a usage fault.
StartRequest ReadStartArguments(const std::vector<std::string>& words, bool afterQt);

// The text `kalmio --help` prints (the manual page is made from it).
std::string StartHelpText();

}  // namespace kalmio::gui
