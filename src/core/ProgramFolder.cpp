/*
 * Finds the folder that holds the program's files by checking environment variables in a fixed
 * order, and falls back to a folder under the current directory.
 */
#include "core/ProgramFolder.h"

#include <cstdlib>

namespace kalmio {

std::filesystem::path ProgramFolder()
{
    // A variable that is set but empty counts as unset, so the next choice is tried.
    auto env = [](const char* name) -> const char* {
        const char* v = std::getenv(name);
        return (v && *v) ? v : nullptr;
    };
    if (const char* home = env("KALMIO_HOME")) return home;
    if (const char* xdg = env("XDG_DATA_HOME")) return std::filesystem::path(xdg) / "kalmio";
    if (const char* home = env("HOME")) return std::filesystem::path(home) / ".local/share/kalmio";
    return std::filesystem::current_path() / "kalmio";
}

}  // namespace kalmio
