#include <gtest/gtest.h>

#include <sstream>

#include <QPainter>
#include <QThreadPool>

#include "render/ImageCache.h"
#include "render/ImageTestSupport.h"
#include "views/viewport/ViewportInfoBox.h"
#include "views/viewport/ViewportTestFixture.h"

namespace rigwell {
namespace {

using rigwell::testing::near;
using rigwell::testing::pixelAt;

class ViewportRender : public rigwell::testing::ViewportFixture {
protected:
    QImage redraw() {
        QImage surface(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::transparent);
        QPainter painter(&surface);
        viewport->paintSurface(painter, viewport->size());
        return surface;
    }

    // Paint events the viewport received while `change` ran and settled.
    int paintsDuring(const std::function<void()>& change) {
        QTest::qWait(30);
        counter.count = 0;
        change();
        QTest::qWait(60);
        return counter.count;
    }

    // An 80 x 80 image (40 x 40 on screen, centred on the joint) shown on a
    // new slot of `bone`; its text is new to the image cache.
    struct Shown {
        SlotId slot;
        SharedText imageData;
    };
    Shown showImage(BoneId bone) {
        const Slot slot = stores.slots.addSlot(bone, "s");
        Attachment attachment;
        attachment.name = "img";
        attachment.width = attachment.height = 80;
        attachment.imageData =
            rigwell::testing::pngDataUrl(rigwell::testing::solidImage(8, 8, rigwell::testing::freshColor()));
        stores.slots.addAttachment(slot.id, attachment);
        stores.slots.setSlotAttachment(slot.id, "img");
        return {slot.id, attachment.imageData};
    }

