/*
 * Runs the project save and open flows against a scripted desktop and real files. Both flows
 * report through a callback, which save() and open() wait for and turn into a plain return value.
 * A test queues dialog answers on the desktop, runs a flow, then compares the log of dialogs and
 * messages, the stores and the file's text. A dialog with no queued answer counts as cancelled.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include "host/HostServices.h"
#include "host/ScriptedHostTest.h"
#include "app/FileDialogs.h"
#include "app/DocumentFlows.h"
#include "io/ProjectFile.h"
#include "model/BoneEditing.h"
#include "model/Stores.h"

namespace rigwell {
namespace {

using testing::waitUntil;
using testing::ScriptedDesktop;

class DocumentFlowsTest : public testing::ScriptedHostTest {
protected:
    // Gives the written path, or nullopt for a cancelled dialog as well as a failed write;
    // log.messages tells the two apart.
    std::optional<std::string> save(bool saveAs) {
        bool finished = false;
        std::optional<std::string> result;
        // The callback writes to locals by reference, so it has to run before this function
        // returns.
        saveProject(stores, *host, saveAs, [&](std::optional<std::string> p) {
            result = std::move(p);
            finished = true;
        });
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        return result;
    }

    // Counterpart of save(): the opened path, or nullopt when the dialog was cancelled or the file
    // refused.
    std::optional<std::string> open() {
        bool finished = false;
        std::optional<std::string> result;
        openProject(stores, *host, [&](std::optional<std::string> p) {
            result = std::move(p);
            finished = true;
        });
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        return result;
    }

    Stores stores;
};

TEST_F(DocumentFlowsTest, ASaveThatEndsAfterAnotherDocumentCameKeepsItsPathOff) {
    const std::string walk = path("walk.json");
    desktop->saveAnswers.push_back(walk);
    stores.skeleton.addBone(Bone{});
    bool finished = false;
    std::optional<std::string> written;
    // Calls the flow directly instead of save(), which would wait for the end and leave no room
    // for the reset in between.
    saveProject(stores, *host, false, [&](std::optional<std::string> p) {
        written = std::move(p);
        finished = true;
    });
    stores.resetAll();  // the editor reloads while the file is still being written
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(written, walk);
    // The old document has one bone, so an empty list would mean the text was taken after the
    // reset.
    EXPECT_EQ(fileContent(walk).find("\"bones\": []"), std::string::npos) << "the old document was written";
    // If the finished save set its path now, the next plain save would write the new document over
    // walk.json without asking.
    EXPECT_EQ(stores.editor.state().currentProjectPath, std::nullopt);
}


TEST_F(DocumentFlowsTest, FirstSaveAsksThenPlainSavesReuseThePath) {
    const std::string walk = path("walk.json");
    stores.skeleton.addBone(Bone{});
    desktop->saveAnswers.push_back(walk);

    // Even a plain save asks while the document has no current path.
    EXPECT_EQ(save(false), walk);
    ASSERT_EQ(log.saveDialogs.size(), 1u);
    EXPECT_EQ(log.saveDialogs[0].defaultPath, "rigwell-project.json");
    EXPECT_EQ(log.saveDialogs[0].filters, std::vector<FileFilter>{projectFileFilter()});
    EXPECT_EQ(stores.editor.state().currentProjectPath, walk);
    EXPECT_EQ(fileContent(walk), projectText(stores));

    // Changes the project text, so the comparison below shows that the file was written again.
    stores.skeleton.addBone(Bone{});
    EXPECT_EQ(save(false), walk);
    EXPECT_EQ(log.saveDialogs.size(), 1u) << "no dialog with a current path";
    EXPECT_EQ(fileContent(walk), projectText(stores));
    EXPECT_EQ(defaultProjectFileName(stores.editor.state().currentProjectPath), "walk.json");

    // No answer is queued any more, so this dialog is cancelled. It still starts at the current
    // path, which the cancel must keep.
    EXPECT_EQ(save(true), std::nullopt) << "save as, cancelled";
    ASSERT_EQ(log.saveDialogs.size(), 2u);
    EXPECT_EQ(log.saveDialogs[1].defaultPath, walk);
    EXPECT_EQ(stores.editor.state().currentProjectPath, walk);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(DocumentFlowsTest, AFailedSaveReportsAndKeepsThePath) {
    // The dialog is answered normally; the write then fails because the folder does not exist.
    const std::string nowhere = dir.path().toStdString() + "/no-such-folder/walk.json";
    desktop->saveAnswers.push_back(nowhere);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(save(false), std::nullopt);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    // rfind limited to position 0 is a starts-with test.
    EXPECT_EQ(logged.rfind("Failed to save project: ", 0), 0u) << logged;
    EXPECT_NE(logged.find(nowhere), std::string::npos) << logged;
    // The box shows the first logged line without its line break.
    EXPECT_EQ(log.messages, std::vector<std::string>{logged.substr(0, logged.find('\n'))});
    EXPECT_FALSE(stores.editor.state().currentProjectPath);
}

TEST_F(DocumentFlowsTest, OpenLoadsThePickedFileAndClearsTheHistory) {
    const std::string walk = path("walk.json");
    // The file gets two bones and the open document has one, so a count of 2 proves replacement;
    // merging would give 3.
    Stores source;
    source.skeleton.addBone(Bone{});
    source.skeleton.addBone(Bone{});
    putFile(walk, QByteArray::fromStdString(projectText(source)));
    createBone(stores, Bone{});  // a step that opening must not keep
    desktop->openAnswers.push_back({walk});

    EXPECT_EQ(open(), walk);
    EXPECT_EQ(log.openDialogs.at(0).filters, std::vector<FileFilter>{projectFileFilter()});
    EXPECT_EQ(stores.skeleton.state().bones.size(), 2u);
    EXPECT_EQ(stores.editor.state().currentProjectPath, walk);
    EXPECT_FALSE(stores.history.canUndo());

    // The opened path is writable without a dialog.
    EXPECT_EQ(save(false), walk);
    EXPECT_TRUE(log.saveDialogs.empty());
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(DocumentFlowsTest, ARefusedFileLeavesTheDocumentUntouchedAndSaysWhy) {
    struct Case {
        const char* text;
        // Start of the text expected after the file's path. An entry ending in a line break pins
        // the whole line, while "parse error" leaves the rest open. In "bones[3].x" the number is
        // the zero-based place in the array.
        const char* logged;
    };
    // Each message names the file, then what is wrong with it.
    const Case cases[] = {
        {"this is not JSON", "not a Rigwell project: a project is JSON text starting with \"{\", and this text starts with \"this is not JSON\"\n"},
        {"{\"bones\": [", "parse error"},
        {R"({"bones":[{"id":0},{"id":1},{"id":2},{"id":3,"x":"left"}]})", "bones[3].x: expected a number, found text\n"},
        {R"({"bones":[{"id":0}],"fps":0})", "fps: expected a whole number from 1 to 1000, found 0\n"},
    };
    stores.skeleton.addBone(Bone{});
    stores.editor.setCurrentProjectPath(std::string("/keep/me.json"));
    // Snapshot of the whole document as text, so any partly applied load shows up as a difference.
    const std::string before = projectText(stores);
    for (const auto& c : cases) {
        const std::string bad = path("bad.json");
        putFile(bad, c.text);
        desktop->openAnswers.push_back({bad});
        // Cleared for each case, since exactly one message is expected per refused file.
        log.messages.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(open(), std::nullopt);
        const std::string logged = ::testing::internal::GetCapturedStderr();
        // For the last case this gives "Failed to load project: ", the path of bad.json, then ":
        // fps: expected a whole number from 1 to 1000, found 0".
        const std::string expected = "Failed to load project: " + bad + ": " + c.logged;
        EXPECT_EQ(logged.rfind(expected, 0), 0u) << logged;
        // The box shows the logged line itself.
        std::string shown = expected;
        if (!shown.empty() && shown.back() == '\n') shown.pop_back();
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0].rfind(shown, 0), 0u) << log.messages[0];
        EXPECT_EQ(log.messages[0].find('\n'), std::string::npos) << log.messages[0];
        EXPECT_EQ(projectText(stores), before);
        EXPECT_EQ(stores.editor.state().currentProjectPath, "/keep/me.json");
    }
}

TEST_F(DocumentFlowsTest, CancellingTheOpenDialogDoesNothingAndSaysNothing) {
    stores.skeleton.addBone(Bone{});
    // With nothing queued the dialog is cancelled, which is no error and so shows no message.
    EXPECT_EQ(open(), std::nullopt);
    EXPECT_EQ(stores.skeleton.state().bones.size(), 1u);
    EXPECT_TRUE(log.messages.empty());
}

}  // namespace
}  // namespace rigwell
