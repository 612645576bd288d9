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

// Which fields of a store a notification concerns: a bit set whose bits each
// store names (its `Field` enum). A subscriber tests the bits it cares about
// rather than keeping a copy of the state to compare.
using ChangeMask = std::uint32_t;
inline constexpr ChangeMask kAllFields = ~ChangeMask{0};

struct StoreAccess;
struct Stores;
class HistoryStore;

// The pattern every store follows: one record of fields (`State`), named
// operations in the derived class that change fields and then call notify()
// with the bits of what they changed. Subscribers are called synchronously,
// after the fields have been replaced. Bulk assignment is for the store
// itself and the model's document edits, never for views or io.
template <class State>
class Store {
public:
    using Listener = std::function<void(ChangeMask)>;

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
    [[nodiscard]] Subscription subscribe(Listener listener) { return add(std::move(listener)); }

    // For a subscriber that redoes all its work on any change.
    [[nodiscard]] Subscription subscribe(std::function<void()> listener) {
        return add([listener = std::move(listener)](ChangeMask) { listener(); });
    }

protected:
    // The history puts snapshots back and Stores replaces whole documents;
    // StoreAccess is the tests' and benchmarks' way to set up state.
    friend class HistoryStore;
    friend struct Stores;
    friend struct StoreAccess;

    // Bulk assignment: `change` edits the record, then subscribers hear once
    // that `changed` did.
    template <class Change>
    void assign(Change&& change, ChangeMask changed = kAllFields) {
        std::forward<Change>(change)(state_);
        notify(changed);
    }

    // Back to the defaults, with one notification (editor reload).
    void reset() { assign([](State& s) { s = State{}; }); }

    // Direct access for operations that deliberately do not notify
    // (the history's applying flag).
    State& mutableState() { return state_; }

    // Brings values derived from the fields up to date before anyone hears of
    // the change (the skeleton's world transforms).
    virtual void refreshDerived(ChangeMask) {}

    void notify(ChangeMask changed = kAllFields) {
        if (changed == 0) return;
        refreshDerived(changed);
        ++revision_;
        // Copy first: a listener may subscribe or unsubscribe while we call out.
        const ListenerList current = *listeners_;
        for (const auto& listener : current) {
            if (listener && *listener) (*listener)(changed);
        }
    }

    State state_;

private:
    using ListenerList = std::vector<std::shared_ptr<Listener>>;

    Subscription add(Listener listener) {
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

    std::shared_ptr<ListenerList> listeners_;
    std::uint64_t revision_ = 0;
};

}  // namespace rigwell
