// The native menu: Qt actions, menus and the menu bar.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "host/widgets/HostMenu.h"

namespace rigwell {

namespace {

// Menu texts are shown as given: a literal "&" is not a mnemonic marker.
QString menuText(const std::string& text) { return QString::fromStdString(text).replace(u'&', QStringLiteral("&&")); }

// The platform's edit commands act on the focused control, as its own key would.
void sendKeysToFocus(const QKeySequence& keys) {
    // The focused widget is looked up at trigger time, so the command reaches whichever control
    // has focus then. With no focus, or a standard key that has no binding on this platform,
    // nothing is sent.
    QWidget* target = QApplication::focusWidget();
    if (!target || keys.isEmpty()) return;
    // Only the first chord of the sequence is sent, with its modifiers split off: Ctrl+C becomes
    // Key_C with ControlModifier.
    const QKeyCombination combination = keys[0];
    // Both events can live on the stack because sendEvent delivers them before it returns and
    // takes no ownership. A press is followed by its release, as with a real key.
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// The text shows the key; the key itself stays with the focused control.
QString withKeyHint(const QString& text, QKeySequence::StandardKey key) {
    // QMenu draws what follows a tab in its shortcut column, so "Copy" becomes "Copy\tCtrl+C"
    // where that is the binding. Calling setShortcut instead would make the action compete with
    // the focused control for the key.
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? text : text + u'\t' + sequence.toString(QKeySequence::NativeText);
}

}  // namespace

HostMenu::HostMenu(QMainWindow* window, QObject* parent) : QObject(parent), window_(window) {}

// The counter is raised before use, so the first id is "menu-item-1". Predefined items, submenus
// and menu bars draw from this one sequence; ids passed in by callers are not checked against it.
std::string HostMenu::nextMenuId() { return "menu-item-" + std::to_string(++menuIdCounter_); }

Result<MenuHandle> HostMenu::createPredefinedMenuItem(std::string_view name) {
    if (!window_) return Result<MenuHandle>::failure("Menus need the main window");
    // The handlers below capture this guarded copy rather than the HostMenu, so triggering an item
    // after the window is gone does nothing.
    QPointer<QMainWindow> window = window_;
    auto* action = new QAction(this);
    // This helper captures the local action by reference and is only called before the method
    // returns. The handler it connects outlives the call, so that one captures just the key, by
    // value.
    const auto editKey = [&](const char* text, QKeySequence::StandardKey key) {
        action->setText(withKeyHint(QString::fromLatin1(text), key));
        QObject::connect(action, &QAction::triggered, action, [key] { sendKeysToFocus(QKeySequence(key)); });
    };
    if (name == "Separator") {
        action->setSeparator(true);
    } else if (name == "CloseWindow") {
        action->setText(QStringLiteral("Close Window"));
        connect(action, &QAction::triggered, action, [window] {
            if (window) window->close();
        });
    } else if (name == "Undo" || name == "Redo") {
        // Not tied to the editor's history; text fields take their own keys.
        action->setText(name == "Undo" ? QStringLiteral("Undo") : QStringLiteral("Redo"));
    } else if (name == "Cut") {
        editKey("Cut", QKeySequence::Cut);
    } else if (name == "Copy") {
        editKey("Copy", QKeySequence::Copy);
    } else if (name == "Paste") {
        editKey("Paste", QKeySequence::Paste);
    } else if (name == "SelectAll") {
        editKey("Select All", QKeySequence::SelectAll);
    } else if (name == "Fullscreen") {
        action->setText(QStringLiteral("Toggle Full Screen"));
        connect(action, &QAction::triggered, action, [window] {
            // Exclusive or flips the full-screen bit alone: a maximized window goes to maximized
            // plus full screen, and the next trigger brings it back to maximized.
            if (window) window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
        });
    } else if (name == "Minimize") {
        action->setText(QStringLiteral("Minimize"));
        connect(action, &QAction::triggered, action, [window] {
            if (window) window->showMinimized();
        });
    } else if (name == "Maximize") {
        action->setText(QStringLiteral("Maximize"));
        connect(action, &QAction::triggered, action, [window] {
            if (!window) return;
            if (window->isMaximized()) window->showNormal();
            else window->showMaximized();
        });
    } else {
        // The action already has this object as its parent, so without the delete each unknown
        // name would leave an unused action behind until the HostMenu is destroyed.
        delete action;
        return Result<MenuHandle>::failure("Unknown predefined menu item: " + std::string(name));
    }
    MenuHandle handle{MenuKind::Predefined, nextMenuId(), action, nullptr, nullptr};
    action->setObjectName(QString::fromStdString(handle.id));
    return Result<MenuHandle>::success(std::move(handle));
}

// Creates a new action parented to this object. It stays here until createSubmenu moves it under a
// menu, which then decides its lifetime.
Result<MenuHandle> HostMenu::createMenuItem(std::string id, std::string text, const QKeySequence& shortcut,
                                            std::function<void()> action) {
    if (!window_) return Result<MenuHandle>::failure("Menus need the main window");
    auto* item = new QAction(menuText(text), this);
    // The id is copied into the object name here, before the return statement moves it into the
    // handle.
    item->setObjectName(QString::fromStdString(id));
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    // The callback moves into the connection and lives as long as the item. An empty function is
    // accepted and makes the item do nothing.
    connect(item, &QAction::triggered, item, [action = std::move(action)] {
        if (action) action();
    });
    return Result<MenuHandle>::success(MenuHandle{MenuKind::MenuItem, std::move(id), item, nullptr, nullptr});
}

// Creates no action and connects nothing: the command's existing connections do the work when it
// is triggered. Its parent is left unchanged, which is how createSubmenu later tells it apart from
// an action made here.
Result<MenuHandle> HostMenu::createMenuItem(std::string id, std::string text, const QKeySequence& shortcut,
                                            QAction* command) {
    if (!window_) return Result<MenuHandle>::failure("Menus need the main window");
    if (!command) return Result<MenuHandle>::failure("No action for menu item " + id);
    command->setText(menuText(text));
    command->setObjectName(QString::fromStdString(id));
    if (!shortcut.isEmpty()) command->setShortcut(shortcut);
    return Result<MenuHandle>::success(MenuHandle{MenuKind::MenuItem, std::move(id), command, nullptr, nullptr});
}

Result<MenuHandle> HostMenu::createSubmenu(std::string text, std::vector<MenuEntry> items) {
    if (!window_) return Result<MenuHandle>::failure("Menus need the main window");
    // Check every entry before building, so a failure leaves nothing behind.
    for (const auto& entry : items) {
        if (const auto* handle = std::get_if<MenuHandle>(&entry)) {
            // A submenu is judged by its menu pointer and an item by its action pointer, since
            // those are what the second pass uses. A menu bar is refused whatever its state, as it
            // cannot be nested.
            const bool alive = handle->kind == MenuKind::Submenu ? !handle->menu.isNull()
                               : handle->kind == MenuKind::Menu  ? false
                                                                 : !handle->action.isNull();
            if (!alive) return Result<MenuHandle>::failure("Cannot put menu object " + handle->id + " in a submenu");
        }
    }
    // The window owns the menu until createMenuBar or an enclosing createSubmenu takes it over, so
    // a submenu that is never placed is deleted with the window.
    auto* menu = new QMenu(menuText(text), window_);
    for (auto& entry : items) {
        if (auto* handle = std::get_if<MenuHandle>(&entry)) {
            if (handle->kind == MenuKind::Submenu) {
                // The flags are passed on explicitly because setParent with only a parent clears
                // the window type, and the menu would stop being a popup. The new parent makes
                // nested menus go away together with the outer one.
                handle->menu->setParent(menu, handle->menu->windowFlags());
                menu->addMenu(handle->menu);
            } else {
                // What this object made goes with the menu; a caller's action stays the caller's.
                if (handle->action->parent() == this) handle->action->setParent(menu);
                menu->addAction(handle->action);
            }
        } else {
            auto& inlineItem = std::get<InlineMenuItem>(entry);
            if (inlineItem.command) {
                auto adopted = createMenuItem(std::move(inlineItem.id), std::move(inlineItem.text), inlineItem.shortcut,
                                              inlineItem.command);
                // The result is used unchecked because this overload fails only without a window
                // or a command, and both have been ruled out by now.
                menu->addAction(adopted.value().action);
                continue;
            }
            auto created = createMenuItem(std::move(inlineItem.id), std::move(inlineItem.text), inlineItem.shortcut,
                                          std::move(inlineItem.action));
            // Moves the new action from this object to the menu, so it is deleted with the menu
            // instead of piling up here when menu bars are replaced.
            created.value().action->setParent(menu);
            menu->addAction(created.value().action);
        }
    }
    MenuHandle handle{MenuKind::Submenu, nextMenuId(), menu->menuAction(), menu, nullptr};
    menu->setObjectName(QString::fromStdString(handle.id));
    return Result<MenuHandle>::success(std::move(handle));
}

// All handles are checked before the bar is made, so a wrong kind or an already deleted menu
// returns an error and reparents nothing. The bar then becomes the parent of its submenus, which
// lets a later replacement delete the whole tree.
Result<MenuHandle> HostMenu::createMenuBar(std::vector<MenuHandle> submenus) {
    if (!window_) return Result<MenuHandle>::failure("Menus need the main window");
    for (const auto& submenu : submenus)
        if (submenu.kind != MenuKind::Submenu || !submenu.menu)
            return Result<MenuHandle>::failure("Only submenus go in a menu bar: " + submenu.id);
    auto* bar = new QMenuBar(window_);
    bar->hide();  // until it is installed
    for (const auto& submenu : submenus) {
        submenu.menu->setParent(bar, submenu.menu->windowFlags());
        bar->addMenu(submenu.menu);
    }
    MenuHandle handle{MenuKind::Menu, nextMenuId(), nullptr, nullptr, bar};
    bar->setObjectName(QString::fromStdString(handle.id));
    return Result<MenuHandle>::success(std::move(handle));
}

Result<void> HostMenu::setApplicationMenu(const MenuHandle& menuBar) {
    if (!window_) return Result<void>::failure("Menus need the main window");
    // The pointer test also catches a handle whose bar has since been deleted, for instance one
    // that was replaced by an earlier call.
    if (menuBar.kind != MenuKind::Menu || !menuBar.menuBar)
        return Result<void>::failure("Not a menu bar: " + menuBar.id);
    // The window deletes the bar it replaces, with its menus and items.
    window_->setMenuBar(menuBar.menuBar);
    // createMenuBar hid the bar explicitly, and Qt keeps such a widget hidden when its parent is
    // shown, so it has to be shown here.
    menuBar.menuBar->show();
    return Result<void>::success();
}

}  // namespace rigwell
