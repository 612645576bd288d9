// The editor's export choices: Export Size and Frame Rate… sets the size and
// rate of the video, GIF and frames, and Transparent Background applies to
// all three. What is written is read back with FFmpeg.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/EditorRoot.h"
#include "app/EditorWindowTest.h"
#include "app/ExportSettingsDialog.h"
#include "app/MenuItems.h"
#include "media/WebmReading.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"
#include "support/StoreAccess.h"
#include "support/WaitUntil.h"

namespace rigwell {
namespace {

using rigwell::testing::menuItemWithId;
using rigwell::testing::waitUntil;

// Shows a window whose project is one bone carrying a 40 by 40 red square, animated for 4 frames
// at 12 fps. That gives exported pictures an opaque middle and an empty corner, and makes the
// expected frame counts easy to work out.
class ExportChoicesFlow : public rigwell::testing::EditorWindowTest {
protected:
    ExportChoicesFlow() {
        window.show();
        Stores& s = window.stores();
        Bone hip;
        hip.name = "hip";
        const BoneId id = s.skeleton.addBone(hip).id;
        const SlotId slot = s.slots.addSlot(id, "body").id;
        Attachment square;
        square.name = "square";
        square.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(40, 40, Qt::red));
        square.width = 40;
        square.height = 40;
        s.slots.addAttachment(slot, square);
        s.slots.setSlotAttachment(slot, std::string("square"));
        StoreAccess::assign(s.animation, [](AnimationFields& a) {
            a.duration = 4;
            a.fps = 12;
        });
    }
    // A missing item fails here by its id. The fatal assertion leaves only this function, not the
    // calling test.
    void trigger(const char* id) {
        QAction* item = menuItemWithId(window, id);
        ASSERT_NE(item, nullptr) << id;
        item->trigger();
    }
    QTemporaryDir dir;
};

TEST_F(ExportChoicesFlow, TheDialogsChoicesAndTransparencyReachTheGifAndTheVideo) {
    trigger("file-export-settings");
    QDialog* dialog = nullptr;
    // The dialog may not be there at once, so each try looks it up again and keeps the pointer for
    // use below.
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<QDialog*>("exportSettings")) && dialog->isVisible(); }));
    auto* fps = dialog->findChild<QSpinBox*>(kExportFpsField);
    // A QSpinBox shows this text at its minimum value, which here stands for the project's own
    // rate.
    EXPECT_EQ(fps->specialValueText(), "Project (12 fps)");
    fps->setValue(6);
    // The GIF has a width of its own. Using 320 here and 640 for the general width makes a mix-up
    // visible in the files.
    dialog->findChild<QSpinBox*>(kGifWidthField)->setValue(320);
    dialog->findChild<QSpinBox*>(kExportWidthField)->setValue(640);
    dialog->accept();
    const ExportChoices& chosen = window.editorRoot()->exportChoices();
    EXPECT_EQ(chosen.fps, 6);
    EXPECT_EQ(chosen.gifWidth, 320);
    EXPECT_EQ(chosen.width, 640);

    QAction* transparent = menuItemWithId(window, "file-transparent-video");
    ASSERT_TRUE(transparent->isCheckable());
    transparent->setChecked(true);

    const std::string gif = dir.filePath("out.gif").toStdString();
    // Queued before the trigger, so that the save dialog finds its answer.
    script->saveAnswers = {gif};
    trigger("file-export-gif");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(QString::fromStdString(gif)); }, 60000));
    QFile file(QString::fromStdString(gif));
    // A file can exist while still empty, so wait for content and for the save to be recorded.
    ASSERT_TRUE(waitUntil([&] { return file.size() > 0 && !script->saves.empty(); }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The reader takes the GIF too. Only frame 0 is asked for, so one picture comes back although
    // the file counts two.
    const auto read = rigwell::testing::readWebm(file.readAll(), {0});
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.width, 320);
    // Length in time is kept: 4 / 12 and 2 / 6 are both a third of a second.
    EXPECT_EQ(read.frameCount, 2) << "4 frames at 12 fps are 2 at 6";
    ASSERT_EQ(read.frames.size(), 1u);
    // Near the corner, outside the square; the next check takes the middle of a 320 by 180
    // picture, inside it.
    EXPECT_EQ(read.frames[0].pixelColor(4, 4).alpha(), 0) << "transparent";
    EXPECT_EQ(read.frames[0].pixelColor(160, 90).alpha(), 255);

    const std::string webm = dir.filePath("out.webm").toStdString();
    // Only transparency is switched back; the size and rate chosen in the dialog still apply to
    // the video.
    transparent->setChecked(false);
    script->saveAnswers = {webm};
    trigger("file-export-video");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(QString::fromStdString(webm)).size() > 0; }, 60000));
    QTest::qWait(50);
    QFile video(QString::fromStdString(webm));
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    const auto readVideo = rigwell::testing::readWebm(video.readAll());
    ASSERT_EQ(readVideo.error, "");
    EXPECT_EQ(readVideo.width, 640);
    // The test sets no height; it follows from the width at 16:9, 640 * 9 / 16 = 360.
    EXPECT_EQ(readVideo.height, 360);
    EXPECT_EQ(readVideo.frameCount, 2);
}

}  // namespace
}  // namespace rigwell
