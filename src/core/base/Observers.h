// Observers of one kind of event: any number, each added with a Subscription that removes
// it again when the subscription ends (RAII). Notify calls the observers present when it
// starts, in the order they were added; one that is removed meanwhile (by an observer
// that ran before it) is not called. An observer may add observers or end subscriptions,
// its own too, while it runs. A subscription may outlive the list it was taken from.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kalmio {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            Reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Ends the subscription now (nothing when it has ended already).
    void Reset()
    {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    bool Active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

template <class... Args>
class ObserverList {
public:
    using Observer = std::function<void(Args...)>;

    [[nodiscard]] Subscription Add(Observer observer)
    {
        auto entry = std::make_shared<Entry>(std::move(observer));
        {
            std::lock_guard lock(state_->mutex);
            state_->entries.push_back(entry);
        }
        return Subscription([weakState = std::weak_ptr<State>(state_), weakEntry = std::weak_ptr<Entry>(entry)] {
            const std::shared_ptr<State> state = weakState.lock();
            const std::shared_ptr<Entry> entry = weakEntry.lock();
            if (!state || !entry) return;
            std::lock_guard lock(state->mutex);
            entry->removed = true;
            std::erase(state->entries, entry);
        });
    }

    void Notify(Args... args)
    {
        std::vector<std::shared_ptr<Entry>> present;
        {
            std::lock_guard lock(state_->mutex);
            present = state_->entries;
        }
        for (const std::shared_ptr<Entry>& entry : present) {
            {
                std::lock_guard lock(state_->mutex);
                if (entry->removed) continue;
            }
            entry->observer(args...);
        }
    }

    std::size_t Size() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->entries.size();
    }

private:
    struct Entry {
        explicit Entry(Observer o) : observer(std::move(o)) {}
        Observer observer;
        bool removed = false;  // guarded by State::mutex
    };
    struct State {
        mutable std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kalmio
