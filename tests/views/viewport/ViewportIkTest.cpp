// Dragging an IK target in the viewport: the chain follows live, with the
// pose, move and bone tools; in animate mode the drag keys the target.

#include <gtest/gtest.h>

#include <cmath>

#include "model/IkEditing.h"
#include "views/viewport/ViewportTestFixture.h"

namespace rigwell {
namespace {

// Each test starts with a two-bone chain already solved to its target. Checks compare the shin's
// end with the target's joint, so they hold only while the target stays within the chain's reach.
class ViewportIk : public testing::ViewportFixture, public ::testing::WithParamInterface<Tool> {
protected:
    void SetUp() override {
        ViewportFixture::SetUp();
        const BoneId root = addBone("root", -150, -100);
        thigh = addBone("thigh", 0, 0, 0, root);
        shin = addBone("shin", 50, 0, 0, thigh);
        Bone bone;
        bone.name = "target";
        // Measured in the root's frame from the thigh's joint at (0, 0): the target is hypot(90,
        // 30), about 94.9 away, just inside the chain's full reach of 50 + 50 = 100.
        bone.x = 90;
        bone.y = 30;
        bone.parentId = root;
        bone.length = 10;
        target = stores.skeleton.addBone(bone).id;
        // Both 50 long.
        BonePatch length;
        length.length = 50;
        stores.skeleton.updateBone(thigh, length);
        stores.skeleton.updateBone(shin, length);
        ASSERT_TRUE(createIkConstraint(stores, {thigh, shin}, target));
        // Drops the steps made by the setup, so a later count of one step is the drag alone.
        stores.history.clearHistory();
    }

    // The far end of the shin in the solved pose: the local point (50, 0), its length along x, put
    // through its world matrix. Without a shin it returns NaN, which fails every EXPECT_NEAR.
    Point tip() {
        const Pose& pose = stores.pose.pose();
        for (std::size_t i = 0; i < pose.bones.size(); ++i)
            if (pose.bones[i].id == shin) return pose.world[i].apply(50, 0);
        return {NAN, NAN};
    }
    Point world(BoneId id) {
        const Bone b = bone(id);
        return {b._wx, b._wy};
    }

    BoneId thigh = 0, shin = 0, target = 0;
};

TEST_P(ViewportIk, DraggingTheTargetMovesTheChainLive) {
    stores.editor.setTool(GetParam());
    const Point start = world(target);
    EXPECT_NEAR(tip().x, start.x, 1e-6);
    EXPECT_NEAR(tip().y, start.y, 1e-6);
    const Point knee = world(shin);
    // The shin's tip lies on this same point, so the press must take the target rather than the
    // chain.
    press(screenOf(start.x, start.y));
    // In the root's frame the target goes to (60, 50), about 78.1 from the thigh, so the chain can
    // still reach it but has to bend more.
    moveTo(screenOf(start.x - 30, start.y + 20));
    // Mid-drag the chain already reaches the target where it now stands.
    const Point moved = world(target);
    EXPECT_NEAR(moved.x, start.x - 30, 1);
    EXPECT_NEAR(moved.y, start.y + 20, 1);
    EXPECT_NEAR(tip().x, moved.x, 1e-6);
    EXPECT_NEAR(tip().y, moved.y, 1e-6);
    // The knee must shift too, which shows that the chain was solved again and not merely carried
    // along.
    EXPECT_GT(std::hypot(world(shin).x - knee.x, world(shin).y - knee.y), 1);
    release(screenOf(start.x - 30, start.y + 20));
    EXPECT_EQ(undoSteps(), 1u);
    stores.history.undo();
    EXPECT_NEAR(tip().x, start.x, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Tools, ViewportIk, ::testing::Values(Tool::Pose, Tool::Move, Tool::Bone),
                         [](const auto& info) {
                             switch (info.param) {
                                 // Names must be unique within the suite, so a tool added to the
                                 // values needs its own case here.
                                 case Tool::Pose: return std::string("Pose");
                                 case Tool::Move: return std::string("Move");
                                 default: return std::string("Bone");
                             }
                         });

using ViewportIkAnimate = ViewportIk;

// Runs once, without a parameter, so the body sets its tool directly and must not call GetParam().
TEST_F(ViewportIkAnimate, DraggingTheTargetInAnimateModeKeysTheTarget) {
    stores.editor.setTool(Tool::Pose);
    stores.editor.setMode(EditorMode::Animate);
    stores.animation.setFrame(4);
    const Point start = world(target);
    drag(screenOf(start.x, start.y), screenOf(start.x - 5, start.y - 20));
    const TrackKeys* keys = stores.animation.state().tracks.find({TrackKind::BoneTranslate, target});
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->contains(4));
    EXPECT_NEAR(tip().x, world(target).x, 1e-6);
    EXPECT_NEAR(tip().y, world(target).y, 1e-6);
    // The chain's own bones are not keyed: the constraint places them.
    EXPECT_EQ(stores.animation.state().tracks.find({TrackKind::BoneRotate, thigh}), nullptr);
}

}  // namespace
}  // namespace rigwell
