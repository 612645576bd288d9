/*
 * Checks that the viewport paints the same pixels whether its surface is drawn in one piece or
 * split into bands. The fixture builds a crowded rig in the stores, paint() renders the viewport's
 * own path into an image for a given band count, and paintOnePass() draws the same state
 * separately as a reference. One band is first compared with that reference, and then 2, 3 and 7
 * bands are compared with one band in setup pose, with ghosts and with a background picture. The
 * last test needs no rig and compares splits of the backdrop alone.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "model/KeyEditing.h"
#include "render/AttachmentDrawing.h"
#include "render/Grid.h"
#include "render/ImageCache.h"
#include "render/ImageTestSupport.h"
#include "support/StoreAccess.h"
#include "views/viewport/ViewportBackdrop.h"
#include "views/viewport/ViewportScene.h"
#include "views/viewport/ViewportTestFixture.h"

namespace rigwell {
namespace {

// A picture with detail in every pixel and half-transparent, so that a seam,
// a row drawn twice or a shifted sample changes a pixel.
QImage patternImage(int width, int height, int seed) {
    // Each channel steps at its own rate and wraps at 256, while alpha stays within 120 to 249, so
    // no pixel is opaque or fully clear. With seed 0, pixel (1, 0) gets red 37, green 0, blue 11
    // and alpha 121.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 37 + seed) % 256, (y * 53 + seed * 7) % 256, ((x + y) * 11) % 256,
                                             120 + (x ^ y ^ seed) % 130));
    return image;
}

// A rig like the benchmark's, small: chains of bones that bend, one mirrored
// and one scaled, pictures of several sizes on them (some drawn from halved
// copies), part of it off the surface, markers with labels, and a camera that
// is zoomed and moved off whole pixels.
class ViewportBands : public rigwell::testing::ViewportFixture {
protected:
    void SetUp() override {
        ViewportFixture::SetUp();
        viewport->resize(640, 420);
        // Gives the event loop time to deliver the resize before the rig is built.
        QTest::qWait(20);
        int picture = 0;
        for (int chain = 0; chain < 6; ++chain) {
            std::optional<BoneId> parent;
            for (int link = 0; link < 8; ++link) {
                const double scaleX = chain == 2 ? -1 : (chain == 4 ? 1.7 : 1);
                // The test is whether a parent is present, not its value, so a bone with id 0
                // still gets children. The first link sets the chain's place and angle, and later
                // links sit 40 along their parent, turned by 9 + chain degrees. Chain 0 starts at
                // x = -330, beyond the surface's half width of 320.
                const BoneId id = parent ? addBone("b", 40, 0, 9 + chain, parent, scaleX, 1)
                                         : addBone("b", -330 + chain * 130, -180 + chain * 45, chain * 31.0, {},
                                                   scaleX, chain == 5 ? 0.6 : 1);
                parent = id;
                // Links 0, 2, 4 and 6 carry pictures, which makes 24 over the six chains. The
                // running picture number varies size, angle and pattern.
                if (link % 2 == 1) continue;
                const Slot slot = stores.slots.addSlot(id, "slot");
                const int width = 40 + (picture * 53) % 220;
                const int height = 30 + (picture * 71) % 200;
                const QImage image = patternImage(width, height, picture);
                Attachment attachment;
                attachment.name = "img";
                attachment.width = width;
                attachment.height = height;
                attachment.x = 15;
                attachment.rotation = picture * 13.0;
                attachment.imageData = rigwell::testing::pngDataUrl(image);
                ImageCache::instance().insert(attachment.imageData, image);
                stores.slots.addAttachment(slot.id, attachment);
                stores.slots.setSlotAttachment(slot.id, "img");
                ++picture;
            }
        }
        // Writes the selection straight into the editor's fields, and the primary bone 30 is also
        // in the list. The ids must belong to the 48 bones added above.
        StoreAccess::assign(stores.editor, [](EditorFields& e) {
            e.selectedBoneIds = {3, 17, 30};
            e.selectedBoneId = 30;
        });
        stores.camera.zoomBy(1.3);
        stores.camera.pan(13.37, -7.25);
    }

    QImage paint(int bands) {
        viewport->setPaintBands(bands);
        QImage surface(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so without the fill two paints could differ where
        // nothing is drawn.
        surface.fill(Qt::transparent);
        QPainter painter(&surface);
        viewport->paintSurface(painter, viewport->size());
        return surface;
    }

    // The surface as one painter draws it with the per-attachment drawing
    // the video export also uses, outside the viewport's own path.
    QImage paintOnePass() {
        // Must match the size set in SetUp, or the reference and paint() would differ in size.
        const SurfaceSize surface{640, 420};
        const QSize size(640, 420);
        // The scene goes onto an opaque image first, and the inner scope ends its painter before
        // the image is read. The finished scene is then copied into the format paint() returns,
        // and the overlay is drawn over that copy.
        QImage base(size, QImage::Format_RGB32);
        {
            QPainter painter(&base);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(0, 0), ViewportBackdrop::render(size));
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setRenderHint(QPainter::Antialiasing, true);
            const CameraFields& camera = stores.camera.state();
            const WorldToScreen toScreen = [&](double wx, double wy) {
                return stores.camera.worldToScreen(wx, wy, surface);
            };
            drawGrid(painter, camera.x, camera.y, camera.zoom, surface.width, surface.height);
            drawOriginCross(painter, toScreen);
            drawSlotAttachments(painter, stores.slots.state().slots, stores.slots.state().attachments,
                                stores.skeleton.state().bones, toScreen, camera.zoom);
        }
        QImage result(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), base);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing, true);
        drawViewportOverlay(painter, stores, surface, std::nullopt);
        return result;
    }

    // Animate mode with every bone keyed on frames 0 and 20 and the onion
    // skin on at frame 10: two ghosts each way, half the rig off in each.
    void showGhosts() {
        enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
        for (const Bone& bone : stores.skeleton.state().bones) {
            for (const int frame : {0, 20}) {
                // insertKeyframe takes no frame, so the current frame has to be set first. Frame 0
                // keeps the setup pose, and frame 20 adds 20 degrees and 60 units of x.
                stores.animation.setFrame(frame);
                BonePose pose = bone.pose();
                pose.rotation += frame;
                pose.x += frame * 3;
                stores.animation.insertKeyframe(bone.id, Keyframe(pose));
            }
        }
        stores.animation.setFrame(10);
        stores.editor.setOnionSkin(OnionSkin{true, 2, 2, 5});
    }
};

TEST_F(ViewportBands, OneBandDrawsWhatOnePassOfTheSceneDraws) {
    const QImage once = paint(1);
    EXPECT_EQ(once, paintOnePass());
    // QImage's comparison also reports a difference when formats differ, so the backdrop is
    // converted first. Otherwise this check would pass even with an empty scene.
    EXPECT_NE(once, QImage(ViewportBackdrop::render(QSize(640, 420))).convertToFormat(once.format()))
        << "the scene is drawn at all";
}

TEST_F(ViewportBands, BandsDrawEveryPixelAsOneBandDoes) {
    const auto compareBands = [&](const char* what) {
        const QImage once = paint(1);
        for (const int bands : {2, 3, 7}) {
            const QImage banded = paint(bands);
            // The loop below reads both images at the same coordinates, so the sizes must agree
            // first. A failure leaves only the lambda, and the test goes on to its next state.
            ASSERT_EQ(banded.size(), once.size());
            int differing = 0;
            for (int y = 0; y < once.height(); ++y)
                for (int x = 0; x < once.width(); ++x) differing += once.pixel(x, y) != banded.pixel(x, y);
            EXPECT_EQ(differing, 0) << what << ", " << bands << " bands";
        }
    };
    compareBands("setup pose");
    showGhosts();
    compareBands("ghosts");
    const QImage withoutBackground = paint(1);
    stores.editor.setBackgroundImage(rigwell::testing::pngDataUrl(patternImage(90, 70, 5)));
    // The picture may not show in the first paint after it is set, so this repaints until the
    // result changes. Without the wait, the last comparison could run on a surface that has no
    // picture.
    ASSERT_TRUE(rigwell::testing::waitUntil([&] { return paint(1) != withoutBackground; }));
    compareBands("background picture");
}

TEST(ViewportBackdropBands, EverySplitOfTheBackdropGivesTheSamePixels) {
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // 430 is a multiple of neither 3 nor 7, so bands of equal whole rows could not cover this
        // height.
        const QImage once = ViewportBackdrop::render(QSize(700, 430), ratio, 1);
        ASSERT_FALSE(once.isNull());
        for (const int bands : {2, 3, 7}) EXPECT_EQ(ViewportBackdrop::render(QSize(700, 430), ratio, bands), once) << bands;
        // The glow is there: the centre is lighter than a corner.
        EXPECT_GT(qBlue(once.pixel(once.width() / 2 + 3, once.height() / 2 + 3)), qBlue(once.pixel(3, 3)));
    }
}

}  // namespace
}  // namespace rigwell
