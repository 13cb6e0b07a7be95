#include "gui/app/CommandThread.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "gui/app/DeferredSync.h"

namespace kalmio::gui {

namespace {

// A call a procedure hands to the window thread: one it waits for, or the end of a
// procedure (nobody waits for that).
struct PendingCall {
    std::function<void()> run;
    bool waited = true;
    bool done = false;
    std::exception_ptr error;
};

std::mutex g_mutex;
std::condition_variable g_changed;
std::deque<std::shared_ptr<PendingCall>> g_calls;
// Calls carried out whose views are still catching up in parts (the procedure waits on).
std::deque<std::shared_ptr<PendingCall>> g_catchingUp;
CommandThread* g_instance = nullptr;
// Procedures waiting for a window-thread call (0 or 1: there is one command thread).
std::atomic<int> g_parked{0};

// The procedure waiting for `call` goes on.
void Complete(const std::shared_ptr<PendingCall>& call)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        --g_parked;
        call->done = true;
    }
    g_changed.notify_all();
}

void Queue(std::shared_ptr<PendingCall> call)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_calls.push_back(std::move(call));
    }
    g_changed.notify_all();
}

}  // namespace

CommandThread::CommandThread()
{
    Q_ASSERT(!g_instance);
    g_instance = this;
    thread_.setObjectName(QStringLiteral("KALMIO commands"));
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

CommandThread::~CommandThread()
{
    WaitUntilIdle();
    thread_.quit();
    thread_.wait();
    g_instance = nullptr;
}

CommandThread* CommandThread::Instance() { return g_instance; }

bool CommandThread::OnCommandThread()
{
    return g_instance && QThread::currentThread() == &g_instance->thread_;
}

bool CommandThread::ProcedureWaiting()
{
    return g_instance && !OnCommandThread() && g_instance->procedureRunning_.load() && g_parked.load() > 0;
}

bool CommandThread::SessionReadable()
{
    if (OnCommandThread()) return g_instance->procedureRunning_.load();
    if (!g_instance) return true;
    return !g_instance->procedureRunning_.load() || g_parked.load() > 0;
}

bool CommandThread::Start(std::unique_ptr<RunningCommand> command, std::function<void()> procedure,
                          std::function<void()> finished)
{
    if (busy_.load() || !command) return false;
    busy_ = true;
    procedureRunning_ = true;
    struct Run {
        std::unique_ptr<RunningCommand> command;
        std::function<void()> procedure, finished;
    };
    auto run = std::make_shared<Run>(Run{std::move(command), std::move(procedure), std::move(finished)});
    QMetaObject::invokeMethod(
        worker_,
        [this, run] {
            try {
                if (run->procedure) run->procedure();
            } catch (const std::exception& e) {
                qCritical("A command ended with an unexpected error: %s", e.what());
            } catch (...) {
                qCritical("A command ended with an unexpected error.");
            }
            procedureRunning_ = false;
            auto end = std::make_shared<PendingCall>();
            end->waited = false;
            end->run = [this, run] {
                if (run->finished) run->finished();
                busy_ = false;
                run->command.reset();   // the guard is released: menus free, a waiting close runs
                emit Idle();
            };
            Queue(std::move(end));
            QMetaObject::invokeMethod(this, &CommandThread::RunWaiting, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return true;
}

void CommandThread::OnWindowThreadLater(std::function<void()> f)
{
    if (!OnCommandThread()) {
        f();
        return;
    }
    auto call = std::make_shared<PendingCall>();
    call->run = std::move(f);
    call->waited = false;
    Queue(std::move(call));
    QMetaObject::invokeMethod(g_instance, &CommandThread::RunWaiting, Qt::QueuedConnection);
}

void CommandThread::CallAndWait(const std::function<void()>& f)
{
    auto call = std::make_shared<PendingCall>();
    call->run = f;
    ++g_parked;   // the window thread takes it back before the procedure goes on
    Queue(call);
    QMetaObject::invokeMethod(g_instance, &CommandThread::RunWaiting, Qt::QueuedConnection);
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        g_changed.wait(lock, [&] { return call->done; });
    }
    if (call->error) std::rethrow_exception(call->error);
}

void CommandThread::RunWaiting()
{
    // The calls waiting now. One that a procedure queues meanwhile (its next call, as soon
    // as this one has answered) waits for its own turn of the event loop: a procedure that
    // makes call after call does not keep the windows' other events waiting.
    std::size_t waiting = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        waiting = g_calls.size();
    }
    for (; waiting > 0; --waiting) {
        std::shared_ptr<PendingCall> call;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (g_calls.empty()) return;
            call = std::move(g_calls.front());
            g_calls.pop_front();
        }
        try {
            call->run();
        } catch (...) {
            if (!call->waited) throw;
            call->error = std::current_exception();
        }
        // Views marked out of date by the call catch up while the session is still theirs; a
        // view that catches up in parts (a long list) keeps the procedure waiting until it
        // has, while the windows' other events go on between the parts.
        const bool upToDate = DeferredSync::UpdateAllNow();
        if (!call->waited) continue;
        if (upToDate) {
            Complete(call);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_catchingUp.push_back(call);
        }
        QMetaObject::invokeMethod(this, &CommandThread::CatchUp, Qt::QueuedConnection);
    }
}

void CommandThread::CatchUp()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_catchingUp.empty()) return;
    }
    if (!DeferredSync::UpdateAllNow()) {
        QMetaObject::invokeMethod(this, &CommandThread::CatchUp, Qt::QueuedConnection);
        return;
    }
    std::deque<std::shared_ptr<PendingCall>> caughtUp;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        caughtUp.swap(g_catchingUp);
    }
    for (const auto& call : caughtUp) Complete(call);
}

void CommandThread::WaitUntilIdle()
{
    while (busy_.load()) {
        RunWaiting();
        CatchUp();
        std::unique_lock<std::mutex> lock(g_mutex);
        g_changed.wait_for(lock, std::chrono::milliseconds(10),
                           [&] { return !g_calls.empty() || !g_catchingUp.empty() || !busy_.load(); });
    }
    RunWaiting();
}

}  // namespace kalmio::gui
