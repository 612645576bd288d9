/*
 * Exercises picking, saving and opening with the shell on a host whose dialogs are scripted while
 * the files are real. The functions under test answer through callbacks, and the fixture's helpers
 * wait for that answer and return it. Writing to a current path without a dialog works only after
 * a dialog has returned that path, so the order of pick and save matters in these tests. A last
 * test covers data URLs without the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include "host/HostServices.h"
#include "host/ScriptedHostTest.h"
#include "io/DataUrl.h"
#include "app/FileDialogs.h"

namespace rigwell {
namespace {

using testing::waitUntil;
using testing::ScriptedDesktop;

using PickAnswer = Result<std::optional<PickedFile>>;
using SaveAnswer = Result<std::optional<std::string>>;

class FileDialogsTest : public testing::ScriptedHostTest {
protected:
    // A template, so the image, audio and text pickers can all be passed in. The answer is an
    // error, a success without a file after a cancel, or a success with the picked file.
    template <class Pick>
    PickAnswer runPick(Pick pick, std::vector<FileFilter> filters) {
        // The outer optional tells only whether the callback has run; a cancel arrives as a value
        // inside it.
        std::optional<PickAnswer> answer;
        pick(*host, std::move(filters), [&](PickAnswer a) { answer.emplace(std::move(a)); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return std::move(*answer);
    }

    // The answer has the same three forms as a pick, with the written path in place of the file.
    SaveAnswer runSaveText(std::string text, std::optional<std::string> current, bool saveAs) {
        std::optional<SaveAnswer> answer;
        saveText(*host, "rigwell-project.json", std::move(text), {projectFileFilter()}, std::move(current), saveAs,
                 [&](SaveAnswer a) { answer.emplace(std::move(a)); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return std::move(*answer);
    }

};

TEST_F(FileDialogsTest, PicksAnImageAsADataUrlTypedByItsExtension) {
    const std::string p = path("arm.png");
    putFile(p, "abc");
    // Two paths are answered although the dialog asks for one; the first is the one used.
    desktop->openAnswers.push_back({p, path("other.png")});
    auto answer = runPick(pickImageFile, {imagesFileFilter()});
    ASSERT_TRUE(answer.ok()) << answer.error();
    ASSERT_TRUE(answer.value().has_value());
    const PickedFile& picked = *answer.value();
    EXPECT_EQ(picked.name, "arm.png");
    EXPECT_EQ(picked.path, p);
    ASSERT_TRUE(picked.dataUrl);
    // The three bytes "abc" are YWJj in base64, and the type follows from .png.
    EXPECT_EQ(*picked.dataUrl, "data:image/png;base64,YWJj");

    ASSERT_EQ(log.openDialogs.size(), 1u);
    EXPECT_FALSE(log.openDialogs[0].multiple);
    EXPECT_FALSE(log.openDialogs[0].directory);
    EXPECT_EQ(log.openDialogs[0].filters, std::vector<FileFilter>{imagesFileFilter()});
}

TEST_F(FileDialogsTest, PicksAudioAndTextAndAnswersNoneWhenCancelled) {
    // The upper-case extension shows that the type lookup ignores case.
    const std::string clip = path("beat.M4A");
    // The length is given because the leading zero byte would end a C string. The bytes 00 FF 10
    // become AP8Q.
    putFile(clip, QByteArray("\x00\xff\x10", 3));
    const std::string notes = path("walk.json");
    // The file starts with a UTF-8 byte order mark, which must be gone from the picked text.
    putFile(notes, "\xEF\xBB\xBF{}");
    desktop->openAnswers.push_back({clip});
    desktop->openAnswers.push_back({notes});

    auto audio = runPick(pickAudioFile, {audioFileFilter()});
    ASSERT_TRUE(audio.ok() && audio.value());
    EXPECT_EQ(*audio.value()->dataUrl, "data:audio/mp4;base64,AP8Q");

    auto text = runPick(pickTextFile, {projectFileFilter()});
    ASSERT_TRUE(text.ok() && text.value());
    EXPECT_EQ(text.value()->text, "{}");
    EXPECT_EQ(text.value()->name, "walk.json");

    // Both queued answers are used up, so the third dialog is cancelled, which counts as a success
    // without a file.
    auto cancelled = runPick(pickTextFile, {projectFileFilter()});
    ASSERT_TRUE(cancelled.ok());
    EXPECT_FALSE(cancelled.value().has_value());
}

TEST_F(FileDialogsTest, APickFailsWithTheReadError) {
    // The file is never created, so the pick gets its path and then fails on reading.
    desktop->openAnswers.push_back({path("missing.png")});
    auto answer = runPick(pickImageFile, {imagesFileFilter()});
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("missing.png"), std::string::npos);
}

TEST_F(FileDialogsTest, SavingWithTheCurrentPathPickedEarlierWritesWithoutADialog) {
    const std::string p = path("walk.json");
    putFile(p, "old");
    desktop->openAnswers.push_back({p});
    // This pick is what lets the host accept the path below; without it the save would be refused.
    ASSERT_TRUE(runPick(pickTextFile, {projectFileFilter()}).ok());

    auto saved = runSaveText("{\"v\":1}", p, false);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.value(), p);
    EXPECT_TRUE(log.saveDialogs.empty());
    EXPECT_EQ(fileContent(p), "{\"v\":1}");
}

TEST_F(FileDialogsTest, SaveAsAsksWithTheFullCurrentPathAndWritesWhereTheDialogSays) {
    const std::string current = path("walk.json");
    const std::string chosen = path("run.json");
    desktop->saveAnswers.push_back(chosen);
    // With saveAs set the dialog comes up despite the current path, which serves only as its
    // starting point.
    auto saved = runSaveText("text", current, true);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.value(), chosen);
    ASSERT_EQ(log.saveDialogs.size(), 1u);
    EXPECT_EQ(log.saveDialogs[0].defaultPath, current);
    EXPECT_EQ(log.saveDialogs[0].filters, std::vector<FileFilter>{projectFileFilter()});
    EXPECT_EQ(fileContent(chosen), "text");
    // fileContent gives this marker for a file that does not exist: the current path was not
    // written.
    EXPECT_EQ(fileContent(current), "<missing>");
}

TEST_F(FileDialogsTest, WithoutACurrentPathSaveAsksWithTheDefaultNameAndCancelWritesNothing) {
    auto saved = runSaveText("text", std::nullopt, false);
    ASSERT_TRUE(saved.ok());
    EXPECT_FALSE(saved.value().has_value());
    ASSERT_EQ(log.saveDialogs.size(), 1u);
    EXPECT_EQ(log.saveDialogs[0].defaultPath, "rigwell-project.json");
    // The temporary folder starts empty and must still be so after the cancel.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The file exists, but no dialog has returned its path in this test. Existence alone does not
// allow a write, and the old content stays.
TEST_F(FileDialogsTest, ACurrentPathNeverPickedIsRefused) {
    const std::string p = path("walk.json");
    putFile(p, "old");
    auto saved = runSaveText("new", p, false);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(fileContent(p), "old");
}

TEST_F(FileDialogsTest, SaveBytesAlwaysAsksWithTheDefaultName) {
    const std::string chosen = path("walk-export.zip");
    desktop->saveAnswers.push_back(chosen);
    desktop->saveAnswers.push_back(std::nullopt);
    std::vector<SaveAnswer> answers;
    // The first round is answered with a path, the second with a cancel. Waiting for i answers
    // finishes one round before the next begins.
    for (std::size_t i = 1; i <= 2; ++i) {
        saveBytes(*host, "walk-export.zip", QByteArray("PK\x03\x04", 4), {zipFileFilter()},
                  [&](SaveAnswer a) { answers.push_back(std::move(a)); });
        ASSERT_TRUE(waitUntil([&] { return answers.size() == i; }));
    }
    ASSERT_TRUE(answers[0].ok());
    EXPECT_EQ(answers[0].value(), chosen);
    ASSERT_TRUE(answers[1].ok());
    EXPECT_FALSE(answers[1].value().has_value());
    ASSERT_EQ(log.saveDialogs.size(), 2u);
    // The path chosen in the first round is not reused: the second dialog starts from the default
    // name again.
    for (const auto& options : log.saveDialogs) {
        EXPECT_EQ(options.defaultPath, "walk-export.zip");
        EXPECT_EQ(options.filters, std::vector<FileFilter>{zipFileFilter()});
    }
    EXPECT_EQ(fileContent(chosen), std::string("PK\x03\x04", 4));
}

TEST_F(FileDialogsTest, OpenWithShellHandsAPickedPathToTheDesktop) {
    const std::string p = path("walk.json");
    desktop->saveAnswers.push_back(p);
    // Saving first makes p a path that a dialog returned and puts a real file there.
    ASSERT_TRUE(runSaveText("{}", std::nullopt, false).ok());
    std::optional<Result<void>> opened;
    openWithShell(*host, p, [&](Result<void> r) { opened.emplace(r); });
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    EXPECT_TRUE(opened->ok());
    EXPECT_EQ(log.openedPaths, std::vector<std::string>{p});
}

TEST(DataUrl, DecodesWhatItEncodesAndRejectsWhatIsNotOne) {
    // The length is explicit because the data holds a zero byte. Ten bytes leave one over after
    // three groups of three, hence the two = signs at the end.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\x01", 10);
    const std::string url = bytesToDataUrl(bytes, "image/png");
    EXPECT_EQ(url, "data:image/png;base64,iVBORw0KGgoAAQ==");
    auto decoded = decodeDataUrl(url);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->mimeType, "image/png");
    EXPECT_EQ(decoded->bytes, bytes);

    // In turn: no data: scheme, no base64 marker, a character outside the base64 alphabet, and
    // nothing after the scheme.
    for (const char* bad : {"image/png;base64,YWJj", "data:image/png,YWJj", "data:image/png;base64,YW!j", "data:"})
        EXPECT_FALSE(decodeDataUrl(bad)) << bad;
    // The scheme is matched without regard to case, and an empty payload is accepted.
    EXPECT_TRUE(isDataUrl("DATA:text/plain;base64,"));
}

}  // namespace
}  // namespace rigwell
