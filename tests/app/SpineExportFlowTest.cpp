/*
 * Runs the Spine export command from start to end against a scripted desktop and a temporary
 * folder. The fixture holds a project with one bone, one slot and one 2 x 1 picture. A test queues
 * the save dialog's answer, may add hooks for the settings and the report, and calls run(), which
 * waits for the command's callback. It then looks at the path that came back, the dialogs and
 * messages the script recorded, and the files in the folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

#include "host/HostServices.h"
#include "io/ZipArchiveTestReading.h"
#include "model/Stores.h"
#include "app/SpineExportFlow.h"
#include "support/DeferredScriptedDesktop.h"
#include "render/ImageTestSupport.h"

using namespace rigwell;
using rigwell::testing::DesktopScript;
using rigwell::testing::DeferredScriptedDesktop;
using rigwell::testing::waitUntil;

namespace {

// The script is shared between the fixture and the desktop inside the host: tests put answers in
// and read the records out while the host owns the desktop. It is declared before the host because
// the host's initialiser uses it.
struct SpineExportFlow : ::testing::Test {
    std::shared_ptr<DesktopScript> script = std::make_shared<DesktopScript>();
    HostServices host{std::make_unique<DeferredScriptedDesktop>(script)};
    Stores stores;
    QTemporaryDir dir;

    SpineExportFlow() {
        Bone hip;
        hip.name = "hip";
        stores.skeleton.addBone(hip);
        const Slot slot = stores.slots.addSlot(0, "body");
        Attachment photo;
        photo.name = "photo";
        // The three colour channels differ, so swapped channels would show in the exported page,
        // and the 2 x 1 size gives the exact bounds and page size the tests expect.
        photo.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(2, 1, QColor(10, 200, 30)));
        photo.width = 2;
        photo.height = 1;
        stores.slots.addAttachment(slot.id, photo);
    }

    std::string target(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }

    // Runs the command to its end; the answer is the path written, or none.
    std::optional<std::string> run(SpineExportHooks hooks = {}) {
        // Kept apart from the path, because an empty path is a valid end as well: a cancelled or
        // failed export reports one.
        bool finished = false;
        std::optional<std::string> written;
        runSpineExport(
            stores, host,
            [&](std::optional<std::string> path) {
                finished = true;
                written = std::move(path);
            },
            std::move(hooks));
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        return written;
    }
};

}  // namespace

TEST_F(SpineExportFlow, SavesThePackageWhereTheUserChose) {
    const std::string path = target("out.zip");
    script->saveAnswers.push_back(path);
    EXPECT_EQ(run(), path);

    ASSERT_EQ(script->saves.size(), 1u);
    // The stores were never given a project file, so the fallback name is offered.
    EXPECT_EQ(script->saves[0].defaultPath, "rigwell-project-export.zip");
    ASSERT_EQ(script->saves[0].filters.size(), 1u);
    EXPECT_EQ(script->saves[0].filters[0].name, "ZIP Archive");
    EXPECT_EQ(script->saves[0].filters[0].extensions, std::vector<std::string>{"zip"});
    EXPECT_TRUE(script->messages.empty());

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto entries = rigwell::testing::readZip(file.readAll());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "skeleton.json");
    EXPECT_EQ(entries[1].name, "atlas.atlas");
    // The photo packed into the one page, as its pixels.
    EXPECT_EQ(entries[2].name, "atlas.png");
    const QImage page = QImage::fromData(QByteArray::fromStdString(entries[2].data), "PNG");
    ASSERT_FALSE(page.isNull());
    // Both pixels are read, so a picture that was cut or shifted by one pixel fails.
    EXPECT_EQ(page.pixelColor(0, 0), QColor(10, 200, 30));
    EXPECT_EQ(page.pixelColor(1, 0), QColor(10, 200, 30));
    // The bounds are x, y, width and height: the photo lies in the page's corner at its full size.
    EXPECT_NE(entries[1].data.find("photo\nbounds: 0, 0, 2, 1\n"), std::string::npos) << entries[1].data;
}

TEST_F(SpineExportFlow, TheChosenSettingsLayOutThePackageAndItsReportIsHeard) {
    const std::string path = target("out.zip");
    script->saveAnswers.push_back(path);
    SpineExportHooks hooks;
    SpineExportSettings offered;
    // Stands in for the settings dialog: it notes what it was offered and answers at once, before
    // returning, with two fields changed.
    hooks.askSettings = [&offered](const SpineExportSettings& remembered,
                                   std::function<void(std::optional<SpineExportSettings>)> answer) {
        offered = remembered;
        SpineExportSettings binary = remembered;
        binary.format = SpineSkeletonFormat::Binary;
        binary.premultipliedAlpha = true;
        answer(binary);
    };
    std::string report;
    hooks.report = [&report](const std::string& text) { report = text; };
    EXPECT_EQ(run(std::move(hooks)), path);
    EXPECT_EQ(offered, SpineExportSettings{});  // nothing remembered yet: the defaults

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto entries = rigwell::testing::readZip(file.readAll());
    ASSERT_EQ(entries.size(), 3u);
    // The binary format replaces the JSON skeleton instead of joining it, so the package still has
    // three entries.
    EXPECT_EQ(entries[0].name, "skeleton.skel");
    EXPECT_NE(entries[1].data.find("pma: true"), std::string::npos) << entries[1].data;
    // The page is exactly as large as its one picture, 2 x 1 pixels, hence 100%. Only the
    // beginning is compared; the rest of the report is left open.
    EXPECT_EQ(report.rfind("1 page (2 x 1), 100% filled, ", 0), 0u) << report;
}

TEST_F(SpineExportFlow, CancelledSettingsWriteAndAskNothingMore) {
    SpineExportHooks hooks;
    hooks.askSettings = [](const SpineExportSettings&, std::function<void(std::optional<SpineExportSettings>)> answer) {
        answer(std::nullopt);
    };
    EXPECT_EQ(run(std::move(hooks)), std::nullopt);
    // A cancel at the settings ends the command before the save dialog is asked for.
    EXPECT_TRUE(script->saves.empty());
    EXPECT_TRUE(script->messages.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SpineExportFlow, DefaultNameFollowsTheProjectFile) {
    // Only the last extension is dropped, so "walk.rig.json" keeps its ".rig". Backslashes
    // separate folders here just as slashes do in the next case.
    EXPECT_EQ(spineExportFileName(std::string("C:\\work\\walk.rig.json")), "walk.rig-export.zip");
    EXPECT_EQ(spineExportFileName(std::string("/home/ann/walk.json")), "walk-export.zip");
    EXPECT_EQ(spineExportFileName(std::nullopt), "rigwell-project-export.zip");
}

TEST_F(SpineExportFlow, CancelledDialogWritesAndShowsNothing) {
    script->saveAnswers.push_back(std::nullopt);
    EXPECT_EQ(run(), std::nullopt);
    // The dialog was opened once and then cancelled, which counts as a choice and not as a
    // failure: no message follows.
    EXPECT_EQ(script->saves.size(), 1u);
    EXPECT_TRUE(script->messages.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SpineExportFlow, BadImageIsReportedAndNothingIsWritten) {
    AttachmentPatch damaged;
    // The character @ is not in the base64 alphabet, so there is no picture to decode.
    damaged.imageData = makeSharedText("data:image/png;base64,@@");
    stores.slots.updateAttachment(1, "photo", damaged);
    // An answer is queued although no dialog is expected: a save dialog opened by mistake would
    // find a place to write to, and the checks at the end would notice it.
    script->saveAnswers.push_back(target("out.zip"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(), std::nullopt);
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(log.find("Failed to export Spine package: "), std::string::npos) << log;
    EXPECT_NE(log.find("photo"), std::string::npos) << log;
    // The user sees the first line of the log, word for word and without its line break.
    EXPECT_EQ(script->messages, std::vector<std::string>{log.substr(0, log.find('\n'))});
    EXPECT_TRUE(script->saves.empty()) << "no dialog for a package that could not be built";
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SpineExportFlow, FailedWriteIsReported) {
    // Nothing creates the folder, so the dialog succeeds and the write is what fails.
    script->saveAnswers.push_back(target("missing-folder/out.zip"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(), std::nullopt);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Failed to export Spine package: "), std::string::npos) << log;
    EXPECT_EQ(script->messages, std::vector<std::string>{log.substr(0, log.find('\n'))});
}
