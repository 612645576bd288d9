/*
 * Turns the editor's actions into the application's menu bar, one host call at a time. Each call
 * yields either a handle or an error text; handles are collected into submenus, the submenus into
 * a bar, and the bar goes to the host as the last step. The first failing call ends the build and
 * its text becomes the result. Building from the leaves upwards matters, because a submenu takes
 * the handles of its entries when it is created. The installer at the end wraps the build and
 * keeps its outcome, success or failure.
 */
#include "app/Menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "host/widgets/HostMenu.h"

namespace rigwell {

namespace {

// Runs the steps in order and stops at the first failure.
template <class T>
bool take(Result<T> result, T& into, std::string& error) {
    // On failure `into` stays as it was and `error` is overwritten, so callers can chain steps
    // with || and the steps after the failing one never run.
    if (!result) {
        error = result.error();
        return false;
    }
    // The value is moved out of the result, which this function owns because it took it by value.
    into = std::move(result).value();
    return true;
}

// The item shows the key that reaches it through the editor's key table.
std::string withKeyHint(const char* text, const QKeySequence& key) {
    // Qt's menus draw what follows a tab in the shortcut column, so the key is displayed without
    // being registered as a shortcut. "Undo" becomes "Undo", a tab, then the key as the platform
    // writes it.
    return std::string(text) + '\t' + key.toString(QKeySequence::NativeText).toStdString();
}

}  // namespace

Result<void> buildApplicationMenu(HostMenu& host, const MenuActions& actions) {
    // Checks the pointers before the first host call, so a missing action fails with nothing
    // created yet. An action added to MenuActions has to be added to this list too, or a null one
    // would get past the check. The two callbacks are left out because each is tested where it is
    // used.
    for (QAction* action : {actions.newProject, actions.save, actions.saveAs, actions.open, actions.exportSpine, actions.exportVideo,
                            actions.exportGif, actions.exportFrames, actions.transparentVideo, actions.exportSettings, actions.undo,
                            actions.redo, actions.reload, actions.toggleBoneIndicators, actions.cut, actions.copy,
                            actions.paste, actions.onionSkin, actions.newAnimation, actions.duplicateAnimation,
                            actions.renameAnimation, actions.deleteAnimation}) {
        if (!action) return Result<void>::failure("A menu command has no action");
    }
    // Shared by the two lambdas below and by every take() call: a failing step writes its text
    // here and fail() wraps it. Calling fail() without a failed step before it would give an empty
    // message.
    std::string error;
    const auto fail = [&error] { return Result<void>::failure(error); };
    const auto predefined = [&](std::string_view name, MenuHandle& into) {
        return take(host.createPredefinedMenuItem(name), into, error);
    };

    // File has two separators, and each gets a handle of its own.
    MenuHandle fileSeparator1, fileSeparator2, fileClose;
    if (!predefined("Separator", fileSeparator1) || !predefined("Separator", fileSeparator2) ||
        !predefined("CloseWindow", fileClose)) {
        return fail();
    }
    MenuHandle recent;
    // Created without entries; the callback below fills it through the menu pointer.
    if (!take(host.createSubmenu("Open Recent", {}), recent, error)) return fail();
    if (actions.fillRecent) {
        QMenu* recentMenu = recent.menu;
        const auto fill = actions.fillRecent;
        // The lambda holds its own copy of the callback, since `actions` is a reference that may
        // be gone when the menu opens. With the menu as context object, the connection ends when
        // the menu is destroyed.
        QObject::connect(recentMenu, &QMenu::aboutToShow, recentMenu, [recentMenu, fill] { fill(recentMenu); });
        // Fills the menu once right away, so it has its entries before it is first opened.
        fill(recentMenu);
    }
    MenuHandle file;
    if (!take(host.createSubmenu("File",
                                 {
                                     InlineMenuItem{"file-new", "New", QKeySequence::New, {}, actions.newProject},
                                     InlineMenuItem{"file-save", "Save", QKeySequence::Save, {}, actions.save},
                                     // Qt has no standard Save As key on every desktop.
                                     InlineMenuItem{"file-save-as", "Save As…",
                                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), {}, actions.saveAs},
                                     InlineMenuItem{"file-open", "Open…", QKeySequence::Open, {}, actions.open},
                                     recent,
                                     fileSeparator1,
                                     InlineMenuItem{"file-export-spine", "Export Spine", {}, {}, actions.exportSpine},
                                     InlineMenuItem{"file-export-video", "Export Video", {}, {}, actions.exportVideo},
                                     InlineMenuItem{"file-export-gif", "Export GIF", {}, {}, actions.exportGif},
                                     InlineMenuItem{"file-export-frames", "Export Frames…", {}, {}, actions.exportFrames},
                                     InlineMenuItem{"file-transparent-video", "Transparent Background", {}, {},
                                                    actions.transparentVideo},
                                     InlineMenuItem{"file-export-settings", "Export Size and Frame Rate…", {}, {},
                                                    actions.exportSettings},
                                     fileSeparator2,
                                     fileClose,
                                 }),
              file, error)) {
        return fail();
    }