    void SetUp() override {
        ViewportFixture::SetUp();
        viewport->installEventFilter(&counter);
    }

    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } counter;
};

// ---- markers in the scene ----

TEST_F(ViewportRender, KeyRingsShowOnlyInAnimateMode) {
    const BoneId a = addBone("a", 60, 17);
    stores.animation.insertKeyframe(a, Keyframe(bone(a).pose()));
    const QColor amber("#f59e0b");
    // The ring of radius 12 right of the joint at (260, 167); (290, 167) shows only the backdrop.
    EXPECT_TRUE(near(pixelAt(redraw(), 272, 167), pixelAt(redraw(), 290, 167), 3));
    stores.editor.setMode(EditorMode::Animate);
    EXPECT_TRUE(near(pixelAt(redraw(), 272, 167), amber, 20));
    stores.animation.setFrame(1);  // no key on this frame
    EXPECT_TRUE(near(pixelAt(redraw(), 272, 167), pixelAt(redraw(), 290, 167), 3));
}

TEST_F(ViewportRender, IndicatorsOffHideMarkersButNotAttachmentsOrOutline) {
    const BoneId a = addBone("a", 0, 0);
    ImageCache::instance().insert(showImage(a).imageData, rigwell::testing::solidImage(8, 8, QColor(0, 200, 0)));
    stores.editor.selectBone(a);
    stores.editor.setAttachmentDragEnabled(true);
    stores.editor.setShowBoneIndicators(false);

    const QImage surface = redraw();
    EXPECT_TRUE(near(pixelAt(surface, 200, 150), QColor(0, 200, 0)));  // no marker over the image
    EXPECT_TRUE(near(pixelAt(surface, 210, 150), QColor(0, 200, 0)));
    // The dashed outline's corner at (180, 130), violet at 95% over the image.
    EXPECT_TRUE(near(pixelAt(surface, 180, 130), QColor(118, 65, 225), 30));

    stores.editor.setShowBoneIndicators(true);
    EXPECT_TRUE(near(pixelAt(redraw(), 208, 150), QColor("#7c3aed"), 30));
}

// The grid and the attachments are kept between redraws while only markers
// change; every input they are drawn from must bring them up to date.
TEST_F(ViewportRender, KeptLayerFollowsEveryInputItIsDrawnFrom) {
    const BoneId a = addBone("a", 0, 0);
    const Shown shown = showImage(a);
    const QColor green(0, 200, 0);
    stores.editor.setShowBoneIndicators(false);

    // Drawn while the picture is still missing; it appears once it is in the cache.
    (void)redraw();
    ImageCache::instance().insert(shown.imageData, rigwell::testing::solidImage(8, 8, green));
    EXPECT_TRUE(near(pixelAt(redraw(), 210, 150), green));

    stores.editor.setTool(Tool::Move);  // an overlay-only change keeps the picture
    EXPECT_TRUE(near(pixelAt(redraw(), 210, 150), green));

    stores.skeleton.updateBone(a, [] { BonePatch p; p.x = 100; return p; }());
    QImage surface = redraw();
    EXPECT_FALSE(near(pixelAt(surface, 210, 150), green, 60));
    EXPECT_TRUE(near(pixelAt(surface, 310, 150), green));

    stores.camera.pan(-100, 0);  // the picture follows the camera
    EXPECT_TRUE(near(pixelAt(redraw(), 210, 150), green));

    stores.slots.setSlotAttachment(shown.slot, std::nullopt);
    EXPECT_FALSE(near(pixelAt(redraw(), 210, 150), green, 60));

    viewport->resize(500, 300);  // a new size: the joint moves to x = 250 + 100 - 100
    QTest::qWait(20);
    stores.slots.setSlotAttachment(shown.slot, "img");
    EXPECT_TRUE(near(pixelAt(redraw(), 260, 150), green));
}

// In animate mode the kept layer follows the pose the frame shows: the
// picture moves with its keyed bone and swaps with its slot's keys.
TEST_F(ViewportRender, KeptLayerFollowsTheAnimatedPose) {
    const BoneId a = addBone("a", 0, 0);
    const Shown shown = showImage(a);
    const QColor green(0, 200, 0);
    ImageCache::instance().insert(shown.imageData, rigwell::testing::solidImage(8, 8, green));
    stores.editor.setShowBoneIndicators(false);
    for (const auto& [frame, x] : {std::pair{0, 0.0}, std::pair{10, 100.0}}) {
        stores.animation.setFrame(frame);
        stores.animation.insertKeyframe(a, Keyframe(BonePose{x, 0, 0, 1, 1}));
    }
    stores.animation.setFrame(20);
    stores.animation.insertSlotKey(shown.slot, std::nullopt);
    stores.animation.setFrame(0);
    stores.editor.setMode(EditorMode::Animate);
    EXPECT_TRUE(near(pixelAt(redraw(), 210, 150), green));

    stores.animation.setFrame(10);
    QImage surface = redraw();
    EXPECT_FALSE(near(pixelAt(surface, 210, 150), green, 60));
    EXPECT_TRUE(near(pixelAt(surface, 310, 150), green));

    stores.animation.setFrame(20);  // the swap hides the slot
    EXPECT_FALSE(near(pixelAt(redraw(), 310, 150), green, 60));

    stores.animation.setFrame(15);  // a key moved under the playhead moves the picture
    EXPECT_TRUE(near(pixelAt(redraw(), 310, 150), green));
    stores.animation.setFrame(10);
    stores.animation.insertKeyframe(a, Keyframe(BonePose{-100, 0, 0, 1, 1}));
    EXPECT_TRUE(near(pixelAt(redraw(), 110, 150), green));

    stores.editor.setMode(EditorMode::Setup);  // the setup pose again
    EXPECT_TRUE(near(pixelAt(redraw(), 210, 150), green));
}

TEST_F(ViewportRender, OnScreenPaintShowsWhatTheOffScreenRedrawShows) {
    const BoneId a = addBone("a", 30, -20, 35);
    ImageCache::instance().insert(showImage(a).imageData, rigwell::testing::solidImage(8, 8, QColor(0, 200, 0)));
    stores.editor.selectBone(a);
    const QImage offScreen = redraw();
    // Through the paint event, twice: the second paint reuses the kept layer.
    for (int i = 0; i < 2; ++i) {
        const QImage onScreen = viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(onScreen.size(), offScreen.size());
        for (const QPoint p : {QPoint(230, 130), QPoint(240, 140), QPoint(200, 150), QPoint(5, 5), QPoint(390, 290)})
            EXPECT_TRUE(near(pixelAt(onScreen, p.x(), p.y()), pixelAt(offScreen, p.x(), p.y()), 2)) << p.x() << "," << p.y();
    }
}

// ---- background picture ----

SharedText twoColourPicture() {
    // Left half red, right half blue: 200 x 100.
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QPainter(&picture).fillRect(100, 0, 100, 100, Qt::blue);
    return rigwell::testing::pngDataUrl(picture);
}

TEST_F(ViewportRender, BackgroundCoversTheSurfaceAtThirtyPercent) {
    viewport->resize(300, 300);
    QTest::qWait(20);
    stores.editor.setBackgroundImage(twoColourPicture());
    // Scaled by 3 to 600 x 300 and centred: the surface shows image x 50..150.
    ASSERT_TRUE(rigwell::testing::waitUntil([&] { return qRed(redraw().pixel(10, 10)) > 40; }));
    const QImage surface = redraw();
    const QColor left = pixelAt(surface, 140, 10);
    const QColor right = pixelAt(surface, 160, 10);
    EXPECT_GT(left.red(), 60);
    EXPECT_LT(left.blue(), 30);
    EXPECT_GT(right.blue(), 60);
    EXPECT_LT(right.red(), 30);
    EXPECT_LT(left.red(), 110);  // 30% over the dark backdrop, not full strength
    // The picture is fixed to the surface, not to the camera.
    stores.camera.pan(40, 0);
    stores.camera.zoomBy(2);
    EXPECT_EQ(pixelAt(redraw(), 140, 10), left);
}

TEST_F(ViewportRender, OldBackgroundStaysUntilTheNewOneIsDecoded) {
    stores.editor.setBackgroundImage(
        rigwell::testing::pngDataUrl(rigwell::testing::solidImage(4, 4, QColor(255, 0, 0))));
    ASSERT_TRUE(rigwell::testing::waitUntil([&] { return qRed(redraw().pixel(5, 5)) > 40; }));

    stores.editor.setBackgroundImage(
        rigwell::testing::pngDataUrl(rigwell::testing::solidImage(4, 4, QColor(0, 0, 255))));
    EXPECT_GT(qRed(redraw().pixel(5, 5)), 40);  // still the red one
    ASSERT_TRUE(rigwell::testing::waitUntil([&] { return qBlue(redraw().pixel(5, 5)) > 40; }));
    EXPECT_LT(qRed(redraw().pixel(5, 5)), 30);
}

bool hasLine(const std::string& log, const std::string& line) {
    std::istringstream lines(log);
    for (std::string each; std::getline(lines, each);)
        if (each == line) return true;
    return false;
}

TEST_F(ViewportRender, BackgroundLogLines) {
    ::testing::internal::CaptureStderr();
    stores.editor.setBackgroundImage(makeSharedText("data:image/png;base64,bm90IGFuIGltYWdl"));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    QTest::qWait(30);
    EXPECT_TRUE(hasLine(::testing::internal::GetCapturedStderr(),
                        "Failed to load background image: not a PNG, JPEG, WebP, GIF or SVG image"));

    ::testing::internal::CaptureStderr();
    stores.editor.setBackgroundImage(nullptr);
    const std::string nothingHeld = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(hasLine(nothingHeld, "Background is null, clearing ref"));
    EXPECT_FALSE(hasLine(nothingHeld, "Clearing background ref and triggering re-render"));

    stores.editor.setBackgroundImage(
        rigwell::testing::pngDataUrl(rigwell::testing::solidImage(4, 4, QColor(0, 255, 0))));
    ASSERT_TRUE(rigwell::testing::waitUntil([&] { return qGreen(redraw().pixel(5, 5)) > 40; }));
    ::testing::internal::CaptureStderr();
    stores.editor.setBackgroundImage(nullptr);
    const std::string cleared = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(hasLine(cleared, "Background is null, clearing ref"));
    EXPECT_TRUE(hasLine(cleared, "Clearing background ref and triggering re-render"));
    EXPECT_LT(qGreen(redraw().pixel(5, 5)), 30);
}

// ---- when it redraws ----

TEST_F(ViewportRender, RedrawsOnItsInputsAndNothingElse) {
    const BoneId a = addBone("a", 0, 0);
    struct Case {
        const char* name;
        std::function<void()> change;
        bool redraws;
    };
    const Case cases[] = {
        {"frame", [&] { stores.animation.setFrame(3); }, true},
        {"selection", [&] { stores.editor.selectBone(a); }, true},
        {"camera", [&] { stores.camera.pan(5, 0); }, true},
        {"bones", [&] { stores.skeleton.updateBone(a, BonePatch::fromPose({4, 0, 0, 1, 1})); }, true},
        {"tool", [&] { stores.editor.setTool(Tool::Rotate); }, true},
        {"hover", [&] { moveTo(screenOf(bone(a)._wx, bone(a)._wy)); }, true},
        {"audioVolume", [&] { stores.animation.setAudioVolume(0.3); }, false},
        {"playing", [&] { stores.animation.play(); }, false},
        {"projectPath", [&] { stores.editor.setCurrentProjectPath("/tmp/x.json"); }, false},
        {"history", [&] { stores.history.clearHistory(); }, false},
    };
    for (const Case& c : cases) {
        const int paints = paintsDuring(c.change);
        if (c.redraws) {
            EXPECT_GE(paints, 1) << c.name;
        } else {
            EXPECT_EQ(paints, 0) << c.name;
        }
    }
}

TEST_F(ViewportRender, AttachmentAppearsInTheRedrawAfterItsDecode) {
    const BoneId a = addBone("a", 0, 0);
    const Slot slot = stores.slots.addSlot(a, "s");
    Attachment attachment;
    attachment.name = "img";
    attachment.width = attachment.height = 80;
    attachment.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(8, 8, QColor(250, 250, 0)));
    QTest::qWait(30);
    counter.count = 0;
    // One turn of the event loop: these changes make a single paint, which
    // starts the decode; the paint after it comes from the decode alone.
    stores.slots.addAttachment(slot.id, attachment);
    stores.slots.setSlotAttachment(slot.id, "img");
    stores.editor.setShowBoneIndicators(false);
    ASSERT_TRUE(rigwell::testing::waitUntil([&] { return counter.count >= 2; }));
    EXPECT_NE(ImageCache::instance().find(attachment.imageData), nullptr);
    EXPECT_TRUE(near(pixelAt(redraw(), 200, 150), QColor(250, 250, 0)));
}

