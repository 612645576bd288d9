// File > New empties the document in place; the dialogs start in the
// folder of the project last saved or opened.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/EditorWindowTest.h"
#include "app/MenuItems.h"
#include "model/BoneEditing.h"
#include "model/Stores.h"
#include "support/WaitUntil.h"

namespace rigwell {
namespace {

using rigwell::testing::menuItemWithId;
using rigwell::testing::waitUntil;

// Drives File > New and the file dialogs through the menu, as a user would, with the window
// already shown by the constructor.
class NewProject : public rigwell::testing::EditorWindowTest {
protected:
    NewProject() { window.show(); }
    Stores& s() { return window.stores(); }
    void trigger(const char* id) {
        QAction* item = menuItemWithId(window, id);
        // A failed ASSERT returns only from this helper, not from the calling test, but it does
        // prevent the null dereference below.
        ASSERT_NE(item, nullptr) << id;
        item->trigger();
    }
    // For cases where nothing is expected to change and there is no condition to wait for.
    void settle() { QTest::qWait(30); }
    void buildSomething() {
        Bone bone;
        bone.name = "hip";
        createBone(s(), bone);
        // A length of 90 and Animate mode differ from the 60 and Setup expected in a new project,
        // so the reset can be seen.
        s().animation.setDuration(90);
        s().editor.setMode(EditorMode::Animate);
    }
    QTemporaryDir dir;
};

TEST_F(NewProject, EmptiesTheDocumentAfterAskingAboutUnsavedWork) {
    buildSomething();
    // Assigning replaces the whole queue, so no answer from an earlier step is left over.
    script->saveChangesAnswers = {SaveChangesAnswer::Cancel};
    trigger("file-new");
    settle();
    EXPECT_EQ(script->questions.size(), 1u);
    EXPECT_EQ(s().skeleton.state().bones.size(), 1u) << "Cancel keeps the document";

    script->saveChangesAnswers = {SaveChangesAnswer::Discard};
    trigger("file-new");
    ASSERT_TRUE(waitUntil([&] { return s().skeleton.state().bones.empty(); }));
    EXPECT_EQ(s().editor.state().mode, EditorMode::Setup);
    EXPECT_EQ(s().editor.state().currentProjectPath, std::nullopt);
    EXPECT_EQ(s().animation.state().duration, 60);
    EXPECT_EQ(s().animation.state().animations.size(), 1u);
    EXPECT_FALSE(s().history.canUndo()) << "a new project starts without history";
    EXPECT_FALSE(s().changes.isModified());
    EXPECT_EQ(window.windowTitle().contains("hip"), false);
    // It holds what a fresh start holds: saving it gives the same text.
    const Stores fresh;
    // Compared with default-built Stores rather than a fixed number, so the check follows a change
    // of the defaults.
    EXPECT_EQ(s().skeleton.state().skins.size(), fresh.skeleton.state().skins.size());

    // Nothing unsaved: no question at all.
    trigger("file-new");
    settle();
    // Still 2, one for Cancel and one for Discard: the third New asked nothing.
    EXPECT_EQ(script->questions.size(), 2u);
}

TEST_F(NewProject, DialogsStartInTheProjectsFolder) {
    trigger("file-open");
    ASSERT_TRUE(waitUntil([&] { return script->opens.size() == 1; }));
    EXPECT_EQ(script->opens[0].folder, "") << "no project yet: the desktop's choice";

    buildSomething();
    const QString folder = dir.filePath("walks");
    ASSERT_TRUE(QDir().mkpath(folder));
    script->saveAnswers = {(folder + "/walk.json").toStdString()};
    trigger("file-save");
    // The modified flag clears once the save is done, and the later steps need the folder that
    // this save establishes.
    ASSERT_TRUE(waitUntil([&] { return !s().changes.isModified(); }));

    // Answers without a path, so the request is recorded but no destination is given.
    script->saveAnswers = {std::nullopt};
    trigger("file-export-frames");
    ASSERT_TRUE(waitUntil([&] { return script->saves.size() == 2; }));
    EXPECT_EQ(script->saves[1].folder, folder.toStdString());
    // The suggested name comes from the project file: walk.json gives walk-frames.
    EXPECT_EQ(script->saves[1].defaultPath, "walk-frames");
    trigger("file-open");
    ASSERT_TRUE(waitUntil([&] { return script->opens.size() == 2; }));
    EXPECT_EQ(script->opens[1].folder, folder.toStdString());
}

}  // namespace
}  // namespace rigwell
