// "&Insert datas + statisitics into WORD": the evaluation text in the preview window, and
// from there into LibreOffice Writer.
#pragma once

#include <QString>
#include <functional>

class MDIMain;
class QAction;
class WordForm1;

namespace kalmio::gui {

// Makes the preview window (hidden, a window of `main`) and gives "mnuWord", found by
// `action`, its handler through `registerCommand`.
WordForm1* ConnectWordCommands(MDIMain& main, const std::function<QAction*(const QString&)>& action,
                               const std::function<void(QAction*, std::function<void()>)>& registerCommand);

// The menu command: re-evaluates the set, puts its text into the preview and shows the
// preview; with no readings, "No data file opened !" and an empty preview.
void mnuWord_Click(MDIMain& main, WordForm1& form);

}  // namespace kalmio::gui
