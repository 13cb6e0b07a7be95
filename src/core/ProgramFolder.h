// The program folder: where Port.txt, mes/, cal/ and the help live.
#pragma once

#include <filesystem>

namespace kalmio {

// $KALMIO_HOME when set and not empty, else the per-user data folder
// ($XDG_DATA_HOME/kalmio, or ~/.local/share/kalmio).
std::filesystem::path ProgramFolder();

}  // namespace kalmio
