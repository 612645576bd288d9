/*
 * Exercises the export of numbered frames into a folder on the real disk: FrameFolder is opened on
 * a path, frames are written by index, and commit puts the new set in place of the old.
 * exportFrames runs that whole path and expectFrames then compares the folder, and the directory
 * around it, with the exact expected content. Several tests drive the steps by hand to stop
 * between them. The hidden working folder goes when the FrameFolder object does, so the tests end
 * its life before they look for leftovers.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <string_view>
#include <vector>

#include "io/FrameFolder.h"

namespace rigwell {
namespace {

class FrameFolderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration. The folder itself is not created here.
    QString folder = QDir(dir.path()).filePath(QStringLiteral("frames"));

    // Hidden entries are asked for because the working folders start with a dot and a plain
    // listing would miss them. The listing is sorted by name, which expectFrames relies on.
    static QStringList everything(const QString& path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QStringList beside() const { return everything(dir.path()); }

    // A file that cannot be opened reads as empty, which fails the comparison in expectFrames
    // because no expected content is empty.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The frames "<tag> 0", "<tag> 1", ... written and committed.
    void exportFrames(int count, const std::string& tag) {
        // The object lives until this helper returns, so whatever it removes on destruction is
        // gone by the time the caller checks the folder.
        auto opened = FrameFolder::open(folder.toStdString());
        ASSERT_TRUE(opened.ok()) << opened.error();
        for (int k = 0; k < count; ++k)
            ASSERT_TRUE(opened.value()->write(k, QByteArray::fromStdString(tag + " " + std::to_string(k))).ok());
        const auto committed = opened.value()->commit();
        ASSERT_TRUE(committed.ok()) << committed.error();
    }

    void expectFrames(int count, const std::string& tag) const {
        QStringList names;
        for (int k = 0; k < count; ++k) names.append(QString::fromStdString(frameFileName(k)));
        // Comparing the whole list, not just the wanted names, is what exposes a frame left from
        // an earlier set.
        EXPECT_EQ(everything(folder), names);
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(read(QDir(folder).filePath(names[k])), QByteArray::fromStdString(tag + " " + std::to_string(k)));
        EXPECT_EQ(beside(), QStringList{"frames"}) << "no hidden folder is left beside it";
    }
};

TEST_F(FrameFolderTest, ANewSetReplacesTheOldWholeAndNoStaleFrameSurvives) {
    exportFrames(3, "first");
    expectFrames(3, "first");
    // One frame fewer than before, so a third frame surviving from the first set would show up in
    // the listing.
    exportFrames(2, "second");
    expectFrames(2, "second");
}

// A fault at any step of the commit, or an export given up half-way, leaves
// the folder with the old set and nothing beside it.
TEST_F(FrameFolderTest, AFailureAtAnyStepLeavesTheOldSet) {
    exportFrames(3, "old");
    for (const char* failing : {"sync", "swap", "unwritten"}) {
        SCOPED_TRACE(failing);
        {
            // The inner block ends the life of the FrameFolder before expectFrames looks for
            // leftovers.
            auto opened = FrameFolder::open(folder.toStdString());
            ASSERT_TRUE(opened.ok()) << opened.error();
            FrameFolder& frames = *opened.value();
            // The hook is asked at each named step and fails just the chosen one. Comparing with a
            // string_view goes by content, not by pointer.
            frames.checkStepsWith([failing](std::string_view step) {
                return step == failing ? Result<void>::failure("the disk is full") : Result<void>::success();
            });
            ASSERT_TRUE(frames.write(0, "new 0").ok());
            if (std::string_view(failing) == "unwritten") continue;  // given up before the second frame
            ASSERT_TRUE(frames.write(1, "new 1").ok());
            const auto committed = frames.commit();
            ASSERT_FALSE(committed.ok());
            EXPECT_EQ(committed.error(), "the disk is full");
            // A failed commit leaves the working folder in place while the object exists; the
            // check after the block shows that it goes with the object.
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(frames.stagingPath())));
        }
        expectFrames(3, "old");
    }
}

TEST_F(FrameFolderTest, AMissingFolderAppearsOnlyWhenTheFramesAreThere) {
    {
        auto opened = FrameFolder::open(folder.toStdString());
        ASSERT_TRUE(opened.ok()) << opened.error();
        ASSERT_TRUE(opened.value()->write(0, "f").ok());
        // The written frame waits elsewhere until commit, so nobody sees a half-filled folder at
        // the final path.
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    EXPECT_TRUE(beside().isEmpty());
    exportFrames(1, "made");
    expectFrames(1, "made");
}

// The folder's own permissions stay: the swapped-in folder takes them.
TEST_F(FrameFolderTest, TheFolderKeepsItsPermissions) {
    exportFrames(1, "a");
    // This is mode 0750. The export that follows swaps in another folder, so the mode survives
    // only if it is carried over.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                      QFileDevice::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(folder, mode));
    exportFrames(1, "b");
    // Qt also reports what the current user may do through the User flags. They are not part of
    // the mode that was set, so they are masked out.
    EXPECT_EQ(QFileInfo(folder).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), mode);
}

// Through a link the folder it names gets the frames; the link stays a link.
TEST_F(FrameFolderTest, ALinkToTheFolderStaysAndItsFolderGetsTheFrames) {
    exportFrames(2, "old");
    const QString link = QDir(dir.path()).filePath("latest");
    ASSERT_TRUE(QFile::link(folder, link));
    auto opened = FrameFolder::open(link.toStdString());
    ASSERT_TRUE(opened.ok()) << opened.error();
    ASSERT_TRUE(opened.value()->write(0, "new 0").ok());
    ASSERT_TRUE(opened.value()->commit().ok());
    // Assigning a failure destroys the FrameFolder that was held, so its cleanup has run before
    // the directory is listed.
    opened = Result<std::unique_ptr<FrameFolder>>::failure("done");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // expectFrames accepts nothing but "frames" in the parent directory, so the link has to go
    // first.
    QFile::remove(link);
    expectFrames(1, "new");
}

// The whole content is replaced, so a folder with anything else in it is
// refused, naming what is there, and left alone.
TEST_F(FrameFolderTest, AFolderHoldingOtherFilesIsRefused) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile notes(QDir(folder).filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("mine");
    notes.close();
    const auto opened = FrameFolder::open(folder.toStdString());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), folder.toStdString() +
                                  " holds files that are not frames (notes.txt); frames are exported as the whole content "
                                  "of a folder: choose a new or empty folder, or one holding only frames");
    EXPECT_EQ(everything(folder), QStringList{"notes.txt"});
    // The refusal also leaves no working folder behind.
    EXPECT_EQ(beside(), QStringList{"frames"});

    const QString file = QDir(dir.path()).filePath("plain");
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(FrameFolder::open(file.toStdString()).error(), file.toStdString() + " is a file, not a folder");
}

// What a killed export left (its process gone) goes with the next export;
// that of an export still running stays.
TEST_F(FrameFolderTest, TheHiddenFolderOfAKilledExportIsRemovedNextTime) {
    exportFrames(2, "kept");
    QProcess finished;
    finished.start(QStringLiteral("true"));
    ASSERT_TRUE(finished.waitForStarted());
    // The id must be read while the process is started, since QProcess gives 0 once it has ended.
    // Waiting for the end then leaves an id whose process is gone.
    const qint64 gone = finished.processId();
    ASSERT_TRUE(finished.waitForFinished());
    const QString dead = QDir(dir.path()).filePath(".frames.rigwell-frames-%1-abc").arg(gone);
    // This test's own process id stands for an export that is still running.
    const QString running = QDir(dir.path()).filePath(".frames.rigwell-frames-%1-def").arg(QCoreApplication::applicationPid());
    // This one lies inside the frames folder and carries no process id. It must neither make open
    // refuse the folder nor survive the export.
    const QString older = QDir(folder).filePath(".rigwell-frames-x1y2z3");
    for (const QString& path : {dead, running, older}) {
        ASSERT_TRUE(QDir().mkpath(path));
        QFile(QDir(path).filePath("frame-00000.png")).open(QIODevice::WriteOnly);
    }
    exportFrames(1, "next");
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_TRUE(QFileInfo::exists(running));
    // Removed by hand, because expectFrames would count it as a leftover.
    QDir(running).removeRecursively();
    expectFrames(1, "next");
}

}  // namespace
}  // namespace rigwell
