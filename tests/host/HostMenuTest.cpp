/*
 * Builds menus through HostMenu on a real QMainWindow and checks the Qt objects that result. Menus
 * are put together from the inside out: items go into submenus, submenus into a menu bar, and the
 * bar is then installed on the window. Each step returns a result that either holds a handle or
 * reports a refusal. The handles point at the Qt objects without keeping them alive, so tests can
 * see a replaced bar and its items disappear. Qt deletes these later, which is why some tests have
 * to deliver the pending deletions themselves.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "host/widgets/HostMenu.h"
#include "support/WaitUntil.h"

namespace rigwell {
namespace {

class HostMenuTest : public ::testing::Test {
protected:
    // Must be declared before host, which is given its address. Members are destroyed in reverse
    // order, so the window also outlives host.
    QMainWindow window;
    HostMenu host{&window};
};

TEST_F(HostMenuTest, BuildsAndInstallsAMenuBarWhoseItemsRunTheirActions) {
    int saves = 0, reloads = 0;
    auto separator = host.createPredefinedMenuItem("Separator");
    auto close = host.createPredefinedMenuItem("CloseWindow");
    ASSERT_TRUE(separator.ok() && close.ok());
    // Inline descriptions and items made beforehand can be mixed in one list, and the menu keeps
    // their order.
    auto file = host.createSubmenu(
        "File", {InlineMenuItem{"file-save", "Save", QKeySequence::Save, [&] { ++saves; }},
                 InlineMenuItem{"file-save-as", "Save As…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [] {}}, separator.value(),
                 InlineMenuItem{"file-export-spine", "Export Spine", {}, [] {}}, close.value()});
    auto reload = host.createMenuItem("view-reload", "Reload", QKeySequence(Qt::CTRL | Qt::Key_R), [&] { ++reloads; });
    ASSERT_TRUE(file.ok() && reload.ok());
    auto view = host.createSubmenu("View", {reload.value()});
    ASSERT_TRUE(view.ok());
    auto bar = host.createMenuBar({file.value(), view.value()});
    ASSERT_TRUE(bar.ok());
    ASSERT_TRUE(host.setApplicationMenu(bar.value()).ok());

    // Compared before anything else uses menuBar(), because QMainWindow creates an empty bar when
    // it has none.
    ASSERT_EQ(window.menuBar(), bar.value().menuBar.data());
    const auto menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "File");
    EXPECT_EQ(menus[1]->text(), "View");

    const auto items = file.value().menu->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->objectName(), "file-save");
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(items[1]->text(), "Save As…");
    EXPECT_EQ(items[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_TRUE(items[2]->isSeparator());
    // An empty key sequence in the description leaves the action without a shortcut.
    EXPECT_TRUE(items[3]->shortcut().isEmpty());
    EXPECT_EQ(reload.value().action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));

    // Triggers one inline item and one made beforehand; both must reach their callbacks, once
    // each.
    items[0]->trigger();
    reload.value().action->trigger();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(reloads, 1);
}

TEST_F(HostMenuTest, ReplacingTheMenuBarDiscardsTheOldOneWithItsItems) {
    int oldRuns = 0;
    auto oldItem = host.createMenuItem("view-reload", "Reload", {}, [&] { ++oldRuns; });
    auto oldMenu = host.createSubmenu("View", {oldItem.value()});
    auto oldBar = host.createMenuBar({oldMenu.value()});
    ASSERT_TRUE(host.setApplicationMenu(oldBar.value()).ok());

    // Uses the same id as the old item, which must neither clash with it nor keep it alive.
    auto newMenu = host.createSubmenu("View", {InlineMenuItem{"view-reload", "Reload", {}, [] {}}});
    auto newBar = host.createMenuBar({newMenu.value()});
    ASSERT_TRUE(host.setApplicationMenu(newBar.value()).ok());
    // Qt carries out deleteLater from the event loop, and none is running here. Without this call
    // the old bar would still exist at the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(window.menuBar(), newBar.value().menuBar.data());
    EXPECT_TRUE(oldBar.value().menuBar.isNull());
    EXPECT_TRUE(oldItem.value().action.isNull()) << "an old action would still call into a discarded editor";
    EXPECT_EQ(oldRuns, 0);
}

// The caller's actions are shown, not copied, and outlive a replaced bar.
TEST_F(HostMenuTest, ShowsTheCallersOwnActionsAndLeavesThemToTheCaller) {
    // Lives on the stack, so a menu that took ownership and deleted it would corrupt memory.
    QAction save;
    int saves = 0;
    QObject::connect(&save, &QAction::triggered, [&saves] { ++saves; });
    QAction undo;
    undo.setShortcut(QKeySequence::Undo);
    auto undoItem = host.createMenuItem("edit-undo", "Undo", {}, &undo);
    ASSERT_TRUE(undoItem.ok());
    // The callback is left empty because the caller's action already has its own connection.
    auto menu = host.createSubmenu("File", {InlineMenuItem{"file-save", "Save", QKeySequence::Save, {}, &save},
                                            undoItem.value()});
    auto bar = host.createMenuBar({menu.value()});
    ASSERT_TRUE(host.setApplicationMenu(bar.value()).ok());

    const QList<QAction*> items = menu.value().menu->actions();
    ASSERT_EQ(items.size(), 2);
    // The very same object must be in the menu; the id, label and shortcut are applied to it
    // directly.
    EXPECT_EQ(items[0], &save);
    EXPECT_EQ(save.objectName(), "file-save");
    EXPECT_EQ(save.text(), "Save");
    EXPECT_EQ(save.shortcut().toString(QKeySequence::PortableText), "Ctrl+S");
    EXPECT_EQ(undo.shortcut().toString(QKeySequence::PortableText), "Ctrl+Z");  // no shortcut given: kept
    items[0]->trigger();
    EXPECT_EQ(saves, 1);

    auto other = host.createSubmenu("View", {});
    auto nextBar = host.createMenuBar({other.value()});
    ASSERT_TRUE(host.setApplicationMenu(nextBar.value()).ok());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old bar must really be gone, or the trigger below would prove nothing about outliving
    // it.
    ASSERT_TRUE(bar.value().menuBar.isNull());
    save.trigger();  // still alive and still the caller's
    EXPECT_EQ(saves, 2);
}

TEST_F(HostMenuTest, RefusesWhatItCannotBuild) {
    struct Case {
        const char* what;
        Result<MenuHandle> result;
    };
    auto item = host.createMenuItem("a", "A", {}, [] {});
    Case cases[] = {
        {"unknown predefined name", host.createPredefinedMenuItem("Explode")},
        {"a command item where a submenu belongs", host.createMenuBar({item.value()})},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.result.ok()) << c.what;
    // An item handle is of the same type as a bar handle, so this mistake compiles and has to be
    // refused at run time.
    EXPECT_FALSE(host.setApplicationMenu(item.value()).ok());
    // Uses menuWidget() because menuBar() would create a bar and so hide the answer.
    EXPECT_EQ(window.menuWidget(), nullptr);
}

TEST_F(HostMenuTest, TextsAreShownAsGiven) {
    auto item = host.createMenuItem("x", "Bones & Slots", {}, [] {});
    ASSERT_TRUE(item.ok());
    auto menu = host.createSubmenu("Rig & Bones", {item.value()});
    ASSERT_TRUE(menu.ok());
    // Qt removes shortcut markers when it derives iconText from the text, so an ampersand that had
    // not been escaped would be missing here.
    EXPECT_EQ(item.value().action->iconText(), "Bones & Slots");
    EXPECT_EQ(menu.value().menu->title(), "Rig && Bones");  // Qt's escape for a literal "&"
}

TEST_F(HostMenuTest, StandardEditItemsActOnTheFocusedTextField) {
    window.show();
    auto* field = new QLineEdit(&window);
    window.setCentralWidget(field);
    field->setText("bone");
    window.activateWindow();
    // The window system activates the window in its own time, and a field gets the application's
    // focus only inside the active window. Hence the two waits.
    ASSERT_TRUE(testing::waitUntil([&] { return window.isActiveWindow(); }));
    field->setFocus();
    ASSERT_TRUE(testing::waitUntil([&] { return QApplication::focusWidget() == field; }));
    // Starts with nothing selected, so the selection checked at the end must come from the menu
    // item.
    field->deselect();

    auto selectAll = host.createPredefinedMenuItem("SelectAll");
    ASSERT_TRUE(selectAll.ok());
    selectAll.value().action->trigger();
    EXPECT_EQ(field->selectedText(), "bone");
}

TEST_F(HostMenuTest, WindowItemsActOnTheMainWindow) {
    // A window that was never shown would pass the final check without the item doing anything.
    window.show();
    auto close = host.createPredefinedMenuItem("CloseWindow");
    ASSERT_TRUE(close.ok());
    close.value().action->trigger();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace rigwell
