#include <gtest/gtest.h>

#include <QPainter>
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
