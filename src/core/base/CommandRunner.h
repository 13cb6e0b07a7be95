// One running command (a transfer, an online run, a calibration command, the office
// export, a print): while it lives, the command guard is held (no other command can
// start), the stop token belongs to it (cleared when it starts), and the program's
// surroundings for a command are switched on (the Escape watch, the progress display).
// Everything is switched off again when it ends, on every path out.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/base/CommandGuard.h"
#include "core/base/StopToken.h"

namespace kalmio {

struct CommandInfo {
    std::string_view Name;     // "transfer", "online", "calibration save", ...
    bool WatchEscape = false;  // Escape anywhere on the desktop asks the command to stop
};

// What a program switches on while a command runs. The window program watches the Escape
// key and shows progress; the terminal and the tests need nothing.
class CommandSurroundings {
public:
    virtual ~CommandSurroundings() = default;
    virtual void CommandStarted(const CommandInfo& /*info*/) {}
    virtual void CommandEnded(const CommandInfo& /*info*/) {}
    // From now on, until the command ends, Escape anywhere asks it to stop (a command that
    // first waits for input in a dialog of its own and then talks to the instrument).
    virtual void WatchEscape() {}
    // How far the running command has come (`total` 0: unknown).
    virtual void CommandProgress(std::int64_t /*done*/, std::int64_t /*total*/) {}
};

class RunningCommand {
public:
    // Starts a command; nothing (and nothing changed) while another command runs.
    static std::unique_ptr<RunningCommand> TryStart(CommandGuard& guard, StopToken& stop,
                                                    CommandSurroundings* surroundings, CommandInfo info)
    {
        if (guard.Running()) return nullptr;
        return std::unique_ptr<RunningCommand>(new RunningCommand(guard, stop, surroundings, info));
    }

    ~RunningCommand()
    {
        if (surroundings_) surroundings_->CommandEnded(info_);
        // The guard scope is released last: its idle hook may start what waited for the end.
    }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    const CommandInfo& Info() const { return info_; }
    StopToken& Stop() { return stop_; }
    void Progress(std::int64_t done, std::int64_t total)
    {
        if (surroundings_) surroundings_->CommandProgress(done, total);
    }

private:
    RunningCommand(CommandGuard& guard, StopToken& stop, CommandSurroundings* surroundings, CommandInfo info)
        : scope_(guard), stop_(stop), surroundings_(surroundings), info_(info)
    {
        stop_.Clear();  // an old request does not end the new command
        if (surroundings_) surroundings_->CommandStarted(info_);
    }

    CommandGuard::Scope scope_;
    StopToken& stop_;
    CommandSurroundings* surroundings_;
    CommandInfo info_;
};

}  // namespace kalmio
