// First start: the program folder is set up as an installation leaves it.
#pragma once

#include <QString>
#include <filesystem>

// Registers the compiled-in pictures and help; safe to call more than once.
void KalmioInitResources();

namespace kalmio::gui {

// When `folder` is missing or empty: creates it with "mes" and "cal", the help file and a
// Port.txt naming COM 1. A folder that holds anything is left alone, except that a missing
// help file is put back. Returns false with `error` set when the folder cannot be written.
bool SetUpProgramFolder(const std::filesystem::path& folder, QString* error);

}  // namespace kalmio::gui
