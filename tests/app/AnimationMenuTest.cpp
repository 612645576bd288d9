/*
 * Drives the Animation menu of a whole editor window and checks that its items, check mark and
 * enabled state follow the stores, and that edits made through it land as single history steps.
 * The fixture reads the state from two sides: listed() from the menu's actions and names() from
 * the animation store, so a test can compare both after a trigger. Where a command asks for a
 * name, the dialog's answer is queued before the trigger. Tests that count undo steps clear the
 * history once their set-up is done.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/EditorCommands.h"
#include "app/EditorRoot.h"
#include "app/EditorWindowTest.h"
#include "app/MenuItems.h"
#include "model/AnimationEditing.h"
#include "model/BoneEditing.h"
#include "model/Stores.h"
#include "support/KeyRefs.h"
#include "support/InputDialogAnswer.h"
#include "support/TestBones.h"

namespace {

using namespace rigwell;
using rigwell::testing::answerNextInputDialog;
using rigwell::testing::menuItemWithId;

class AnimationMenuTest : public rigwell::testing::EditorWindowTest {
protected:
    Stores& stores() { return window.stores(); }
    // Matched by the visible title, so a renamed menu needs the new text here too.
    QMenu* animationMenu() {
        for (QAction* entry : window.menuBar()->actions())
            if (entry->text() == "Animation") return entry->menu();
        return nullptr;
    }
    // The animations the menu offers to switch to, "*" before the checked one.
    QStringList listed() {
        QStringList names;
        for (QAction* item : animationMenu()->actions()) {
            // The menu holds command items as well; the switch entries share one object name, and
            // only their text tells them apart.
            if (item->objectName() != "animation-switch") continue;
            names << (item->isChecked() ? "*" : "") + item->text();
        }
        return names;
    }
    // Compares with the menu text, not the stored name, so an ampersand has to be given doubled,
    // as in "run && jump".
    QAction* listedItem(const QString& name) {
        for (QAction* item : animationMenu()->actions())
            if (item->objectName() == "animation-switch" && item->text() == name) return item;
        return nullptr;
    }
    // Store order and stored spelling, without the mark or doubled ampersands that listed() shows.
    QStringList names() {
        QStringList list;
        for (const Animation& a : stores().animation.state().animations) list << QString::fromStdString(a.name);
        return list;
    }
    std::size_t undoSteps() { return stores().history.state().past.size(); }
};

TEST_F(AnimationMenuTest, ItemsAreTheEditorsCommands) {
    EditorCommands& commands = window.editorRoot()->commands();
    // Compares pointers: the menu must hold the very action the commands own, so that text and
    // enabled state cannot drift apart.
    EXPECT_EQ(menuItemWithId(window, "animation-new"), commands.action(Command::NewAnimation));
    EXPECT_EQ(menuItemWithId(window, "animation-duplicate"), commands.action(Command::DuplicateAnimation));
    EXPECT_EQ(menuItemWithId(window, "animation-rename"), commands.action(Command::RenameAnimation));
    EXPECT_EQ(menuItemWithId(window, "animation-delete"), commands.action(Command::DeleteAnimation));
    EXPECT_EQ(menuItemWithId(window, "animation-new")->text(), "New Animation…");
    EXPECT_EQ(listed(), QStringList{"*animation"});
}

TEST_F(AnimationMenuTest, ListsTheAnimationsAndSwitches) {
    stores().editor.setMode(EditorMode::Animate);
    createBone(stores(), rigwell::testing::makeBone(0, "hip", 5));
    newAnimation(stores(), "walk");
    duplicateAnimation(stores(), "run & jump");
    // The newest copy is current. Its ampersand is doubled because Qt reads a single one in an
    // action's text as a shortcut marker.
    EXPECT_EQ(listed(), (QStringList{"animation", "walk", "*run && jump"}));

    // Leaves frame 0 and starts playback first; otherwise the two reset checks below would pass
    // even if switching reset nothing.
    stores().animation.setFrame(12);
    stores().animation.play();
    listedItem("walk")->trigger();
    EXPECT_EQ(stores().animation.state().current, 1);
    EXPECT_EQ(listed(), (QStringList{"animation", "*walk", "run && jump"}));
    // Switching stops playback and goes to frame 0; it is no edit.
    EXPECT_FALSE(stores().animation.state().playing);
    EXPECT_EQ(stores().animation.state().frame, 0);

    // Choosing the current one again keeps it checked.
    listedItem("walk")->trigger();
    // Triggering a checkable action by itself toggles it, so a second trigger could have cleared
    // the mark.
    EXPECT_EQ(listed(), (QStringList{"animation", "*walk", "run && jump"}));
}

TEST_F(AnimationMenuTest, NewRenameAndDeleteAreEachOneUndoStep) {
    QAction* remove = menuItemWithId(window, "animation-delete");
    EXPECT_FALSE(remove->isEnabled()) << "the last animation cannot be deleted";

    // From here the step count starts at zero, so each expected number equals the edits made so
    // far.
    stores().history.clearHistory();
    answerNextInputDialog("walk");
    menuItemWithId(window, "animation-new")->trigger();
    EXPECT_EQ(names(), (QStringList{"animation", "walk"}));
    EXPECT_EQ(stores().animation.state().current, 1);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(listed(), (QStringList{"animation", "*walk"}));

    answerNextInputDialog("stroll");
    menuItemWithId(window, "animation-rename")->trigger();
    EXPECT_EQ(names(), (QStringList{"animation", "stroll"}));
    EXPECT_EQ(listed(), (QStringList{"animation", "*stroll"}));
    EXPECT_EQ(undoSteps(), 2u);

    // A cancelled dialog changes nothing.
    answerNextInputDialog("ignored", false);
    menuItemWithId(window, "animation-duplicate")->trigger();
    EXPECT_EQ(names(), (QStringList{"animation", "stroll"}));
    EXPECT_EQ(undoSteps(), 2u);

    // Deletes the current animation, "stroll". This is the third step after new and rename, and
    // with one animation left the item turns itself off.
    remove->trigger();
    EXPECT_EQ(names(), QStringList{"animation"});
    EXPECT_EQ(undoSteps(), 3u);
    EXPECT_FALSE(remove->isEnabled());
    remove->trigger();  // disabled: a click does nothing
    EXPECT_EQ(names(), QStringList{"animation"});

    stores().history.undo();
    EXPECT_EQ(names(), (QStringList{"animation", "stroll"}));
    EXPECT_TRUE(remove->isEnabled());
    // Undo brings back which animation was current, not just the deleted entry.
    EXPECT_EQ(listed(), (QStringList{"animation", "*stroll"}));
}

TEST_F(AnimationMenuTest, DeleteRemovesPickedSwapsAsOneStep) {
    const BoneId bone = createBone(stores(), rigwell::testing::makeBone(0, "hip")).id;
    const SlotId eyes = stores().slots.addSlot(bone, "eyes").id;
    stores().animation.setFrame(4);
    // The key lands on the current frame, so each insert follows its own setFrame: "closed" at 4,
    // an empty value at 9.
    stores().animation.insertSlotKey(eyes, std::string("closed"));
    stores().animation.setFrame(9);
    stores().animation.insertSlotKey(eyes, std::nullopt);
    stores().history.clearHistory();

    // Only the key at frame 4 is picked; the one at 9 must survive the delete.
    stores().editor.selectKeys(rigwell::testing::swapKeys({{eyes, 4}}));
    // The same command deletes bones, but with keys picked it acts on those instead.
    window.editorRoot()->commands().trigger(Command::DeleteBones);
    EXPECT_EQ(rigwell::testing::swapsOf(stores().animation, eyes), (SlotKeys{{9, std::nullopt}}));
    EXPECT_EQ(stores().skeleton.state().bones.size(), 1u) << "picked keys go, not the bones";
    EXPECT_EQ(undoSteps(), 1u);
    stores().history.undo();
    EXPECT_EQ(rigwell::testing::swapsOf(stores().animation, eyes),
              (SlotKeys{{4, std::string("closed")}, {9, std::nullopt}}));
}

}  // namespace
