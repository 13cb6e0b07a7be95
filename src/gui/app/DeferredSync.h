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
    DeferredSync(QObject* owner, std::function<void()> update)
        : DeferredSync(owner, InParts{[update = std::move(update)] {
              update();
              return true;
          }})
    {
    }
    // A view whose update is long (a list of many rows) may bring itself up to date in
    // parts: `Part` does one part and answers whether the view is up to date now. Where a
    // procedure waits for the window thread, it goes on only once every part is done
    // (CommandThread); elsewhere the next part follows at the next turn of the loop.
    struct InParts {
        std::function<bool()> Part;
    };
    DeferredSync(QObject* owner, InParts update) : owner_(owner), update_(std::move(update.Part))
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
            if (dirty_ && Readable() && !update_()) Mark();
        });
    }
    bool Dirty() const { return dirty_; }
    // The view was just brought up to date.
    void Clear() { dirty_ = false; }

    // Brings every out-of-date view up to date now, or a part of the way for a view that
    // updates in parts (the window thread, where the session is readable: inside a call of
    // the command thread, or after its procedure ended). True when every view is up to date.
    static bool UpdateAllNow()
    {
        if (!Readable()) return false;
        bool upToDate = true;
        const std::set<DeferredSync*> all = All();
        for (DeferredSync* sync : all)
            if (All().count(sync) && sync->dirty_ && !sync->update_()) upToDate = false;
        return upToDate;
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
    std::function<bool()> update_;   // true: up to date (the view calls Clear())
    bool dirty_ = false;
    bool pending_ = false;
};
