/*
 * Keeps listeners by event name and calls them one after another on the sender's stack. Each
 * registration is a shared entry that its handle can empty in place, which also reaches a send
 * already working from its copied list.
 */
#include "views/EditorEvents.h"

#include <algorithm>

namespace rigwell {

EditorEvents::EditorEvents() : registry_(std::make_shared<Registry>()) {}

Subscription EditorEvents::listen(std::string_view name, Listener listener) {
    auto entry = std::make_shared<Listener>(std::move(listener));
    (*registry_)[std::string(name)].push_back(entry);
    // Weak references let the handle run after the registry is gone: a failed lock simply ends the
    // clean-up.
    std::weak_ptr<Registry> weakRegistry = registry_;
    std::weak_ptr<Listener> weakEntry = entry;
    return Subscription([weakRegistry, weakEntry, key = std::string(name)] {
        auto target = weakEntry.lock();
        if (!target) return;
        *target = Listener{};  // a delivery already under way skips it
        auto registry = weakRegistry.lock();
        if (!registry) return;
        const auto found = registry->find(key);
        if (found == registry->end()) return;
        auto& list = found->second;
        // Compares pointers, so registering the same callable twice gives two independent entries.
        list.erase(std::remove(list.begin(), list.end(), target), list.end());
    });
}

void EditorEvents::send(std::string_view name) {
    const auto found = registry_->find(name);
    if (found == registry_->end()) return;
    // Copy first: a listener may register or unregister while we call out.
    const ListenerList current = found->second;
    for (const auto& listener : current) {
        if (listener && *listener) (*listener)();
    }
}

}  // namespace rigwell
