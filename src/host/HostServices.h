#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/DialogOptions.h"
#include "host/NativeDesktop.h"
#include "host/Result.h"

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace rigwell {

enum class MenuKind { MenuItem, Predefined, Submenu, Menu };

// A menu object created through HostServices: the host-side resource and the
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
    std::optional<std::string> accelerator;  // e.g. "CmdOrCtrl+S"
    std::function<void()> action;
};

using MenuEntry = std::variant<MenuHandle, InlineMenuItem>;

// The native services the editor may call, and the permission rule over
// them. One instance lives for the whole run (it survives an editor reload),
// so the set of permitted paths does too.
//
// Every request answers through a Completion that runs later on the UI
// thread: the editor keeps processing events meanwhile. File reads and writes
// run one at a time, in the order they were asked for, on a worker thread, so
// their answers also arrive in that order.
//
// Path rule: no path is readable or writable at start-up; each path an open
// or save dialog answers becomes readable, writable and openable for the rest
// of the run, compared as the exact text the dialog gave. Anything else is
// refused with an error, and the file is not touched.
class HostServices : public QObject {
    Q_OBJECT
public:
    // `window` parents the dialogs and receives the application menu; it may
    // be null where no window exists (the menu operations then fail). Without
    // a `desktop`, Qt's dialogs and desktop services are used.
    explicit HostServices(QMainWindow* window, std::unique_ptr<NativeDesktop> desktop = nullptr,
                          QObject* parent = nullptr);
    ~HostServices() override;

    // Swaps the desktop side (tests script the dialogs this way).
    void setDesktop(std::unique_ptr<NativeDesktop> desktop);

    // --- dialog ---
    // Answers the chosen paths; empty when the user cancelled.
    void openFileDialog(OpenDialogOptions options, Completion<std::vector<std::string>> done);
    // Answers the chosen path exactly as the dialog gave it, or none.
    void saveFileDialog(SaveDialogOptions options, Completion<std::optional<std::string>> done);
    // Not awaited; its own failure goes unnoticed.
    void showMessage(const std::string& text);

    // --- fs ---
    void readFile(std::string path, Completion<QByteArray> done);
    // The content decoded as UTF-8: a leading byte-order mark dropped,
    // malformed sequences replaced by U+FFFD. Files over 2 GB are refused.
    void readTextFile(std::string path, Completion<std::string> done);
    // Create or replace, crash-safe: the new content goes to a temporary
    // file beside the target, is flushed and renamed over it. On failure
    // the old file stays exactly as it was.
    void writeFile(std::string path, QByteArray bytes, Completion<void> done);
    // The UTF-8 text, without a byte-order mark; otherwise as writeFile.
    void writeTextFile(std::string path, std::string text, Completion<void> done);

    // --- opener ---
    // Opens a permitted file with its associated desktop program.
    void openPath(std::string path, Completion<void> done = {});

    // Whether the path rule accepts the path.
    bool isPathPermitted(const std::string& path) const;

    // --- menu --- (synchronous; the menu is built once, on the UI thread)
    // Names: "Separator", "CloseWindow", "Undo", "Redo", "Cut", "Copy",
    // "Paste", "SelectAll", "Fullscreen", "Minimize", "Maximize".
    Result<MenuHandle> createPredefinedMenuItem(std::string_view name);
    // The action runs each time the item is activated (click or accelerator).
    Result<MenuHandle> createMenuItem(std::string id, std::string text, std::optional<std::string> accelerator,
                                      std::function<void()> action);
    Result<MenuHandle> createSubmenu(std::string text, std::vector<MenuEntry> items);
    Result<MenuHandle> createMenuBar(std::vector<MenuHandle> submenus);
    // Installs the bar as the main window's menu; the bar it replaces is
    // discarded with everything in it.
    Result<void> setApplicationMenu(const MenuHandle& menuBar);

private:
    template <class T>
    void answer(Completion<T> done, Result<T> result);
    // Runs `work` on the file thread and answers on the UI thread.
    template <class T, class Work>
    void runFileRequest(std::string path, Completion<T> done, Work work);
    void permit(const std::string& path);
    std::string nextMenuId();

    QPointer<QMainWindow> window_;
    std::unique_ptr<NativeDesktop> desktop_;
    std::set<std::string> permittedPaths_;
    int menuIdCounter_ = 0;
    QThreadPool fileThread_;
};

}  // namespace rigwell
