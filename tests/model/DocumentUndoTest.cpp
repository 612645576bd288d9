#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/BoneEditing.h"
#include "model/HistoryStore.h"
#include "model/SlotEditing.h"
#include "model/Stores.h"

namespace {

using namespace rigwell;

// A bone "arm" with a slot "hand" holding the active image "fist", plus a
// setup-pose entry and a keyframe, so that every edit below has something to touch.
struct Rig {
    Stores s;
    BoneId arm = 0;
    SlotId hand = 0;

    Rig() {
        Bone bone;
        bone.name = "arm";
        bone.x = 10;
        arm = s.skeleton.addBone(bone).id;
        s.skeleton.saveSetupPose();
        s.animation.insertKeyframe(arm, Keyframe(BonePose{1, 2, 3, 1, 1}));
        hand = s.slots.addSlot(arm, "hand").id;
        attach("fist");
        s.editor.selectBone(arm);
        s.history.clearHistory();
    }

    void attach(const std::string& name) {
        Attachment image = uploadedAttachment(name, name + ".png", makeSharedText("data:image/png;base64," + name),
                                              64, 32);
        s.slots.addAttachment(hand, image);
        s.slots.setSlotAttachment(hand, name);
    }
};

struct SlotEdit {
    const char* name;
    std::function<void(Rig&)> run;
};

std::string editName(const ::testing::TestParamInfo<SlotEdit>& info) { return info.param.name; }

class SlotEditUndo : public ::testing::TestWithParam<SlotEdit> {};

TEST_P(SlotEditUndo, TakesOneStepThatUndoesAndRedoesFully) {
    Rig rig;
    const Snapshot before = rig.s.history.takeSnapshot();
    const SlotFields slotsBefore = rig.s.slots.state();

    GetParam().run(rig);
    const Snapshot after = rig.s.history.takeSnapshot();
    ASSERT_FALSE(after == before);
    EXPECT_EQ(rig.s.history.state().past.size(), 1u);

    rig.s.history.undo();
    EXPECT_TRUE(rig.s.history.takeSnapshot() == before);
    EXPECT_EQ(rig.s.slots.state().slots, slotsBefore.slots);
    EXPECT_EQ(rig.s.slots.state().attachments.size(), slotsBefore.attachments.size());
    EXPECT_EQ(rig.s.slots.state().nextSlotId, slotsBefore.nextSlotId);
    EXPECT_FALSE(rig.s.history.canUndo());

    rig.s.history.redo();
    EXPECT_TRUE(rig.s.history.takeSnapshot() == after);
}

INSTANTIATE_TEST_SUITE_P(
    HistoryStore, SlotEditUndo,
    ::testing::Values(
        SlotEdit{"AddSlot", [](Rig& r) { ASSERT_TRUE(addSlotToBone(r.s, r.arm).has_value()); }},
        SlotEdit{"DeleteSlot", [](Rig& r) { removeSlot(r.s, r.hand); }},
        SlotEdit{"LoadImageIntoSlot",
                 [](Rig& r) {
                     attachToSlot(r.s, r.hand,
                                  uploadedAttachment("open", "open.png", makeSharedText("data:image/png;base64,b"),
                                                     500, 100));
                 }},
        SlotEdit{"EditAttachment",
                 [](Rig& r) { editAttachmentField(r.s, r.hand, "fist", AttachmentField::Rotation, 45.0); }},
        SlotEdit{"DuplicateBone", [](Rig& r) { ASSERT_EQ(duplicateBones(r.s, {r.arm}).size(), 1u); }}),
    editName);

TEST(HistoryStore, ABoneCreatedAfterUndoingADuplicateInheritsNothing) {
    Rig rig;
    const BoneId copy = duplicateBones(rig.s, {rig.arm}).front();
    ASSERT_FALSE(rig.s.slots.getSlotsByBone(copy).empty());
    ASSERT_TRUE(rig.s.skeleton.state().setupPose.contains(copy));
    ASSERT_NE(rig.s.animation.state().keyframes.find(copy), nullptr);

    rig.s.history.undo();
    EXPECT_EQ(rig.s.skeleton.findBone(copy), nullptr);

    Bone fresh;
    fresh.name = "leg";
    fresh.x = -40;
    const BoneId created = rig.s.skeleton.addBone(fresh).id;
    EXPECT_EQ(created, copy);  // the freed id is handed out again
    EXPECT_TRUE(rig.s.slots.getSlotsByBone(created).empty());
    for (const Attachment& a : rig.s.slots.state().attachments) EXPECT_EQ(a.slotId, rig.hand);
    EXPECT_FALSE(rig.s.skeleton.state().setupPose.contains(created));
    EXPECT_EQ(rig.s.animation.state().keyframes.find(created), nullptr);

    // Putting the setup pose back leaves the new bone's own pose, not the undone copy's.
    rig.s.skeleton.restoreSetupPose();
    EXPECT_EQ(rig.s.skeleton.findBone(created)->x, -40);
}

TEST(UndoStep, HelpersCalledInsideAStepAddNoStepsOfTheirOwn) {
    Rig rig;
    {
        const UndoStep step(rig.s.history);
        removeSlot(rig.s, rig.hand);
        ASSERT_TRUE(addSlotToBone(rig.s, rig.arm).has_value());
        duplicateBones(rig.s, {rig.arm});
    }
    EXPECT_EQ(rig.s.history.state().past.size(), 1u);
    rig.s.history.undo();
    EXPECT_EQ(rig.s.skeleton.state().bones.size(), 1u);
    ASSERT_EQ(rig.s.slots.state().slots.size(), 1u);
    EXPECT_EQ(rig.s.slots.state().slots[0].id, rig.hand);

    // Once the step has ended, the next change takes its own.
    removeSlot(rig.s, rig.hand);
    EXPECT_EQ(rig.s.history.state().past.size(), 1u);
    EXPECT_EQ(rig.s.history.state().future.size(), 0u);
    EXPECT_TRUE(rig.s.history.canUndo());
}

TEST(UndoStep, AStepKeptOpenCoversEveryChangeMadeMeanwhile) {
    Rig rig;
    {
        const UndoStep drag(rig.s.history);
        for (double x = 1; x <= 5; ++x) {
            BonePatch patch;
            patch.x = x;
            rig.s.skeleton.updateBone(rig.arm, patch);
        }
    }
    EXPECT_EQ(rig.s.history.state().past.size(), 1u);
    rig.s.history.undo();
    EXPECT_EQ(rig.s.skeleton.findBone(rig.arm)->x, 10);
}

}  // namespace
