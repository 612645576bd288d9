// The bone tool draws bones out: press where the joint goes, release where
// the tip goes; a click makes a bone of length 50 pointing along world +x.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/PoseMath.h"
#include "model/Stores.h"
#include "views/viewport/ViewportTestFixture.h"

namespace rigwell {
namespace {

using BoneTool = testing::ViewportFixture;

struct DrawCase {
    const char* name;
    bool onParent;     // pressed on the arm (world rotation 30), so the new bone is its child
    Point press, release;  // world points
    double length;     // expected
    double worldRotation;
};

double worldAngle(Point from, Point to) { return std::atan2(to.y - from.y, to.x - from.x) * 180 / std::numbers::pi; }

TEST_F(BoneTool, PressDragReleaseDrawsTheBoneFromThePressToTheRelease) {
    // World (x, y) is screen (x + 200, y + 150): whole world units are whole pixels.
    const DrawCase cases[] = {
        {"root, a click", false, {-120, -40}, {-120, -40}, 50, 0},
        {"root, a tiny wobble is still a click", false, {-120, -40}, {-118, -39}, 50, 0},
        {"root, drawn down and right", false, {-150, -100}, {-90, -20}, 100, worldAngle({-150, -100}, {-90, -20})},
        {"root, drawn to the left", false, {-100, 100}, {-140, 100}, 40, 180},
        {"root, drawn straight up", false, {-160, 60}, {-160, -10}, 70, -90},
        {"child, a click on the arm's shape", true, {0, 0}, {0, 0}, 50, 0},
        {"child, drawn out of the arm", true, {0, 0}, {30, -40}, 50, worldAngle({0, 0}, {30, -40})},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        stores.history.clearHistory();
        const auto before = stores.skeleton.state().bones.size();
        // The arm turned 30 degrees with its joint placed so that world
        // (0, 0) lies on its axis 40 units along, inside its 90-unit length.
        std::optional<BoneId> arm;
        if (c.onParent) {
            Bone bone;
            bone.name = "arm";
            bone.x = -40 * std::cos(std::numbers::pi / 6);
            bone.y = -40 * std::sin(std::numbers::pi / 6);
            bone.rotation = 30;
            bone.length = 90;
            arm = stores.skeleton.addBone(bone).id;
        }
        stores.editor.setTool(Tool::Bone);
        const QPoint from = screenOf(c.press.x, c.press.y);
        const QPoint to = screenOf(c.release.x, c.release.y);
        press(from);
        if (to != from) moveTo(to);
        release(to);

        const auto& bones = stores.skeleton.state().bones;
        ASSERT_EQ(bones.size(), before + (arm ? 2 : 1)) << "one bone more";
        const Bone created = bones.back();
        EXPECT_EQ(created.parentId, arm);
        EXPECT_NEAR(created.length, c.length, 1e-9);
        if (arm) {
            // At the press, in the arm's frame: not on the arm's joint.
            EXPECT_NEAR(created.x, 40, 1e-9);
            EXPECT_NEAR(created.y, 0, 1e-9);
        }
        const Bone shown = bone(created.id);
        EXPECT_NEAR(shown._wx, c.press.x, 1e-9) << "the joint is where the press was";
        EXPECT_NEAR(shown._wy, c.press.y, 1e-9);
        EXPECT_NEAR(shown._wrot, c.worldRotation, 1e-9);
        const Point tip = boneTip(shown);
        const bool click = distance(c.press, c.release) < 4;
        if (!click) {
            EXPECT_NEAR(tip.x, c.release.x, 1e-9) << "the tip is where the release was";
            EXPECT_NEAR(tip.y, c.release.y, 1e-9);
        }
        EXPECT_EQ(stores.editor.state().selectedBoneId, created.id);
        EXPECT_EQ(undoSteps(), 1u) << "drawing a bone out is one step";
        stores.history.undo();
        EXPECT_EQ(stores.skeleton.findBone(created.id), nullptr);
        if (arm) stores.skeleton.deleteBone(*arm);
        stores.editor.setTool(Tool::Pose);
    }
}

}  // namespace
}  // namespace rigwell