// The viewport draws each image in its slot's colour and in the slots' own
// draw order, and leaves out a slot of alpha 0.
TEST_F(ViewportRender, SlotColoursAndTheDrawOrderShowInTheViewport) {
    stores.editor.setShowBoneIndicators(false);
    const BoneId left = addBone("left", 0, 0);
    const BoneId right = addBone("right", 10, 0);
    const auto show = [&](BoneId bone, const QColor& colour) {
        const SlotId id = stores.slots.addSlot(bone, "s").id;
        Attachment attachment;
        attachment.name = "img";
        attachment.width = attachment.height = 80;
        attachment.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(8, 8, colour));
        stores.slots.addAttachment(id, attachment);
        stores.slots.setSlotAttachment(id, "img");
        EXPECT_TRUE(rigwell::testing::waitUntil([&] { return ImageCache::instance().find(attachment.imageData); }));
        return id;
    };
    const SlotId back = show(left, QColor(0, 200, 0));
    const SlotId front = show(right, Qt::white);
    const QPoint overlap = screenOf(5, 0);
    const auto at = [&] { return pixelAt(redraw(), overlap.x(), overlap.y()); };
    EXPECT_TRUE(near(at(), Qt::white));
    SlotPatch red;
    red.tint = Rgba{1, 0, 0, 1};
    stores.slots.updateSlot(front, red);
    EXPECT_TRUE(near(at(), Qt::red));
    stores.slots.setDrawOrder({front, back});
    EXPECT_TRUE(near(at(), QColor(0, 200, 0)));
    SlotPatch clear;
    clear.tint = Rgba{1, 1, 1, 0};
    stores.slots.updateSlot(back, clear);
    EXPECT_TRUE(near(at(), Qt::red));
}

