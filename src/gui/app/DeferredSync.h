// Many change notices within one turn of the event loop give one update of a view.
// A view reads the session only where the session is the window thread's
// (CommandThread::SessionReadable): while a procedure runs on the command thread, an
// update waits until the procedure hands the window thread a call, or ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <set>
#include <utility>

#include "gui/app/CommandThread.h"

class DeferredSync {
public:
    DeferredSync(QObject* owner, std::function<void()> update) : owner_(owner), update_(std::move(update))
    {
        All().insert(this);
    }
    ~DeferredSync() { All().erase(this); }
    DeferredSync(const DeferredSync&) = delete;
    DeferredSync& operator=(const DeferredSync&) = delete;

    // The view is out of date: update it at the next turn of the event loop.
    void Mark()
    {
        dirty_ = true;
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, owner_, [this] {
            pending_ = false;
            if (dirty_ && Readable()) update_();
        });
    }
    bool Dirty() const { return dirty_; }
    // The view was just brought up to date.
    void Clear() { dirty_ = false; }

    // Brings every out-of-date view up to date now (the window thread, where the session
    // is readable: inside a call of the command thread, or after its procedure ended).
    static void UpdateAllNow()
    {
        if (!Readable()) return;
        const std::set<DeferredSync*> all = All();
        for (DeferredSync* sync : all)
            if (All().count(sync) && sync->dirty_) sync->update_();
    }
    // May the window thread read the session now?
    static bool Readable() { return kalmio::gui::CommandThread::SessionReadable(); }

private:
    static std::set<DeferredSync*>& All()
    {
        static std::set<DeferredSync*> all;
        return all;
    }

    QObject* owner_;
    std::function<void()> update_;
    bool dirty_ = false;
    bool pending_ = false;
};