    // Undo and Redo are the editor's history. Their keys come from the key
    // table, which leaves them to a focused text field, so the items carry
    // no shortcut of their own.
    MenuHandle undo, redo;
    if (!take(host.createMenuItem("edit-undo", withKeyHint("Undo", QKeySequence::Undo), {}, actions.undo),
              undo, error) ||
        !take(host.createMenuItem("edit-redo", withKeyHint("Redo", QKeySequence::Redo), {}, actions.redo),
              redo, error)) {
        return fail();
    }
    // Cut, Copy and Paste act on a focused text field, else on the keys
    // picked in the timeline; their keys come from the key table too.
    MenuHandle editSeparator, cut, copy, paste, selectAll;
    // Select All is one of the host's predefined items, so unlike its neighbours it needs no
    // action from the editor.
    if (!predefined("Separator", editSeparator) ||
        !take(host.createMenuItem("edit-cut", withKeyHint("Cut", QKeySequence::Cut), {}, actions.cut), cut,
              error) ||
        !take(host.createMenuItem("edit-copy", withKeyHint("Copy", QKeySequence::Copy), {}, actions.copy),
              copy, error) ||
        !take(host.createMenuItem("edit-paste", withKeyHint("Paste", QKeySequence::Paste), {}, actions.paste),
              paste, error) ||
        !predefined("SelectAll", selectAll)) {
        return fail();
    }
    std::vector<MenuEntry> editItems{undo, redo, editSeparator, cut, copy, paste, selectAll};
    MenuHandle edit;
    if (!take(host.createSubmenu("Edit", std::move(editItems)), edit, error)) return fail();

    MenuHandle reload, toggleIndicators, onionSkin, fullscreen;
    // Reload and Toggle Bone Indicators pass their key as a real shortcut, while Onion Skin passes
    // an empty one and merely shows O as a hint. Qt maps Qt::CTRL to the Command key on macOS.
    if (!take(host.createMenuItem("view-reload", "Reload", QKeySequence(Qt::CTRL | Qt::Key_R), actions.reload),
              reload, error) ||
        !take(host.createMenuItem("view-toggle-bone-indicators", "Toggle Bone Indicators",
                                  QKeySequence(Qt::CTRL | Qt::Key_B), actions.toggleBoneIndicators),
              toggleIndicators, error) ||
        !take(host.createMenuItem("view-onion-skin", withKeyHint("Onion Skin", QKeySequence(Qt::Key_O)), {}, actions.onionSkin), onionSkin,
              error) ||
        !predefined("Fullscreen", fullscreen)) {
        return fail();
    }
    MenuHandle view;
    if (!take(host.createSubmenu("View", {reload, toggleIndicators, onionSkin, fullscreen}), view, error)) return fail();

    // The animation list's commands, then the animations to switch to.
    MenuHandle animationSeparator;
    // Stands last in the Animation submenu, so whatever is appended afterwards sits below the
    // commands.
    if (!predefined("Separator", animationSeparator)) return fail();
    MenuHandle animation;
    if (!take(host.createSubmenu(
                  "Animation",
                  {
                      InlineMenuItem{"animation-new", "New Animation…", {}, {}, actions.newAnimation},
                      InlineMenuItem{"animation-duplicate", "Duplicate Animation…", {}, {}, actions.duplicateAnimation},
                      InlineMenuItem{"animation-rename", "Rename Animation…", {}, {}, actions.renameAnimation},
                      InlineMenuItem{"animation-delete", "Delete Animation", {}, {}, actions.deleteAnimation},
                      animationSeparator,
                  }),
              animation, error)) {
        return fail();
    }
    // Has to wait until the submenu exists, as it works on its QMenu. Without the callback the
    // menu simply ends at the separator.
    if (actions.listAnimations) actions.listAnimations(animation.menu);

    std::vector<MenuEntry> windowItems;
    // These items are all predefined, so their names are enough to build them in a loop. Close
    // Window gets a second item here, apart from the one in File.
    for (const char* name : {"Minimize", "Maximize", "Separator", "CloseWindow"}) {
        MenuHandle item;
        if (!predefined(name, item)) return fail();
        windowItems.emplace_back(std::move(item));
    }
    MenuHandle window;
    if (!take(host.createSubmenu("Window", std::move(windowItems)), window, error)) return fail();

    MenuHandle bar;
    if (!take(host.createMenuBar({file, edit, view, animation, window}), bar, error)) return fail();
    // Reached once every step above has succeeded; a failed build returns earlier and never hands
    // the host a partial bar.
    return host.setApplicationMenu(bar);
}

const Result<void>& MenuInstaller::install(HostMenu& host, const MenuActions& actions) {
    // A failure is kept as well: if the first call lacks an action, a second call with a complete
    // set still answers that failure. The returned reference points into this installer and must
    // not outlive it.
    if (!result_) result_.emplace(buildApplicationMenu(host, actions));
    return *result_;
}

}  // namespace rigwell
