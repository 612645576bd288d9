/*
 * Runs the video, GIF and frame exports from start to finish against a scripted desktop, and
 * checks the files, the log on stderr and the dialogs that were asked for. An export renders
 * first, then asks where to save, and at last hands its callback the written path, or no path
 * after a cancel or failure. The tests queue their save answers before the start and poll until
 * the callback has filled an Outcome. Files go to a temporary folder and are read back to check
 * codec and frame count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/StoreAccess.h"
#include "app/VideoExportFlow.h"
#include "host/HostServices.h"
#include "media/WebmReading.h"
#include "model/Stores.h"
#include "support/DeferredScriptedDesktop.h"

using namespace rigwell;
using rigwell::testing::DeferredScriptedDesktop;
using rigwell::testing::DesktopScript;
using rigwell::testing::waitUntil;

namespace {

using Outcome = std::optional<std::optional<std::string>>;  // unset while running

// Members are built in the order they are declared, so script must stay above host, whose desktop
// takes it. The host owns that desktop; the shared pointer lets a test go on queueing answers and
// reading requests.
struct VideoExportFlowTest : ::testing::Test {
    std::shared_ptr<DesktopScript> script = std::make_shared<DesktopScript>();
    HostServices host{std::make_unique<DeferredScriptedDesktop>(script)};
    Stores stores;
    QWidget window;
    QTemporaryDir dir;

    VideoExportFlowTest() {
        rigwell::StoreAccess::assign(stores.animation, [](AnimationFields& a) {
            // The duration counts frames: 3 here gives the three-frame files that the tests
            // expect.
            a.duration = 3;
            a.fps = 24;
        });
    }

    std::string target(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }

    // The callback writes into the caller's variable, which therefore has to live until the flow
    // ends. The outer optional tells that the flow is over, the inner one holds the path.
    void start(Outcome& outcome) {
        startVideoExport(stores, host, &window, [&outcome](std::optional<std::string> path) { outcome = path; });
    }

    // Runs one flow to its end and returns what it logged.
    std::string run(Outcome& outcome) {
        ::testing::internal::CaptureStderr();
        // Started inside the capture, so that the line logged at the very start is caught as well.
        start(outcome);
        // A fatal assert needs a void function, so this one is an EXPECT; it also lets the capture
        // be ended after a timeout. The limit is one minute.
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60000));
        return ::testing::internal::GetCapturedStderr();
    }
};

}  // namespace

TEST_F(VideoExportFlowTest, RendersThenSavesUnderTheProjectsName) {
    struct Case {
        std::optional<std::string> projectPath;
        std::string proposed;
    };
    // The proposed name drops the folder and only the last extension: walk.rig.json becomes
    // walk.rig, then walk.rig-animation.webm. Without a project path the default project name is
    // used.
    for (const Case& c : {Case{std::nullopt, "rigwell-project-animation.webm"},
                          Case{"/home/ana/work/walk.rig.json", "walk.rig-animation.webm"}}) {
        rigwell::StoreAccess::assign(stores.editor, [&](EditorFields& e) { e.currentProjectPath = c.projectPath; });
        // Both rounds share one script, so old requests must go for the count of one below to
        // hold.
        script->saves.clear();
        const std::string path = target("out.webm");
        script->saveAnswers.push_back(path);
        Outcome outcome;
        const std::string logged = run(outcome);
        EXPECT_EQ(*outcome, path);
        EXPECT_NE(logged.find("Starting video export...\n"), std::string::npos) << logged;
        EXPECT_NE(logged.find("Video export completed: wrote " + path + "\n"), std::string::npos) << logged;
        ASSERT_EQ(script->saves.size(), 1u);
        EXPECT_EQ(script->saves[0].defaultPath, c.proposed);
        ASSERT_EQ(script->saves[0].filters.size(), 1u);
        EXPECT_EQ(script->saves[0].filters[0].name, "WebM Video");
        EXPECT_EQ(script->saves[0].filters[0].extensions, std::vector<std::string>{"webm"});
        EXPECT_TRUE(script->messages.empty());

        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Reading the file back shows that it is a finished video with the three frames set in the
        // fixture, not just that something was written.
        const auto video = rigwell::testing::readWebm(file.readAll());
        EXPECT_EQ(video.codec, AV_CODEC_ID_VP8);
        EXPECT_EQ(video.frameCount, 3);
    }
}

TEST_F(VideoExportFlowTest, CancelledSaveDialogSaysNothingWasWritten) {
    Outcome outcome;  // no answer queued: the dialog is cancelled
    const std::string logged = run(outcome);
    // The outer optional is set and the inner one is empty: the flow did end, but without a path.
    EXPECT_EQ(*outcome, std::nullopt);
    // The dialog was reached, so the cancel comes after rendering and not in place of it.
    EXPECT_EQ(script->saves.size(), 1u);
    EXPECT_NE(logged.find("Video export cancelled: nothing was written\n"), std::string::npos) << logged;
    // A cancel has its own log line and must count neither as a success nor as an error.
    EXPECT_EQ(logged.find("completed"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("failed"), std::string::npos) << logged;
    EXPECT_TRUE(script->messages.empty());
}

TEST_F(VideoExportFlowTest, FailureIsLoggedAndShownAndNothingIsSaved) {
    // The text is labelled as a PNG, yet the export must refuse it, so the label alone does not
    // decide.
    rigwell::StoreAccess::assign(stores.editor, [](EditorFields& e) { e.backgroundImage = makeSharedText("data:image/png;base64,AAAA"); });
    // This answer must stay unused. If the flow wrongly went on to the dialog, it would have a
    // place to write to and the last two checks would catch it.
    script->saveAnswers.push_back(target("out.webm"));
    Outcome outcome;
    const std::string logged = run(outcome);
    EXPECT_EQ(*outcome, std::nullopt);
    EXPECT_NE(logged.find("Video export failed: Failed to load background image (not a PNG, JPEG, WebP, GIF or SVG image)\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("completed"), std::string::npos) << logged;
    // The user sees the same text as the log, without the line end.
    EXPECT_EQ(script->messages, std::vector<std::string>{"Video export failed: Failed to load background image (not a PNG, JPEG, WebP, GIF or SVG image)"});
    EXPECT_TRUE(script->saves.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target("out.webm"))));
}

TEST_F(VideoExportFlowTest, CancelWritesNothingAndShowsNothing) {
    // Long enough that the export is still rendering when Cancel is clicked.
    rigwell::StoreAccess::assign(stores.animation, [](AnimationFields& a) { a.duration = 5000; });
    script->saveAnswers.push_back(target("out.webm"));
    ::testing::internal::CaptureStderr();
    Outcome outcome;
    start(outcome);
    QProgressDialog* progress = nullptr;
    // The dialog may not exist yet, so each poll looks it up again. Waiting for a value of at
    // least 1 makes the click land in the middle of rendering and not before it.
    ASSERT_TRUE(waitUntil([&] {
        progress = window.findChild<QProgressDialog*>();
        return progress && progress->isVisible() && progress->value() >= 1;
    }, 60000));
    EXPECT_TRUE(progress->labelText().startsWith("Exporting video: frame ")) << progress->labelText().toStdString();
    EXPECT_TRUE(progress->labelText().endsWith(" of 5000"));
    EXPECT_FALSE(progress->isModal()) << "the editor stays usable";
    // Takes a push button found in the dialog; the text check then confirms that it is the one
    // meant.
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    cancel->click();
    EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60000));
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(*outcome, std::nullopt);
    // A cancel while rendering ends the flow before the save dialog, so the queued answer is not
    // used.
    EXPECT_TRUE(script->saves.empty());
    EXPECT_TRUE(script->messages.empty());
    EXPECT_EQ(logged.find("failed"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Video export cancelled: nothing was written\n"), std::string::npos) << logged;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target("out.webm"))));
}

TEST_F(VideoExportFlowTest, TwoExportsRunAsTwoFlows) {
    script->saveAnswers.push_back(target("first.webm"));
    script->saveAnswers.push_back(target("second.webm"));
    Outcome first, second;
    start(first);
    // Edits after the start do not reach the running export.
    rigwell::StoreAccess::assign(stores.animation, [](AnimationFields& a) { a.duration = 2; });
    // Shares stores and window with the first flow, which is still to finish with its own three
    // frames while this one renders two.
    start(second);
    ASSERT_TRUE(waitUntil([&] { return first.has_value() && second.has_value(); }, 60000));
    EXPECT_EQ(script->saves.size(), 2u);
    std::vector<int> frameCounts;
    for (const char* name : {"first.webm", "second.webm"}) {
        QFile file(QString::fromStdString(target(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        frameCounts.push_back(rigwell::testing::readWebm(file.readAll()).frameCount);
    }
    // Answers are handed out in the order the dialogs are asked for, and the shorter export may
    // get there first. Which file holds which export is therefore open, and only the sorted counts
    // are compared.
    std::sort(frameCounts.begin(), frameCounts.end());
    EXPECT_EQ(frameCounts, (std::vector<int>{2, 3}));
}

TEST_F(VideoExportFlowTest, GifAndTransparentVideoAreSavedWhereTheDialogSays) {
    // Each case brings its own start function, so that exports with different parameters run
    // through the same checks. The kind is the first word of the log line, as in "GIF export
    // completed".
    struct Case {
        const char* kind;
        std::string name;
        std::string proposed;
        AVCodecID codec;
        std::function<void(Outcome&)> start;
    };
    const Case cases[] = {
        {"GIF", "out.gif", "rigwell-project-animation.gif", AV_CODEC_ID_GIF,
         [this](Outcome& outcome) {
             startGifExport(stores, host, &window, [&outcome](std::optional<std::string> path) { outcome = path; });
         }},
        {"Video", "clear.webm", "rigwell-project-animation.webm", AV_CODEC_ID_VP8,
         [this](Outcome& outcome) {
             // The last argument, true, asks for a transparent background; the pixel check at the
             // end of the loop depends on it.
             startVideoExport(
                 stores, host, &window, [&outcome](std::optional<std::string> path) { outcome = path; }, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script->saves.clear();
        const std::string path = target(c.name.c_str());
        script->saveAnswers.push_back(path);
        ::testing::internal::CaptureStderr();
        Outcome outcome;
        c.start(outcome);
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60000));
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(*outcome, path);
        EXPECT_NE(logged.find(std::string(c.kind) + " export completed: wrote " + path + "\n"), std::string::npos)
            << logged;
        ASSERT_EQ(script->saves.size(), 1u);
        EXPECT_EQ(script->saves[0].defaultPath, c.proposed);
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The reader handles the GIF too. It is asked for the picture of frame 0 only, hence the
        // single entry in frames. For VP8 the libvpx decoder is named, because the alpha check
        // needs a decoder that keeps WebM transparency.
        const auto read = rigwell::testing::readWebm(file.readAll(), {0}, c.codec == AV_CODEC_ID_VP8 ? "libvpx" : nullptr);
        EXPECT_EQ(read.codec, c.codec);
        EXPECT_EQ(read.frameCount, 3);
        ASSERT_EQ(read.frames.size(), 1u);
        if (c.codec == AV_CODEC_ID_VP8) {
            // A pixel near the corner, where nothing is drawn, has to be fully transparent.
            EXPECT_EQ(qAlpha(read.frames[0].pixel(5, 5)), 0) << "no backdrop";
        }
    }
    EXPECT_TRUE(script->messages.empty());
}

TEST_F(VideoExportFlowTest, FramesGoIntoTheChosenFolderAndACancelledDialogWritesNothing) {
    stores.editor.setCurrentProjectPath(std::string("/home/ana/walk.json"));
    Outcome cancelled;  // no answer queued: the dialog is cancelled
    ::testing::internal::CaptureStderr();
    startFramesExport(stores, host, &window, [&cancelled](std::optional<std::string> path) { cancelled = path; });
    ASSERT_TRUE(waitUntil([&] { return cancelled.has_value(); }, 60000));
    std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(*cancelled, std::nullopt);
    EXPECT_NE(logged.find("Frame export cancelled: nothing was written\n"), std::string::npos) << logged;
    ASSERT_EQ(script->saves.size(), 1u);
    // The folder is asked for through the save dialog too, with a name made from walk.json and no
    // extension.
    EXPECT_EQ(script->saves[0].defaultPath, "walk-frames");

    // Only a path: the folder is not created here, so the export has to make it.
    const std::string folder = target("walk-frames");
    script->saveAnswers.push_back(folder);
    Outcome outcome;
    ::testing::internal::CaptureStderr();
    startFramesExport(stores, host, &window, [&outcome](std::optional<std::string> path) { outcome = path; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60000));
    logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(*outcome, folder);
    EXPECT_NE(logged.find("Frame export completed: wrote " + folder + "\n"), std::string::npos) << logged;
    // The list is sorted by name and must match in full, so a stray extra file fails as well.
    // Numbers start at 0 and are padded to five digits, which keeps name order equal to frame
    // order.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files),
              (QStringList{"frame-00000.png", "frame-00001.png", "frame-00002.png"}));
    // An image that failed to load would have an empty size, so this also shows that the PNG can
    // be read.
    EXPECT_EQ(QImage(QDir(QString::fromStdString(folder)).filePath("frame-00001.png")).size(), QSize(1920, 1080));
    EXPECT_TRUE(script->messages.empty());
}
