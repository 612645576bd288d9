#include <gtest/gtest.h>

#include <array>

#include "views/viewport/ViewportTestFixture.h"
#include "model/WorldPlacement.h"

namespace rigwell {
namespace {

// A root in normal mode whose y axis is sheared 30 degrees towards -x, and a
// child at its joint in normal mode showing a 100 x 40 picture (50 x 20 on
// the screen at zoom 1) around the joint: a parallelogram whose lower edge
// lies 5 left of its upper one.
class SkewedGrab : public testing::ViewportFixture {
protected:
    void SetUp() override {
        ViewportFixture::SetUp();
        Bone root;
        root.name = "torso";
        root.shearY = 30;
        root.inherit = Inherit::Normal;
        const BoneId rootId = stores.skeleton.addBone(root).id;
        Bone arm;
        arm.name = "arm";
        arm.parentId = rootId;
        arm.inherit = Inherit::Normal;
        armId = stores.skeleton.addBone(arm).id;
        const Slot slot = stores.slots.addSlot(armId, "arm");
        slotId = slot.id;
        Attachment plate;
        plate.name = "plate";
        plate.width = 100;
        plate.height = 40;
        stores.slots.addAttachment(slotId, plate);
        stores.slots.setSlotAttachment(slotId, "plate");
        stores.editor.selectBone(armId);
        stores.editor.setAttachmentDragEnabled(true);
        stores.editor.setTool(Tool::Bone);
        stores.history.clearHistory();
    }

    std::array<Point, 4> corners() const {
        const Pose& pose = stores.pose.pose();
        return regionCorners(stores.slots.state().attachments.front(), pose.bones[1], pose.world[1]);
    }

    BoneId armId = 0;
    SlotId slotId = 0;
};

TEST_F(SkewedGrab, APressOnTheLeaningSideGrabsThePictureAndItFollowsThePointer) {
    // Beside the lower left corner: outside the upright box, on the picture.
    const QPoint at = screenOf(-28, 8);
    const auto before = corners();
    press(at);
    moveTo(at + QPoint(4, 2));
    moveTo(at + QPoint(10, 6));
    release(at + QPoint(10, 6));
    EXPECT_EQ(stores.skeleton.state().bones.size(), 2u) << "the press made a bone instead";
    const auto after = corners();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(after[i].x - before[i].x, 10, 1e-9) << "corner " << i;
        EXPECT_NEAR(after[i].y - before[i].y, 6, 1e-9) << "corner " << i;
    }
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(SkewedGrab, APressInsideTheUprightBoxButOffThePictureFallsThroughToTheTool) {
    // Beside the lower right corner, which leans away.
    press(screenOf(24, 8));
    release(screenOf(24, 8));
    EXPECT_EQ(stores.skeleton.state().bones.size(), 3u);
    EXPECT_DOUBLE_EQ(stores.slots.state().attachments.front().x, 0);
}

}  // namespace
}  // namespace rigwell
