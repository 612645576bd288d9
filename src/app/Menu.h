#pragma once

#include <functional>
#include <optional>

#include "base/Result.h"

namespace rigwell {

class HostMenu;

// What the menu's command items run; the root hands these over.
struct MenuActions {
    std::function<void()> save;
    std::function<void()> saveAs;
    std::function<void()> open;
    std::function<void()> exportSpine;
    std::function<void()> exportVideo;
    std::function<void()> toggleBoneIndicators;
    std::function<void()> reload;
};

// Builds the File, Edit, View and Window menus through the host's menu
// operations and installs them as the application menu.
Result<void> buildApplicationMenu(HostMenu& host, const MenuActions& actions);

// Installs the menu at most once: later calls answer the first call's result
// and build nothing. A reloaded editor has a fresh installer.
class MenuInstaller {
public:
    const Result<void>& install(HostMenu& host, const MenuActions& actions);

private:
    std::optional<Result<void>> result_;
};

}  // namespace rigwell
