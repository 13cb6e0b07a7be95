// "A command is running": counted, so that a command started inside another (an
// evaluation at the end of a transfer) neither ends the outer one nor lets a second
// command in. What the menus show is a separate matter (MenueGesperrt / MenueFrei).
#pragma once

#include <atomic>
#include <functional>
#include <utility>

namespace kalmio {

class CommandGuard {
public:
    bool Running() const { return depth_ > 0; }
    int Depth() const { return depth_; }
    // How many scopes were ever entered: a test's way to see that nothing started.
    long Entered() const { return entered_; }

    // Runs when the outermost command has ended (the GUI frees its menus and carries out
    // a close of the main window that waited for the command).
    void SetIdleHook(std::function<void()> hook) { idle_ = std::move(hook); }

    // Held for the length of one command.
    class Scope {
    public:
        explicit Scope(CommandGuard& g) : g_(&g)
        {
            ++g_->depth_;
            ++g_->entered_;
        }
        Scope(Scope&& other) noexcept : g_(std::exchange(other.g_, nullptr)) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Scope& operator=(Scope&&) = delete;
        ~Scope()
        {
            if (!g_) return;
            if (--g_->depth_ == 0 && g_->idle_) g_->idle_();
        }

    private:
        CommandGuard* g_;
    };

    // Starts a top-level command from a menu, a toolbar, a popup menu, a shortcut or a
    // window close: refused (false, `run` not called) while another command runs.
    bool RunExclusive(const std::function<void()>& run)
    {
        if (Running()) return false;
        Scope scope(*this);
        run();
        return true;
    }

private:
    std::atomic<int> depth_{0};
    std::atomic<long> entered_{0};
    std::function<void()> idle_;
};

}  // namespace kalmio
