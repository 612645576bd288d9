/*
 * Shows an editor window over a scripted desktop and checks when unsaved edits are noticed, when
 * the save question comes up and what each answer leads to. A test queues answers in the script,
 * acts through the window or a menu item, then reads back the questions and dialogs the script
 * recorded. Answers come back through the event loop, so a test has to wait before it checks their
 * effect.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/EditorRoot.h"
#include "app/EditorWindowTest.h"
#include "app/MainWindow.h"
#include "app/MenuItems.h"
#include "app/SaveChangesQuestion.h"
#include "host/HostServices.h"
#include "model/BoneEditing.h"
#include "model/Stores.h"
#include "support/DeferredScriptedDesktop.h"

namespace {

using namespace rigwell;
using rigwell::testing::DeferredScriptedDesktop;
using rigwell::testing::DesktopScript;
using rigwell::testing::waitUntil;

class UnsavedWork : public rigwell::testing::EditorWindowTest {
protected:
    UnsavedWork() {
        window.show();
    }

    // Goes through createBone so that the edit lands in the history, where one undo takes it back.
    void editDocument() {
        Bone bone;
        bone.name = "arm";
        createBone(window.stores(), bone);
    }

    void trigger(const char* id) {
        QAction* item = rigwell::testing::menuItemWithId(window, id);
        // The fatal assert leaves only this helper, so the calling test runs on after a failure.
        ASSERT_NE(item, nullptr) << id;
        item->trigger();
    }

    // Lets queued answers and the window's own queued close run.
    void settle() {
        // After a Cancel nothing visible changes that a test could wait for, so this runs the
        // event loop for about 50 ms.
        for (int i = 0; i < 5; ++i) QTest::qWait(10);
    }

    QTemporaryDir dir;
};

TEST(SaveChangesQuestion, NamesTheProjectFileOrTheDefaultName) {
    EXPECT_EQ(saveChangesQuestion(std::nullopt), "Save changes to rigwell-project.json?");
    EXPECT_EQ(saveChangesQuestion(std::string("C:\\anim\\walk.json")), "Save changes to walk.json?");
}

TEST_F(UnsavedWork, TheTitleMarksChangesAndUndoingBackIsClean) {
    EXPECT_FALSE(window.isWindowModified());
    editDocument();
    EXPECT_TRUE(window.isWindowModified());
    window.stores().history.undo();
    EXPECT_FALSE(window.isWindowModified());
}

TEST_F(UnsavedWork, NothingIsAskedWithoutChanges) {
    // Selecting and panning do not count as document changes, so neither the open nor the close
    // below may ask.
    window.stores().editor.selectBone(std::nullopt);
    window.stores().camera.pan(30, 0);
    trigger("file-open");
    ASSERT_TRUE(waitUntil([&] { return script->opens.size() == 1; }));
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(script->questions.empty());
}

TEST_F(UnsavedWork, CloseAsksAndFollowsTheAnswer) {
    editDocument();
    script->saveChangesAnswers = {SaveChangesAnswer::Cancel};
    window.close();
    settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(script->questions, std::vector<std::string>{"Save changes to rigwell-project.json?"});
    EXPECT_EQ(window.stores().skeleton.state().bones.size(), 1u);

    // Save, but the save dialog is cancelled: still open, nothing lost.
    script->saveChangesAnswers = {SaveChangesAnswer::Save};
    script->saveAnswers = {std::nullopt};
    window.close();
    settle();
    // The dialog request is recorded even though its answer was a cancel.
    EXPECT_EQ(script->saves.size(), 1u);
    EXPECT_TRUE(window.isVisible());

    script->saveChangesAnswers = {SaveChangesAnswer::Discard};
    window.close();
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    // The list was not cleared between rounds: Cancel, Save and Discard make three questions.
    EXPECT_EQ(script->questions.size(), 3u);
}

TEST_F(UnsavedWork, SaveWritesTheFileBeforeTheWindowCloses) {
    editDocument();
    const std::string path = dir.filePath("arm.json").toStdString();
    script->saveChangesAnswers = {SaveChangesAnswer::Save};
    script->saveAnswers = {path};
    window.close();
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    // Read without further waiting: if the window closed before the write was done, this would
    // fail.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"arm\""));
    EXPECT_FALSE(window.stores().changes.isModified());
}

TEST_F(UnsavedWork, OpenAndReloadAskFirstAndCancelKeepsTheDocument) {
    editDocument();
    // One Cancel for each of the two commands, as both ask.
    script->saveChangesAnswers = {SaveChangesAnswer::Cancel, SaveChangesAnswer::Cancel};
    trigger("file-open");
    trigger("view-reload");
    settle();
    EXPECT_EQ(script->questions.size(), 2u);
    EXPECT_TRUE(script->opens.empty());
    EXPECT_EQ(window.stores().skeleton.state().bones.size(), 1u);

    script->saveChangesAnswers = {SaveChangesAnswer::Discard};
    trigger("file-open");
    ASSERT_TRUE(waitUntil([&] { return script->opens.size() == 1; }));
}

TEST_F(UnsavedWork, ASavedDocumentIsCleanUntilTheNextEdit) {
    editDocument();
    script->saveAnswers = {dir.filePath("walk.json").toStdString()};
    trigger("file-save");
    // The save dialog answers later, so the title is polled. In it, [*] is Qt's placeholder for
    // the modified mark.
    ASSERT_TRUE(waitUntil([&] { return !window.isWindowModified(); }));
    EXPECT_EQ(window.windowTitle(), "walk.json[*] - Rigwell");
    editDocument();
    EXPECT_TRUE(window.isWindowModified());
}

}  // namespace
