#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTest>
#include <cstdlib>

#include "model/KeyEditing.h"
#include "render/OnionSkin.h"
#include "views/viewport/ViewportOnionSkin.h"
#include "support/KeyRefs.h"
#include "views/viewport/ViewportTestFixture.h"

namespace rigwell {
namespace {

// One bone of length 60 pointing right, keyed at x -100 on frame 0, 0 on
// frame 10 and 100 on frame 20; the ghosts sit where it was and will be.
class OnionSkinRender : public rigwell::testing::ViewportFixture {
protected:
    void SetUp() override {
        ViewportFixture::SetUp();
        Bone arm;
        arm.name = "arm";
        arm.length = 60;
        bone = stores.skeleton.addBone(arm).id;
        stores.editor.setShowBoneIndicators(false);
        enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
        for (const auto& [frame, x] : {std::pair{0, -100.0}, {10, 0.0}, {20, 100.0}}) {
            stores.animation.setFrame(frame);
            stores.animation.insertKeyframe(bone, Keyframe(BonePose{x, 0, 0, 1, 1}));
        }
        stores.animation.setFrame(10);
    }

    QImage redraw() {
        QImage surface(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&surface);
        viewport->paintSurface(painter, viewport->size());
        return surface;
    }

    void onion(bool enabled, int before = 1, int after = 1, int step = 10) {
        stores.editor.setOnionSkin(OnionSkin{enabled, before, after, step});
    }

    // Middle of the bone's line at world x, y 0.
    QColor at(const QImage& image, double worldX) const {
        const QPoint p = screenOf(worldX + 30, 0);
        return image.pixelColor(p);
    }

    BoneId bone = 0;
};

TEST_F(OnionSkinRender, GhostsShowEarlierRedAndLaterGreenInAnimateModeOnly) {
    onion(false);
    const QImage plain = redraw();
    onion(true);
    const QImage ghosts = redraw();
    const QColor before = at(ghosts, -100);
    const QColor after = at(ghosts, 100);
    EXPECT_GT(before.red(), before.green() + 20) << "the earlier ghost is reddish";
    EXPECT_GT(after.green(), after.red() + 20) << "the later ghost is greenish";
    // Nothing there without ghosts: the backdrop's colour, give or take its dithering.
    const QColor empty = plain.pixelColor(screenOf(-70, 40));
    const QColor under = at(plain, -100);
    EXPECT_LE(std::abs(under.red() - empty.red()) + std::abs(under.green() - empty.green()) +
                  std::abs(under.blue() - empty.blue()),
              3);

    enterSetupMode(stores.skeleton, stores.editor);
    EXPECT_EQ(redraw(), plain) << "no ghosts in setup mode";
}

TEST_F(OnionSkinRender, GhostsFollowTheFrameTheSettingsAndTheKeys) {
    ViewportOnionSkin layer(stores);
    onion(true, 2, 3, 4);
    stores.animation.setDuration(18);
    // Farthest first; none before frame 0 or past the duration.
    EXPECT_EQ(layer.ghostFrames(), (std::vector<std::pair<int, int>>{{-2, 2}, {-1, 6}, {2, 18}, {1, 14}}));
    onion(true, 1, 1, 10);
    stores.animation.setDuration(60);
    const QImage first = redraw();
    // A key moved: the later ghost (frame 20) moves with it.
    moveKeys(stores, rigwell::testing::boneKeys({{bone, 20}}), 5);
    EXPECT_NE(redraw(), first);
}

TEST_F(OnionSkinRender, NearerGhostsShowStrongerOnScreen) {
    onion(true, 2, 2, 5);
    const QImage ghosts = redraw();
    const auto ghostAt = [&](int frame) { return at(ghosts, stores.animation.bonesAtFrame(frame).front()._wx); };
    const QColor nearBefore = ghostAt(5);
    const QColor farBefore = ghostAt(0);
    const QColor nearAfter = ghostAt(15);
    const QColor farAfter = ghostAt(20);
    EXPECT_GT(nearBefore.red(), farBefore.red() + 40);
    EXPECT_GT(farBefore.red(), farBefore.green() + 10) << "the farthest ghost still shows";
    EXPECT_GT(nearAfter.green(), farAfter.green() + 40);
    EXPECT_GT(farAfter.green(), farAfter.red() + 10);
}

TEST(OnionGhostColour, FadesWithDistance) {
    EXPECT_GT(onionGhostColour(-1, 3).alpha(), onionGhostColour(-2, 3).alpha());
    EXPECT_GT(onionGhostColour(-2, 3).alpha(), onionGhostColour(-3, 3).alpha());
    EXPECT_EQ(onionGhostColour(2, 2).alpha(), onionGhostColour(-2, 2).alpha());
    EXPECT_GT(onionGhostColour(-3, 3).alpha(), 0);
}

}  // namespace
}  // namespace rigwell

namespace rigwell {
namespace {

// The ghosts show the images too: a 40 x 40 white square on the arm appears,
// tinted, where the arm was and will be, and not where no ghost stands.
TEST_F(OnionSkinRender, GhostsShowTheImagesTintedAsTheirFrameShowsThem) {
    const SlotId slot = stores.slots.addSlot(bone, "hand").id;
    Attachment square;
    square.name = "square";
    QImage white(80, 80, QImage::Format_ARGB32);
    white.fill(Qt::white);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        white.save(&buffer, "PNG");
    }
    square.imageData = makeSharedText("data:image/png;base64," + png.toBase64().toStdString());
    square.width = 80;
    square.height = 80;
    square.x = 30;  // over the middle of the bone
    stores.slots.addAttachment(slot, square);
    stores.slots.setSlotAttachment(slot, std::string("square"));
    stores.editor.setShowBoneIndicators(false);

    const auto settled = [&] {
        QImage image = redraw();
        // The picture decodes in the background: draw until it shows at the current frame.
        for (int i = 0; i < 200 && at(image, 0).red() < 200; ++i) {
            QTest::qWait(10);
            image = redraw();
        }
        return image;
    };
    onion(false);
    const QImage plain = settled();
    ASSERT_GT(at(plain, 0).red(), 200) << "the image itself shows at the current frame";
    onion(true);
    const QImage ghosts = settled();
    // 15 units off the bone's line: only the image covers it, not the ghost's bone line.
    const auto offLine = [&](const QImage& image, double worldX) { return image.pixelColor(screenOf(worldX + 30, 15)); };
    const QColor before = offLine(ghosts, -100), after = offLine(ghosts, 100);
    const QColor nothing = offLine(plain, -100);
    EXPECT_GT(before.red() + before.green() + before.blue(), nothing.red() + nothing.green() + nothing.blue() + 60)
        << "the earlier ghost's image shows";
    EXPECT_GT(before.red(), before.blue() + 20) << "tinted reddish";
    EXPECT_GT(after.green(), after.blue() + 20) << "the later one greenish";
    EXPECT_LT(before.red(), 250) << "translucent, not the image itself";
    EXPECT_EQ(offLine(ghosts, -200), offLine(plain, -200)) << "nothing where no ghost stands";
}

}  // namespace
}  // namespace rigwell
