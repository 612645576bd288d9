#pragma once

#include <functional>
#include <optional>

#include "base/Result.h"

class QAction;
class QMenu;

namespace rigwell {

class HostMenu;

// The editor's actions that the menu shows as its command items; the root
// hands them over. A missing one leaves the menu unbuilt.
struct MenuActions {
    QAction* newProject = nullptr;
    QAction* save = nullptr;
    QAction* saveAs = nullptr;
    QAction* open = nullptr;
    QAction* exportSpine = nullptr;
    QAction* exportVideo = nullptr;
    QAction* exportGif = nullptr;
    QAction* exportFrames = nullptr;
    QAction* transparentVideo = nullptr;
    QAction* exportSettings = nullptr;
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* reload = nullptr;
    QAction* toggleBoneIndicators = nullptr;
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* onionSkin = nullptr;
    QAction* newAnimation = nullptr;
    QAction* duplicateAnimation = nullptr;
    QAction* renameAnimation = nullptr;
    QAction* deleteAnimation = nullptr;
    // Keeps the animations to switch to at the end of the Animation menu.
    std::function<void(QMenu*)> listAnimations;
    // Fills File > Open Recent each time it opens.
    std::function<void(QMenu*)> fillRecent;
};

// Builds the File, Edit, View, Animation and Window menus through the host's menu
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
