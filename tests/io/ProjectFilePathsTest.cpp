/*
 * Saves a project to a temporary folder and opens it again, then checks what happens when a path
 * can't be read, parsed or written. The bytes on disk are compared with projectText, which gives
 * the same text straight from the stores. Each test has its own QTemporaryDir, which deletes the
 * folder when the test ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "io/ProjectFile.h"
#include "model/Stores.h"

namespace {

using namespace rigwell;

// A file that can't be opened gives an empty string, so the caller's comparison fails.
std::string contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

TEST(ProjectFilePaths, WritesTheSavedTextAndReadsItBack) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("walk.json").toStdString();
    Stores stores;
    Bone arm;
    arm.name = "arm";
    stores.skeleton.addBone(arm);

    ASSERT_TRUE(writeProjectFile(path, buildProjectDocument(stores)));
    EXPECT_EQ(contents(QString::fromStdString(path)), projectText(stores));

    auto read = readProjectFile(path);
    ASSERT_TRUE(read) << read.error();
    Stores reopened;
    // The document is moved out of the result, so read must not be used after this.
    loadProjectDocument(reopened, std::move(read).value(), path);
    EXPECT_EQ(projectText(reopened), projectText(stores));
}

TEST(ProjectFilePaths, FailuresNameThePathAndKeepTheOldFile) {
    QTemporaryDir dir;
    const QString refused = dir.filePath("refused.json");
    QFile text(refused);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("[1, 2]");
    text.close();
    const std::string missing = dir.filePath("missing.json").toStdString();

    const auto notThere = readProjectFile(missing);
    ASSERT_FALSE(notThere);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(notThere.error().rfind("Could not read " + missing + ": ", 0), 0u) << notThere.error();
    const auto wrong = readProjectFile(refused.toStdString());
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().rfind(refused.toStdString() + ": ", 0), 0u) << wrong.error();

    // A folder that does not exist cannot take the file; reading touched nothing.
    const std::string nowhere = dir.filePath("no/such/folder/walk.json").toStdString();
    const auto unwritten = writeProjectFile(nowhere, buildProjectDocument(Stores{}));
    ASSERT_FALSE(unwritten);
    EXPECT_EQ(unwritten.error().rfind("Could not write " + nowhere + ": ", 0), 0u) << unwritten.error();
    EXPECT_EQ(contents(refused), "[1, 2]");
}

}  // namespace
