// Many change notices within one turn of the event loop give one update of a view.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class DeferredSync {
public:
    DeferredSync(QObject* owner, std::function<void()> update) : owner_(owner), update_(std::move(update)) {}

    // The view is out of date: update it at the next turn of the event loop.
    void Mark()
    {
        dirty_ = true;
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, owner_, [this] {
            pending_ = false;
            if (dirty_) update_();
        });
    }
    bool Dirty() const { return dirty_; }
    // The view was just brought up to date.
    void Clear() { dirty_ = false; }

private:
    QObject* owner_;
    std::function<void()> update_;
    bool dirty_ = false;
    bool pending_ = false;
};
