/*
 * Checks the menu bar from its layout down to the effect of its items. Most tests use the
 * fixture's editor window and its script, which holds queued answers for the dialogs and records
 * the questions, saves and opens requested. A test queues its answer first, triggers an item found
 * by object name, and then waits, because dialogs and reloads finish later than the trigger. Store
 * state, the title or the recorded requests then show what happened. One test works without the
 * editor and installs the menu on a plain QMainWindow with substitute actions.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <memory>
#include <vector>

#include "app/EditorCommands.h"
#include "app/EditorRoot.h"
#include "app/MainWindow.h"
#include "app/Menu.h"
#include "app/SpineExportDialog.h"
#include "host/HostServices.h"
#include "host/widgets/HostMenu.h"
#include "model/BoneEditing.h"
#include "model/Stores.h"
#include "app/EditorWindowTest.h"
#include "app/MenuItems.h"
#include "support/DeferredScriptedDesktop.h"
#include "views/toolbar/Toolbar.h"
#include "views/widgets/AnimatedButton.h"

namespace {

using namespace rigwell;
using rigwell::testing::DesktopScript;
using rigwell::testing::DeferredScriptedDesktop;
using rigwell::testing::waitUntil;

// One line per menu entry: "id | text | shortcut", "---" for a separator.
// Standard items have host-made ids and show only their text.
QStringList describe(const QMenu* menu) {
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines << "---";
        } else if (action->objectName().startsWith("file-") || action->objectName().startsWith("view-")) {
            // The text is kept whole here, so a tab inside it stays: the onion skin entry reads
            // "Onion Skin\tO", with an empty shortcut column after it.
            lines << action->objectName() + " | " + action->text() + " | " +
                         action->shortcut().toString(QKeySequence::PortableText);
        } else {
            // Anything after a tab is dropped, so a text such as "Undo\tCtrl+Z" would be listed as
            // "Undo" and the expected lists need no shortcuts for these items.
            lines << action->text().section('\t', 0, 0);
        }
    }
    return lines;
}

// The title must match exactly. The result is null when no entry matches, and callers use it
// without a check, so a renamed menu crashes the test instead of failing an expectation.
QMenu* menuTitled(QMenuBar* bar, const QString& title) {
    for (QAction* action : bar->actions())
        if (action->text() == title) return action->menu();
    return nullptr;
}

// Gives the first match in the top-level menus, or null if there is none; submenus are not
// searched.
QAction* itemWithId(QMainWindow& window, const char* id) { return rigwell::testing::menuItemWithId(window, id); }

class MenuTest : public rigwell::testing::EditorWindowTest {};

TEST_F(MenuTest, HasTheFiveMenusWithTheirItems) {
    QMenuBar* bar = window.menuBar();
    QStringList titles;
    for (const QAction* action : bar->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Animation", "Window"}));

    EXPECT_EQ(describe(menuTitled(bar, "File")), (QStringList{
                                                     "file-save | Save | Ctrl+S",
                                                     "file-save-as | Save As… | Ctrl+Shift+S",
                                                     "file-open | Open… | Ctrl+O",
                                                     "Open Recent",
                                                     "---",
                                                     "file-export-spine | Export Spine | ",
                                                     "file-export-video | Export Video | ",
                                                     "file-export-gif | Export GIF | ",
                                                     "file-export-frames | Export Frames… | ",
                                                     "file-transparent-video | Transparent Video | ",
                                                     "---",
                                                     "Close Window",
                                                 }));
    EXPECT_EQ(describe(menuTitled(bar, "Edit")),
              (QStringList{"Undo", "Redo", "---", "Cut", "Copy", "Paste", "Select All"}));
    EXPECT_EQ(describe(menuTitled(bar, "View")), (QStringList{
                                                     "view-reload | Reload | Ctrl+R",
                                                     "view-toggle-bone-indicators | Toggle Bone Indicators | Ctrl+B",
                                                     "view-onion-skin | Onion Skin\tO | ",
                                                     "Toggle Full Screen",
                                                 }));
    EXPECT_EQ(describe(menuTitled(bar, "Animation")),
              (QStringList{"New Animation…", "Duplicate Animation…", "Rename Animation…", "Delete Animation", "---",
                           "animation"}));
    // "Close Window" also stands in the File menu, so it is expected in both lists.
    EXPECT_EQ(describe(menuTitled(bar, "Window")), (QStringList{"Minimize", "Maximize", "---", "Close Window"}));
}

// Calls install twice with the same host and actions. The second call must succeed too, keep the
// same menu bar and add no second Save item.
TEST(MenuInstaller, BuildsTheMenuOnlyOnce) {
    QMainWindow window;
    HostMenu host(&window);
    int saves = 0;
    // Stand-ins for the editor's actions; only Save is watched.
    std::vector<std::unique_ptr<QAction>> owned;
    MenuActions actions;
    // The loop runs over the addresses of the struct's members, so each listed pointer can be
    // filled in place.
    for (QAction** slot : {&actions.save, &actions.saveAs, &actions.open, &actions.exportSpine, &actions.exportVideo,
                           &actions.exportGif, &actions.exportFrames, &actions.transparentVideo, &actions.undo,
                           &actions.redo, &actions.reload, &actions.toggleBoneIndicators, &actions.cut,
                           &actions.copy, &actions.paste, &actions.onionSkin, &actions.newAnimation,
                           &actions.duplicateAnimation, &actions.renameAnimation, &actions.deleteAnimation}) {
        // The vector owns the actions while the struct holds plain pointers to them. Growing the
        // vector moves the unique_ptrs, not the QActions, so pointers already handed out stay
        // valid.
        owned.push_back(std::make_unique<QAction>());
        *slot = owned.back().get();
    }
    // The lambda holds a reference to `saves`, which is declared before the actions and therefore
    // outlives them.
    QObject::connect(actions.save, &QAction::triggered, [&saves] { ++saves; });
    MenuInstaller installer;

    ASSERT_TRUE(installer.install(host, actions).ok());
    QMenuBar* first = window.menuBar();
    ASSERT_TRUE(installer.install(host, actions).ok());
    EXPECT_EQ(window.menuBar(), first);
    const QList<QAction*> saveItems = rigwell::testing::menuItemsWithId(window, "file-save");
    // The size is asserted before front() is called, since front() on an empty list is undefined.
    ASSERT_EQ(saveItems.size(), 1);
    saveItems.front()->trigger();
    // A count of 2 would mean that the second install had connected Save again.
    EXPECT_EQ(saves, 1);
}

TEST_F(MenuTest, ItemsRunTheRootsActions) {
    // The indicators are expected to be on at the start, so a single trigger leaves them off.
    itemWithId(window, "view-toggle-bone-indicators")->trigger();
    EXPECT_FALSE(window.stores().editor.state().showBoneIndicators);

    window.stores().skeleton.addBone(Bone{});
    itemWithId(window, "file-export-spine")->trigger();
    // The settings come first; taken as they are, the save dialog follows.
    SpineExportDialog* settings = nullptr;
    // The condition is run again until a visible SpineExportDialog is among the top-level widgets,
    // and it leaves the dialog it found in `settings` for the accept below.
    ASSERT_TRUE(waitUntil([&settings] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<SpineExportDialog*>(w); d && d->isVisible()) settings = d;
        return settings != nullptr;
    }));
    settings->accept();
    // Save requests are recorded in order: entry 0 is the export's archive and entry 1, further
    // down, the project file. Waiting for the exact count makes the index valid.
    ASSERT_TRUE(waitUntil([this] { return script->saves.size() == 1; }));
    EXPECT_EQ(script->saves[0].defaultPath, "rigwell-project-export.zip");

    itemWithId(window, "file-save")->trigger();
    ASSERT_TRUE(waitUntil([this] { return script->saves.size() == 2; }));
    EXPECT_EQ(script->saves[1].defaultPath, "rigwell-project.json");
    // The added bone is unsaved work: Open asks first.
    script->saveChangesAnswers.push_back(SaveChangesAnswer::Discard);
    // The answer was queued before this trigger so that it is ready when the question about
    // unsaved work comes.
    itemWithId(window, "file-open")->trigger();
    ASSERT_TRUE(waitUntil([this] { return script->opens.size() == 1; }));
}

TEST_F(MenuTest, ReloadDiscardsTheDocumentAndRebuildsTheEditor) {
    Stores& stores = window.stores();
    // The bone, the tool and the path each move away from the fresh state, so that every reset
    // checked after the reload is visible.
    createBone(stores, Bone{});
    stores.editor.setTool(Tool::Rotate);
    stores.editor.setCurrentProjectPath(std::string("/work/walk.json"));
    ASSERT_EQ(window.windowTitle(), "walk.json[*] - Rigwell");
    // A QPointer turns null when its object is destroyed, which lets the test see that the old
    // editor is really gone.
    const QPointer<EditorRoot> oldRoot = window.editorRoot();

    script->saveChangesAnswers.push_back(SaveChangesAnswer::Discard);
    itemWithId(window, "view-reload")->trigger();
    // The reload does not have to be finished when trigger() returns. Checks made earlier could
    // still meet the old editor.
    ASSERT_TRUE(waitUntil([&] { return oldRoot.isNull(); }));
    // Comparing the whole vector also proves that the question came only once. It names the file,
    // not the full path /work/walk.json.
    EXPECT_EQ(script->questions, std::vector<std::string>{"Save changes to walk.json?"});

    EXPECT_EQ(window.windowTitle(), "Untitled[*] - Rigwell");
    EXPECT_TRUE(stores.skeleton.state().bones.empty());
    EXPECT_EQ(stores.skeleton.state().boneIdCounter, 0);
    EXPECT_FALSE(stores.history.canUndo());
    EXPECT_EQ(stores.editor.state().tool, Tool::Pose);
    EXPECT_FALSE(stores.editor.state().currentProjectPath);
    ASSERT_NE(window.editorRoot(), nullptr);
    // A fresh menu whose items reach the fresh editor.
    itemWithId(window, "view-toggle-bone-indicators")->trigger();
    // The item was looked up again after the reload, because the menus show the editor's own
    // actions and the old editor has been destroyed.
    EXPECT_FALSE(stores.editor.state().showBoneIndicators);
    // Gives deferred work time to run before the menus are counted, so that a late rebuild that
    // added menus would show up as more than five.
    QTest::qWait(20);
    EXPECT_EQ(window.menuBar()->actions().size(), 5);
}

TEST_F(MenuTest, ReloadFromItsAccelerator) {
    window.show();
    window.activateWindow();
    // Qt runs a window's shortcuts only while that window is active, so the key press must wait
    // for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.stores().skeleton.addBone(Bone{});
    // The added bone counts as unsaved work, so the reload asks before it discards anything.
    script->saveChangesAnswers.push_back(SaveChangesAnswer::Discard);
    const QPointer<EditorRoot> oldRoot = window.editorRoot();
    // The key goes to the QWindow rather than to a widget, so it takes the path of real input,
    // where shortcuts are matched before a widget gets the key.
    QTest::keyClick(window.windowHandle(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return oldRoot.isNull(); }));
    EXPECT_TRUE(window.stores().skeleton.state().bones.empty());
    EXPECT_EQ(window.stores().editor.state().tool, Tool::Pose);  // not the rotate tool
}

TEST_F(MenuTest, ItemsAreTheEditorsOwnActions) {
    EditorCommands& commands = window.editorRoot()->commands();
    // These comparisons are between pointers: the menu must show the very same QAction, not a copy
    // with the same text. Enabled and checked state is then shared without any syncing.
    EXPECT_EQ(itemWithId(window, "file-save"), commands.action(Command::Save));
    EXPECT_EQ(itemWithId(window, "view-reload"), commands.action(Command::Reload));
    EXPECT_EQ(itemWithId(window, "edit-undo"), commands.action(Command::Undo));
    EXPECT_EQ(itemWithId(window, "edit-redo"), commands.action(Command::Redo));
    EXPECT_EQ(itemWithId(window, "file-export-video"), commands.action(Command::ExportVideo));
    EXPECT_EQ(itemWithId(window, "file-export-gif"), commands.action(Command::ExportGif));
    EXPECT_EQ(itemWithId(window, "file-export-frames"), commands.action(Command::ExportFrames));
    QAction* transparent = itemWithId(window, "file-transparent-video");
    EXPECT_EQ(transparent, commands.action(Command::TransparentVideo));
    EXPECT_TRUE(transparent->isCheckable());
    EXPECT_FALSE(transparent->isChecked()) << "videos are opaque until asked otherwise";
    // Triggering a checkable action flips its checked state, so one trigger goes from off to on.
    transparent->trigger();
    EXPECT_TRUE(transparent->isChecked());
}

TEST_F(MenuTest, EditUndoAndRedoRunTheHistory) {
    Stores& stores = window.stores();
    QAction* undo = itemWithId(window, "edit-undo");
    QAction* redo = itemWithId(window, "edit-redo");
    EXPECT_FALSE(undo->isEnabled());
    // Leaves exactly one undo step: undo becomes enabled here and is disabled again after a single
    // trigger.
    createBone(stores, Bone{});
    ASSERT_TRUE(undo->isEnabled());

    undo->trigger();
    EXPECT_TRUE(stores.skeleton.state().bones.empty());
    EXPECT_FALSE(undo->isEnabled());
    // The toolbar shows the same state, and its button runs the same action.
    EXPECT_TRUE(window.editorRoot()->toolbar()->button(ToolbarButton::Redo)->isEnabled());
    EXPECT_FALSE(window.editorRoot()->toolbar()->button(ToolbarButton::Undo)->isEnabled());
    ASSERT_TRUE(redo->isEnabled());
    // Redo is run from the toolbar while the results are read from the stores and the menu's
    // actions, which ties both places to one history.
    window.editorRoot()->toolbar()->button(ToolbarButton::Redo)->click();
    EXPECT_EQ(stores.skeleton.state().bones.size(), 1u);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(MenuTest, EditItemsActOnTheFocusedTextField) {
    window.show();
    window.activateWindow();
    // A widget in an inactive window does not get keyboard focus, so the wait for hasFocus() below
    // depends on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The column is the field's parent and deletes it, so the test does not.
    auto* field = new QLineEdit(QStringLiteral("hello"), window.editorRoot()->rightColumn());
    window.editorRoot()->rightColumn()->layout()->addWidget(field);
    field->show();
    field->setFocus();
    ASSERT_TRUE(waitUntil([field] { return field->hasFocus(); }));
    // Starts with nothing selected, so the selection checked below can only come from the menu
    // item.
    field->deselect();

    QMenu* edit = menuTitled(window.menuBar(), "Edit");
    for (QAction* action : edit->actions()) {
        // Compares the start of the text because a shortcut may follow it after a tab.
        if (action->text().startsWith("Select All")) action->trigger();
    }
    EXPECT_EQ(field->selectedText(), "hello");
    for (QAction* action : edit->actions()) {
        // Cut removes only the selected text, so it must run after Select All; with the whole of
        // "hello" selected the field ends up empty.
        if (action->text().startsWith("Cut")) action->trigger();
    }
    EXPECT_EQ(field->text(), "");
}

}  // namespace
