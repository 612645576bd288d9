/*
 * Drives a whole editor window through opening, editing, saving, recovery, backups, recent files
 * and key copy and paste, then checks the stores and the files on disk. A test writes projects
 * into a temporary folder, starts the window or changes the model, and triggers menu actions.
 * Loading and saving may finish after the call returns, so tests poll with waitUntil before they
 * check, and call waitForWrites before they look for a recovery copy. That copy and the recent
 * files list are reached through static calls, outside the window, so the fixture clears both
 * before its window is shown.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QMenu>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include "app/Autosave.h"
#include "app/EditorCommands.h"
#include "app/EditorRoot.h"
#include "app/EditorWindowTest.h"
#include "app/MenuItems.h"
#include "app/RecentFiles.h"
#include "io/ProjectFile.h"
#include "model/BoneEditing.h"
#include "model/Stores.h"
#include "support/KeyRefs.h"
#include "support/WaitUntil.h"

namespace {

using namespace rigwell;
using rigwell::testing::waitUntil;

// WriteOnly truncates, so a second call replaces the text. The file closes when the function
// returns, so the caller can read it at once. A failed ASSERT leaves only this helper; the test
// that called it runs on.
void writeText(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// A project holding one bone of the given name.
std::string projectWithBone(const char* name) {
    // A local set of stores keeps the window's own project untouched, and projectText turns it
    // into the text of a project file.
    Stores stores;
    Bone bone;
    bone.name = name;
    stores.skeleton.addBone(bone);
    return projectText(stores);
}

bool hasBoneNamed(const Stores& stores, const std::string& name) {
    for (const Bone& bone : stores.skeleton.state().bones)
        if (bone.name == name) return true;
    return false;
}

// Adds a temporary folder and short helpers to the window fixture. Tests that need a project on
// disk must write it before they call openAtStart.
class Workflow : public rigwell::testing::EditorWindowTest {
protected:
    Workflow() {
        // A copy left by an earlier test would make startUp ask the recovery question, as the
        // Recovery tests show, so it has to go before any test starts the window.
        Autosave::discardLeftover();
        RecentFiles::clear();
        window.show();
    }
    // Some tests end with unsaved changes and a copy on disk, such as the timer test; without this
    // the copy would outlive them.
    ~Workflow() override { Autosave::discardLeftover(); }

    // Only builds the path: the file need not exist, which the tests for missing files rely on.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    Stores& stores() { return window.stores(); }

    // Waits until the stores name the file as the current project. While no project is open the
    // optional path is empty and compares unequal, so the wait goes on. It suits only files that
    // can be loaded; for others the wait would fail.
    void openAtStart(const QString& file) {
        window.startUp(file.toStdString());
        ASSERT_TRUE(waitUntil([&] { return stores().editor.state().currentProjectPath == file.toStdString(); }));
    }

    // Tests rely on this leaving the project with unsaved changes, which is the condition for a
    // recovery copy to be written.
    void edit(const char* name) {
        Bone bone;
        bone.name = name;
        createBone(stores(), bone);
    }

    // Deleted with its contents when the fixture is destroyed. Members of a derived class go
    // before its base, so the folder goes while the inherited window still exists.
    QTemporaryDir dir;
};

TEST_F(Workflow, TheCommandLineProjectOpensAsIfPicked) {
    writeText(path("walk.json"), projectWithBone("hip"));
    openAtStart(path("walk.json"));
    EXPECT_TRUE(hasBoneNamed(stores(), "hip"));
    // Loading fills the stores but must not count as an edit, or a project just opened would
    // already ask to be saved.
    EXPECT_FALSE(stores().changes.isModified());
    // Permitted as a dialog's answer: Save writes there.
    EXPECT_TRUE(window.host().isPathPermitted(path("walk.json").toStdString()));
    EXPECT_EQ(RecentFiles::list(), QStringList{path("walk.json")});
}

TEST_F(Workflow, ACommandLineProjectThatCannotBeReadIsReported) {
    // Calls startUp directly, since openAtStart would wait for a project path that is never set
    // here.
    window.startUp(path("missing.json").toStdString());
    ASSERT_TRUE(waitUntil([&] { return !script->messages.empty(); }));
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text. The rest names the file and is left open.
    EXPECT_EQ(script->messages.back().rfind("Failed to load project: Could not read ", 0), 0u) << script->messages.back();
    EXPECT_EQ(stores().editor.state().currentProjectPath, std::nullopt);
}

TEST_F(Workflow, RecoveryCopyAppearsAfterAnEditAndGoesAfterSave) {
    writeText(path("walk.json"), projectWithBone("hip"));
    openAtStart(path("walk.json"));
    // Asks for a write while the project is unmodified; the request must leave no copy behind.
    window.autosave().writeNow();
    window.autosave().waitForWrites();
    EXPECT_FALSE(Autosave::leftover()) << "no copy while nothing is unsaved";

    edit("arm");
    window.autosave().writeNow();
    window.autosave().waitForWrites();
    // Empty when there is no copy. Otherwise it gives the path of the copy and the project it
    // belongs to, so the ASSERT must come before either is read.
    const auto copy = Autosave::leftover();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->source, path("walk.json").toStdString());
    QFile written(copy->path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Parsing the copy shows that it is a complete project and not just a file that exists.
    auto document = readProjectText(written.readAll().toStdString());
    ASSERT_TRUE(document);

    rigwell::testing::menuItemWithId(window, "file-save")->trigger();
    // The save may end after trigger returns, so the cleared modified state is the signal. Only
    // then does it make sense to let autosave finish and check that the copy is gone.
    ASSERT_TRUE(waitUntil([&] { return !stores().changes.isModified(); }));
    window.autosave().waitForWrites();
    EXPECT_FALSE(Autosave::leftover());
}

TEST_F(Workflow, TheTimerWritesTheCopyWhileChangesAreUnsaved) {
    // A short interval keeps the wait brief. Nothing calls writeNow here, so the copy has to come
    // from the timer.
    window.autosave().setInterval(20);
    edit("arm");
    ASSERT_TRUE(waitUntil([] { return Autosave::leftover().has_value(); }));
    EXPECT_EQ(Autosave::leftover()->source, std::nullopt);  // never saved
}

// Stages a leftover copy and answers the question it raises. The order is leaveCopy, then startUp,
// then answer, because the copy must be on disk when the window starts.
class Recovery : public Workflow {
protected:
    // What a run that died after editing walk.json leaves behind.
    void leaveCopy() {
        // The project holds \"hip\" and the copy holds \"recovered\", so the bone name tells which
        // of the two was loaded.
        writeText(path("walk.json"), projectWithBone("hip"));
        // QFile does not create missing folders, so the folder has to exist before the two writes
        // below.
        QDir().mkpath(Autosave::recoveryFolder());
        writeText(Autosave::recoveryCopyPath(), projectWithBone("recovered"));
        writeText(Autosave::recoverySourcePath(), path("walk.json").toStdString());
    }

    // Looks the box up by object name each time and gives null until it exists, so callers test
    // the pointer first.
    QMessageBox* question() { return window.findChild<QMessageBox*>(QStringLiteral("recoverQuestion")); }

    // Waits for the box, then clicks the button whose text matches exactly; a mnemonic ampersand
    // in the text would count as a difference.
    void answer(const QString& button) {
        ASSERT_TRUE(waitUntil([&] { return question() && question()->isVisible(); }));
        EXPECT_EQ(question()->windowTitle(), QStringLiteral("Recover Unsaved Work"));
        for (QAbstractButton* b : question()->buttons()) {
            // Leaves the helper at the first match, so FAIL is reached only when no button fits,
            // and the loop touches no button after the click has been handled.
            if (b->text() == button) return b->click();
        }
        FAIL() << "no button " << button.toStdString();
    }
};

TEST_F(Recovery, RecoverOpensTheCopyAsUnsavedChangesOfItsProject) {
    leaveCopy();
    // No project is named, so the path checked below can only come from the source stored with the
    // copy.
    window.startUp(std::nullopt);
    answer(QStringLiteral("Recover"));
    ASSERT_TRUE(waitUntil([&] { return hasBoneNamed(stores(), "recovered"); }));
    EXPECT_EQ(stores().editor.state().currentProjectPath, path("walk.json").toStdString());
    // The recovered work differs from the file on disk, so it has to show as unsaved in the stores
    // and in the window title state.
    EXPECT_TRUE(stores().changes.isModified());
    EXPECT_TRUE(window.isWindowModified());

    // Saving writes the recovered work over its project and ends the copy.
    rigwell::testing::menuItemWithId(window, "file-save")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !stores().changes.isModified(); }));
    window.autosave().waitForWrites();
    EXPECT_FALSE(Autosave::leftover());
    QFile saved(path("walk.json"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("recovered"));
}

TEST_F(Recovery, DiscardDropsTheCopyAndOpensTheNamedProject) {
    leaveCopy();
    writeText(path("run.json"), projectWithBone("runner"));
    // Both a leftover copy and a named project are present: the question comes first, and the
    // named project opens once it is answered.
    window.startUp(path("run.json").toStdString());
    answer(QStringLiteral("Discard"));
    // Waiting for \"runner\" makes sure the load is over; checked earlier, the absence of
    // \"recovered\" would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return hasBoneNamed(stores(), "runner"); }));
    EXPECT_FALSE(Autosave::leftover());
    EXPECT_FALSE(hasBoneNamed(stores(), "recovered"));
}

TEST_F(Workflow, EachSaveKeepsThePreviousVersionAndTheLastFive) {
    const QString file = path("walk.json");
    writeText(file, projectWithBone("v0"));
    // Each pass backs up the current file and then overwrites it. Pass 1 saves v0 and writes v1;
    // pass 7 saves v6 and writes v7. Seven backups are made, v0 to v6, and v7 exists only in the
    // project file.
    for (int i = 1; i <= 7; ++i) {
        Autosave::backUpBeforeSave(file);
        writeText(file, projectWithBone(("v" + std::to_string(i)).c_str()));
    }
    QDir backups(Autosave::backupFolderFor(file));
    // Sorting by name puts the oldest first only if backup names sort in the order they were made,
    // which the checks on front and back depend on.
    const QStringList kept = backups.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), Autosave::kBackupsPerProject);
    // The two oldest (v0, v1) went; the newest backup is the version before the last save.
    QFile oldest(backups.filePath(kept.front()));
    QFile newest(backups.filePath(kept.back()));
    ASSERT_TRUE(oldest.open(QIODevice::ReadOnly));
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    // The quotes are part of the search, so only the whole JSON string \"v2\" matches.
    EXPECT_TRUE(oldest.readAll().contains("\"v2\""));
    EXPECT_TRUE(newest.readAll().contains("\"v6\""));

    // A project of the same name elsewhere keeps its own backups.
    EXPECT_NE(Autosave::backupFolderFor(file), Autosave::backupFolderFor(dir.filePath("other/walk.json")));
}

TEST_F(Workflow, SaveBacksUpTheFileItReplaces) {
    writeText(path("walk.json"), projectWithBone("hip"));
    openAtStart(path("walk.json"));
    edit("arm");
    // The backup has to come from the Save action itself, as backUpBeforeSave is not called here.
    rigwell::testing::menuItemWithId(window, "file-save")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !stores().changes.isModified(); }));
    QDir backups(Autosave::backupFolderFor(path("walk.json")));
    const QStringList kept = backups.entryList({QStringLiteral("*.json")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile backup(backups.filePath(kept.front()));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    const QByteArray text = backup.readAll();
    // The backup holds the file as it was before the save: \"hip\" from disk, without the \"arm\"
    // that the save was about to add.
    EXPECT_TRUE(text.contains("\"hip\""));
    EXPECT_FALSE(text.contains("\"arm\""));
}

// The copies hold the user's work: folders 0700 and files 0600, whatever
// the umask, and a folder an earlier version made open is closed again.
TEST_F(Workflow, RecoveryCopiesAndBackupsAreTheUsersAlone) {
    // Returns the permission bits, including setuid, setgid and sticky, or -1 when stat fails, so
    // a missing path can't match an expected mode.
    auto mode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
    // With this common umask a plain new folder would get 0755 and a plain new file 0644, so the
    // modes below must be set on purpose. The umask belongs to the whole process and is therefore
    // put back afterwards.
    const mode_t before = ::umask(022);
    QDir().mkpath(Autosave::recoveryFolder());
    // The hex digits of Qt's permissions stand for owner, user, group and others, so the folder
    // starts out readable by everyone and autosave has to close it.
    QFile::setPermissions(Autosave::recoveryFolder(), QFileDevice::Permissions(0x7755));
    writeText(path("walk.json"), projectWithBone("hip"));
    openAtStart(path("walk.json"));
    edit("arm");
    window.autosave().writeNow();
    window.autosave().waitForWrites();
    // Makes the one backup expected below; the project is never saved here.
    Autosave::backUpBeforeSave(path("walk.json"));
    ::umask(before);

    const QString backups = Autosave::backupFolderFor(path("walk.json"));
    const QStringList kept = QDir(backups).entryList({QStringLiteral("*.json")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    // Covers the folder above the project's backup folder too, since an open parent would show
    // which projects have backups.
    const struct {
        QString path;
        int mode;
    } expected[] = {
        {Autosave::recoveryFolder(), 0700},
        {Autosave::recoveryCopyPath(), 0600},
        {Autosave::recoverySourcePath(), 0600},
        {QFileInfo(backups).path(), 0700},
        {backups, 0700},
        {QDir(backups).filePath(kept.front()), 0600},
    };
    for (const auto& e : expected) EXPECT_EQ(mode(e.path), e.mode) << e.path.toStdString();
}

TEST_F(Workflow, RecentFilesKeepTenAndDropAMissingOne) {
    // Adds p0 to p11. With ten kept, p0 and p1 drop out and p11 stands first, while p5 is still
    // listed for the next step.
    for (int i = 0; i < 12; ++i) RecentFiles::add(path(("p" + std::to_string(i) + ".json").c_str()));
    QStringList recent = RecentFiles::list();
    ASSERT_EQ(recent.size(), RecentFiles::kLimit);
    EXPECT_EQ(recent.front(), path("p11.json"));
    RecentFiles::add(path("p5.json"));  // again: to the top, once
    recent = RecentFiles::list();
    EXPECT_EQ(recent.front(), path("p5.json"));
    EXPECT_EQ(recent.count(path("p5.json")), 1);

    // No p5.json was ever written, so opening it must report the missing file and take the entry
    // off the list.
    window.editorRoot()->commands().openRecent(path("p5.json"));
    ASSERT_TRUE(waitUntil([&] { return !script->messages.empty(); }));
    EXPECT_NE(script->messages.back().find("no longer exists"), std::string::npos);
    EXPECT_FALSE(RecentFiles::list().contains(path("p5.json")));

    writeText(path("walk.json"), projectWithBone("hip"));
    RecentFiles::add(path("walk.json"));
    window.editorRoot()->commands().openRecent(path("walk.json"));
    ASSERT_TRUE(waitUntil([&] { return hasBoneNamed(stores(), "hip"); }));

    // As when File > Open Recent opens: the list is filled, then Clear Recent chosen.
    QMenu openRecent;
    window.editorRoot()->commands().fillRecentMenu(&openRecent);
    // Triggering a disabled action does nothing, so this is checked first to make a failure easy
    // to place.
    ASSERT_TRUE(window.editorRoot()->commands().action(Command::ClearRecent)->isEnabled());
    window.editorRoot()->commands().action(Command::ClearRecent)->trigger();
    EXPECT_TRUE(RecentFiles::list().isEmpty());
}

TEST_F(Workflow, EditMenuCutCopyPasteActOnPickedKeys) {
    EditorCommands& commands = window.editorRoot()->commands();
    Stores& s = stores();
    const BoneId hip = s.skeleton.addBone(Bone{}).id;
    // insertKeyframe takes no frame: the key lands on the current frame, so setFrame must come
    // before each insert.
    s.animation.setFrame(5);
    s.animation.insertKeyframe(hip, Keyframe(BonePose{50, 0, 0, 1, 1}));
    s.animation.setFrame(8);
    s.animation.insertKeyframe(hip, Keyframe(BonePose{80, 0, 0, 1, 1}));
    window.setFocus();
    EXPECT_FALSE(commands.action(Command::Cut)->isEnabled());
    EXPECT_FALSE(commands.action(Command::Copy)->isEnabled());
    EXPECT_FALSE(commands.action(Command::Paste)->isEnabled());

    s.editor.selectKeys(rigwell::testing::boneKeys({{hip, 5}, {hip, 8}}));
    ASSERT_TRUE(commands.action(Command::Cut)->isEnabled());
    // Counts undo steps. The cut of two keys must add one step, and the later paste one more.
    const std::size_t before = s.history.state().past.size();
    commands.action(Command::Cut)->trigger();
    EXPECT_TRUE(s.animation.getKeyframesForBone(hip).empty());
    EXPECT_EQ(s.history.state().past.size(), before + 1);
    // The cut keys are no longer picked, so there is nothing to copy, while Paste now has content.
    EXPECT_FALSE(commands.action(Command::Copy)->isEnabled());
    ASSERT_TRUE(commands.action(Command::Paste)->isEnabled());

    s.animation.setFrame(20);
    commands.action(Command::Paste)->trigger();
    // The earliest copied key lands on the current frame and the others keep their distance: 5
    // goes to 20, and 8, three frames later, goes to 23.
    EXPECT_EQ(s.animation.getKeyframesForBone(hip), (std::vector<int>{20, 23}));
    EXPECT_DOUBLE_EQ(rigwell::testing::boneKeyAt(s.animation, hip, 20)->x, 50);
    EXPECT_DOUBLE_EQ(rigwell::testing::boneKeyAt(s.animation, hip, 23)->x, 80);
    EXPECT_EQ(s.history.state().past.size(), before + 2);
    // Paste picks what it made. The delete below depends on this, because it acts on the picked
    // keys.
    EXPECT_EQ(s.editor.state().selectedKeys, rigwell::testing::boneKeys({{hip, 20}, {hip, 23}}));

    // Delete removes picked keys, not the bone.
    commands.action(Command::DeleteBones)->trigger();
    EXPECT_NE(s.skeleton.findBone(hip), nullptr);
    EXPECT_TRUE(s.animation.getKeyframesForBone(hip).empty());
}

// Keys picked on a property row are copied as those properties' keys: the
// paste keys only them, with their curves, and picks what it pasted.
TEST_F(Workflow, CopyAndPasteKeepWhichPropertiesWereCopied) {
    EditorCommands& commands = window.editorRoot()->commands();
    Stores& s = stores();
    const BoneId hip = s.skeleton.addBone(Bone{}).id;
    s.animation.setFrame(5);
    // Inserting a whole pose keys translate, rotate and scale at once. The stepped curve marks
    // this key so that its copy can be recognised.
    s.animation.insertKeyframe(hip, Keyframe(BonePose{50, 0, 15, 1, 1}, std::nullopt, KeyCurve::stepped()));
    s.animation.setFrame(8);
    s.animation.insertKeyframe(hip, Keyframe(BonePose{80, 0, 30, 2, 2}));
    window.setFocus();
    const KeyRef rotateAt5{{TrackKind::BoneRotate, hip}, 5};
    const KeyRef scaleAt8{{TrackKind::BoneScale, hip}, 8};
    // Picks two different properties at two different frames, so a paste that keyed the whole pose
    // would show up in the other tracks.
    s.editor.selectKeys({rotateAt5, scaleAt8});
    ASSERT_TRUE(commands.action(Command::Copy)->isEnabled());
    commands.action(Command::Copy)->trigger();

    s.animation.setFrame(20);
    commands.action(Command::Paste)->trigger();
    // Lists the frames of one property's track. The result of find is dereferenced directly, so
    // ask only for tracks that have been keyed.
    const auto keyed = [&](TrackKind kind) {
        std::vector<int> frames;
        for (const auto& [frame, key] : *s.animation.state().tracks.find({kind, hip})) frames.push_back(frame);
        return frames;
    };
    // Rotate gains 20 from frame 5 and scale gains 23 from frame 8, the same shift of 15 for both;
    // translate was not copied and stays as it was.
    EXPECT_EQ(keyed(TrackKind::BoneRotate), (std::vector<int>{5, 8, 20}));
    EXPECT_EQ(keyed(TrackKind::BoneScale), (std::vector<int>{5, 8, 23}));
    EXPECT_EQ(keyed(TrackKind::BoneTranslate), (std::vector<int>{5, 8}));
    const Key* rotate = rigwell::testing::trackKeyAt(s.animation, {TrackKind::BoneRotate, hip}, 20);
    ASSERT_NE(rotate, nullptr);
    EXPECT_DOUBLE_EQ(rotate->value[0], 15);
    EXPECT_EQ(rotate->curve(), KeyCurve::stepped());
    EXPECT_DOUBLE_EQ(rigwell::testing::trackKeyAt(s.animation, {TrackKind::BoneScale, hip}, 23)->value[1], 2);
    EXPECT_EQ(s.editor.state().selectedKeys,
              (KeySelection{{{TrackKind::BoneRotate, hip}, 20}, {{TrackKind::BoneScale, hip}, 23}}));

    // Cut takes only the picked properties' keys.
    s.editor.selectKeys({rotateAt5});
    // Removes rotate at 5 and leaves the pasted 20. Translate still has its key at 5, although
    // both came from the same insert.
    commands.action(Command::Cut)->trigger();
    EXPECT_EQ(keyed(TrackKind::BoneRotate), (std::vector<int>{8, 20}));
    EXPECT_EQ(keyed(TrackKind::BoneTranslate), (std::vector<int>{5, 8}));
}

}  // namespace
