// What the window program switches on while a command runs: the Escape watch. Escape
// pressed in any window of the program (unless a dialog of the command is asking
// something: Escape is the dialog's then) or, on X11, anywhere on the desktop asks the
// running command to stop through the stop token.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "core/base/CommandRunner.h"

namespace kalmio {
class DesktopEscapeKey;
}

namespace kalmio::gui {

class QtCommandSurroundings final : public QObject, public CommandSurroundings {
    Q_OBJECT
public:
    explicit QtCommandSurroundings(StopToken& stop);
    ~QtCommandSurroundings() override;

    void CommandStarted(const CommandInfo& info) override;
    void CommandEnded(const CommandInfo& info) override;
    void WatchEscape() override { BeginEscapeWatch(); }
    bool Watching() const { return watching_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BeginEscapeWatch();
    void EndEscapeWatch();
    void PollDesktop();

    StopToken& stop_;
    std::unique_ptr<DesktopEscapeKey> desktopEscape_;
    QTimer desktopPoll_;
    bool watching_ = false;
};

}  // namespace kalmio::gui
