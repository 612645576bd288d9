#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Store.h"

namespace rigwell {

// The menu's two export items reach the export flows through these events.
inline constexpr std::string_view kExportSpineEvent = "rigwell:file-export-spine";
inline constexpr std::string_view kExportVideoEvent = "rigwell:file-export-video";

// In-process editor events without payload: the root sends them, views
// listen. Delivery is synchronous, in the order the listeners registered.
class EditorEvents {
public:
    using Listener = std::function<void()>;

    EditorEvents();

    // The returned handle stops the listener when it is destroyed; it may
    // outlive this object.
    [[nodiscard]] Subscription listen(std::string_view name, Listener listener);
    void send(std::string_view name);

private:
    using ListenerList = std::vector<std::shared_ptr<Listener>>;
    using Registry = std::map<std::string, ListenerList, std::less<>>;
    std::shared_ptr<Registry> registry_;
};

}  // namespace rigwell
