// The command thread: the commands that talk to an instrument or an office suite run their
// procedures here, so that the window thread only shows and never waits on a line. The
// procedures reach the windows through OnWindowThread: the call runs on the window thread
// and the procedure waits for its answer (a question, a file dialog, a view update).
//
// Who touches the session when: while a procedure runs, the session is the command
// thread's; the window thread reads it only inside a call the procedure made
// (SessionReadable()), and again once the procedure has ended.
#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/base/CommandRunner.h"

namespace kalmio::gui {

class CommandThread final : public QObject {
    Q_OBJECT
public:
    CommandThread();
    // Waits for a running procedure (carrying out the window-thread calls it makes while
    // it ends) and stops the thread.
    ~CommandThread() override;
    CommandThread(const CommandThread&) = delete;
    CommandThread& operator=(const CommandThread&) = delete;

    // The one instance of the program (nothing when none exists).
    static CommandThread* Instance();
    QThread* Thread() { return &thread_; }

    // Runs `procedure` on the command thread while `command` is held; afterwards, on the
    // window thread, `finished` runs and then `command` is released (the guard's idle hook
    // frees the menus). Window thread only; false (nothing run) while a procedure runs.
    bool Start(std::unique_ptr<RunningCommand> command, std::function<void()> procedure,
               std::function<void()> finished = {});
    // A procedure has been started and its end not yet carried out on the window thread.
    bool Busy() const { return busy_.load(); }
    // Window thread: waits until the running procedure has ended and its end has been
    // carried out, running the window-thread calls it makes meanwhile. No window messages
    // run. For the end of the program and for tests.
    void WaitUntilIdle();

    // True on the command thread.
    static bool OnCommandThread();
    // True where the session may be read: on the window thread while no procedure runs,
    // or while the running procedure waits for a window-thread call.
    static bool SessionReadable();
    // True on the window thread while the running procedure waits for a call there: a view
    // may then catch up in parts (DeferredSync), and the procedure waits until it has.
    static bool ProcedureWaiting();

    // Runs `f` on the window thread and returns its result; the calling procedure waits.
    // Called on the window thread, `f` simply runs.
    template <class F>
    static auto OnWindowThread(F&& f) -> std::invoke_result_t<F&>
    {
        using R = std::invoke_result_t<F&>;
        if (!OnCommandThread()) return f();
        if constexpr (std::is_void_v<R>) {
            CallAndWait([&] { f(); });
        } else {
            std::optional<R> result;
            CallAndWait([&] { result.emplace(f()); });
            return std::move(*result);
        }
    }

    // Runs `f` on the window thread after the calls queued before it, without waiting for
    // it: for what only shows and reads nothing of the session (a progress figure). Called
    // on the window thread, `f` simply runs.
    static void OnWindowThreadLater(std::function<void()> f);

signals:
    // A procedure's end has been carried out (window thread).
    void Idle();

private:
    static void CallAndWait(const std::function<void()>& f);
    // Window thread: runs the calls and ends that are waiting.
    void RunWaiting();
    // Window thread: lets the procedure go on once the views its call left out of date have
    // caught up.
    void CatchUp();

    QThread thread_;
    QObject* worker_ = nullptr;   // lives on the command thread; procedures are queued to it
    std::atomic<bool> busy_{false};               // started, end not yet carried out
    std::atomic<bool> procedureRunning_{false};   // the procedure has the session
};

}  // namespace kalmio::gui
