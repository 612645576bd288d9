#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rigwell {

// Ends a store subscription when destroyed, so a view that goes away stops
// being called without having to remember to unsubscribe.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    ~Subscription() { reset(); }

    void reset() {
        if (cancel_) std::exchange(cancel_, {})();
    }

private:
    std::function<void()> cancel_;
};

// The pattern every store follows: one record of fields (`State`), named
// operations in the derived class that change fields and then call notify(),
// and assign() for a bulk change of several fields with one notification.
// Subscribers are called synchronously, after the fields have been replaced.
template <class State>
class Store {
public:
    using Listener = std::function<void()>;

    Store() : listeners_(std::make_shared<ListenerList>()) {}
    explicit Store(State initial) : state_(std::move(initial)), listeners_(std::make_shared<ListenerList>()) {}
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    virtual ~Store() = default;

    const State& state() const { return state_; }

    // Counts notifications: equal revisions mean the fields have not changed
    // since, so a view may keep what it drew from them.
    std::uint64_t revision() const { return revision_; }

    // The returned handle unsubscribes when it is destroyed. It may outlive the store.
    [[nodiscard]] Subscription subscribe(Listener listener) {
        auto entry = std::make_shared<Listener>(std::move(listener));
        listeners_->push_back(entry);
        std::weak_ptr<ListenerList> weakList = listeners_;
        std::weak_ptr<Listener> weakEntry = entry;
        return Subscription([weakList, weakEntry] {
            auto list = weakList.lock();
            auto target = weakEntry.lock();
            if (!target) return;
            *target = Listener{};  // a notification already under way skips it
            if (!list) return;
            list->erase(std::remove(list->begin(), list->end(), target), list->end());
        });
    }

    // Bulk assignment: `change` edits the record, then subscribers hear once.
    template <class Change>
    void assign(Change&& change) {
        std::forward<Change>(change)(state_);
        notify();
    }

    // Back to the defaults, with one notification (editor reload).
    void reset() { assign([](State& s) { s = State{}; }); }

protected:
    // Direct access for operations that deliberately do not notify
    // (the history's applying flag).
    State& mutableState() { return state_; }

    // Brings values derived from the fields up to date before anyone hears of
    // the change (the skeleton's world transforms).
    virtual void refreshDerived() {}

    void notify() {
        refreshDerived();
        ++revision_;
        // Copy first: a listener may subscribe or unsubscribe while we call out.
        const ListenerList current = *listeners_;
        for (const auto& listener : current) {
            if (listener && *listener) (*listener)();
        }
    }

    State state_;

private:
    using ListenerList = std::vector<std::shared_ptr<Listener>>;
    std::shared_ptr<ListenerList> listeners_;
    std::uint64_t revision_ = 0;
};

}  // namespace rigwell
