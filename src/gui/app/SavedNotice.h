// The confirmation that a file the user asked for has been written (a PDF report, an
// export, a calibration file): "Saved FILE" in the main window's status bar for a few
// seconds, no dialog to click away.
#pragma once

#include <QString>
#include <filesystem>

namespace kalmio::gui {

inline constexpr int kSavedNoticeMs = 5000;

// "Saved /home/inspector/mes/hull4.csv" (the path in the desktop's own form).
QString SavedNoticeText(const QString& path);
// Shows it in the status bar of the program's main window; from any thread (the window
// thread shows it).
void ShowSaved(const QString& path);
void ShowSaved(const std::filesystem::path& path);

}  // namespace kalmio::gui
