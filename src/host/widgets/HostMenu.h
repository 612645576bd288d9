#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Result.h"

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace rigwell {

enum class MenuKind { MenuItem, Predefined, Submenu, Menu };

// A menu object created through HostMenu: the host-side resource and the
// item's id. The pointers go null if Qt deletes the object (a replaced menu
// bar takes its submenus and items with it).
struct MenuHandle {
    MenuKind kind = MenuKind::MenuItem;
    std::string id;
    QPointer<QAction> action;    // MenuItem, Predefined; a Submenu's entry action
    QPointer<QMenu> menu;        // Submenu
    QPointer<QMenuBar> menuBar;  // Menu
};

// A command item given inline to createSubmenu.
struct InlineMenuItem {
    std::string id;
    std::string text;
    QKeySequence shortcut;  // none when empty
    std::function<void()> action;
    // An action the caller owns to show instead of a new one; `action` is
    // then not used. It keeps its owner and its own shortcuts when no
    // shortcut is given.
    QAction* command = nullptr;
};

using MenuEntry = std::variant<MenuHandle, InlineMenuItem>;

// The native menu bar of the main window, built once on the UI thread. Kept
// apart from the file services so that tools without a window need no widgets.
class HostMenu : public QObject {
public:
    // `window` receives the application menu; without one every operation fails.
    // The actions it creates belong to this object.
    explicit HostMenu(QMainWindow* window, QObject* parent = nullptr);

    // Names: "Separator", "CloseWindow", "Undo", "Redo", "Cut", "Copy",
    // "Paste", "SelectAll", "Fullscreen", "Minimize", "Maximize".
    Result<MenuHandle> createPredefinedMenuItem(std::string_view name);
    // The action runs each time the item is activated (click or shortcut).
    Result<MenuHandle> createMenuItem(std::string id, std::string text, const QKeySequence& shortcut,
                                      std::function<void()> action);
    // Shows the caller's own action as the item: id, text and shortcut (when
    // not empty) are set on it, and it stays the caller's (a replaced menu
    // bar leaves it).
    Result<MenuHandle> createMenuItem(std::string id, std::string text, const QKeySequence& shortcut,
                                      QAction* command);
    Result<MenuHandle> createSubmenu(std::string text, std::vector<MenuEntry> items);
    Result<MenuHandle> createMenuBar(std::vector<MenuHandle> submenus);
    // Installs the bar as the main window's menu; the bar it replaces is
    // discarded with everything in it.
    Result<void> setApplicationMenu(const MenuHandle& menuBar);

private:
    std::string nextMenuId();

    QPointer<QMainWindow> window_;
    int menuIdCounter_ = 0;
};

}  // namespace rigwell