// ---- surface size ----

TEST_F(ViewportRender, SurfaceSizeFollowsTheWidgetAndKeepsTheCentre) {
    EXPECT_EQ(viewport->gestures().surface(), (SurfaceSize{400, 300}));
    stores.camera.pan(-50, 20);
    const Point centreBefore = stores.camera.screenToWorld(200, 150, viewport->gestures().surface());
    const auto cameraRevision = stores.camera.revision();
    viewport->resize(640, 360);
    QTest::qWait(20);
    EXPECT_EQ(viewport->gestures().surface(), (SurfaceSize{640, 360}));
    EXPECT_EQ(stores.camera.revision(), cameraRevision);  // view state, not a document change
    const Point centreAfter = stores.camera.screenToWorld(320, 180, viewport->gestures().surface());
    EXPECT_DOUBLE_EQ(centreAfter.x, centreBefore.x);
    EXPECT_DOUBLE_EQ(centreAfter.y, centreBefore.y);
}

// ---- info box ----

TEST_F(ViewportRender, InfoBoxShowsToolModeBonesFrameAndDrag) {
    addBone("a", 0, 0);
    addBone("b", 10, 0);
    stores.editor.setTool(Tool::Rotate);
    stores.editor.setMode(EditorMode::Animate);
    stores.animation.setFrame(7);
    stores.editor.setAttachmentDragEnabled(true);

    const std::vector<std::pair<QString, QString>> expected{
        {"Tool: ", "Rotate"}, {"Mode: ", "Animate"}, {"Bones: ", "2"}, {"Frame: ", "7"}, {"Attachment Drag: ", "On"}};
    ViewportInfoBox* box = viewport->infoBox();
    EXPECT_EQ(box->lines(), expected);
    // 12 px from the left and bottom edges, over the surface but not catching the pointer.
    EXPECT_EQ(box->x(), 12);
    EXPECT_EQ(box->geometry().bottom(), viewport->height() - 12 - 1);
    EXPECT_TRUE(box->testAttribute(Qt::WA_TransparentForMouseEvents));

    stores.editor.setAttachmentDragEnabled(false);
    stores.editor.setTool(Tool::Pose);
    EXPECT_EQ(box->lines().front().second, "Pose");
    EXPECT_EQ(box->lines().back().second, "Off");
}

}  // namespace
}  // namespace rigwell
