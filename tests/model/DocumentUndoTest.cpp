/*
 * Runs the document's edit commands against a small rig and checks how they turn into undo steps.
 * Rig fills the stores and clears the history last, so step counts start from zero. The
 * parameterised test makes a rename, then one edit, and compares snapshots taken around undo and
 * redo. The remaining tests check how steps combine: commands inside an open EditScope, drags told
 * apart by a number, and calls that change nothing and so must leave the redo list alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/AnimationEditing.h"
#include "support/WholeKeys.h"
#include "model/BoneEditing.h"
#include "model/HistoryStore.h"
#include "model/KeyEditing.h"
#include "model/BackgroundEditing.h"
#include "model/BonePropertyEditing.h"
#include "model/SlotEditing.h"
#include "model/TimelineEditing.h"
#include "model/Stores.h"

namespace {

using namespace rigwell;
using rigwell::testing::wholeKeys;

// A bone "arm" with a slot "hand" holding the active image "fist", plus a
// setup-pose entry and a keyframe, so that every edit below has something to touch.
struct Rig {
    Stores s;
    BoneId arm = 0;
    SlotId hand = 0;

    // The order matters: the slot and the keyframe need the bone's id, and clearing the history
    // comes last so that nothing done here can be undone by a test.
    Rig() {
        Bone bone;
        bone.name = "arm";
        bone.x = 10;
        arm = s.skeleton.addBone(bone).id;
        s.skeleton.saveSetupPose();
        // The key goes to the current frame, still the starting one, which the cases below address
        // as frame 0.
        s.animation.insertKeyframe(arm, Keyframe(BonePose{1, 2, 3, 1, 1}));
        hand = s.slots.addSlot(arm, "hand").id;
        attach("fist");
        s.editor.selectBone(arm);
        s.editor.setBackgroundImage(makeSharedText("data:image/png;base64,sky"));
        s.animation.setAudioTrack(makeSharedText("data:audio/wav;base64,tone"), "tone.wav");
        s.history.clearHistory();
    }

    void attach(const std::string& name) {
        Attachment image = uploadedAttachment(name, name + ".png", makeSharedText("data:image/png;base64," + name),
                                              64, 32);
        s.slots.addAttachment(hand, image);
        s.slots.setSlotAttachment(hand, name);
    }
};

// The name becomes part of the googletest test name, so it must be unique and hold only letters
// and digits.
struct SlotEdit {
    const char* name;
    std::function<void(Rig&)> run;
};

std::string editName(const ::testing::TestParamInfo<SlotEdit>& info) { return info.param.name; }

class SlotEditUndo : public ::testing::TestWithParam<SlotEdit> {};

// Each action is one step of its own: one undo gives exactly the state
// before it, the edit made before it included, and redo brings it back.
TEST_P(SlotEditUndo, TakesOneStepThatUndoesAndRedoesFully) {
    Rig rig;
    // Puts one step in the history, so the edit under test must bring the count to 2 and a single
    // undo must bring it back to 1.
    ASSERT_TRUE(editBoneName(rig.s, rig.arm, "upper arm"));  // the unrelated edit before
    const Snapshot before = rig.s.history.takeSnapshot();
    const SlotFields slotsBefore = rig.s.slots.state();

    GetParam().run(rig);
    const Snapshot after = rig.s.history.takeSnapshot();
    // Stops here if the edit changed nothing: it would then have taken no step, and the undo below
    // would take back the rename instead.
    ASSERT_FALSE(after == before);
    EXPECT_EQ(rig.s.history.state().past.size(), 2u);

    rig.s.history.undo();
    EXPECT_TRUE(rig.s.history.takeSnapshot() == before);
    // Also compares the slot store directly. The id counter has to go back too, or a slot added
    // after the undo would get a different id than before.
    EXPECT_EQ(rig.s.slots.state().slots, slotsBefore.slots);
    EXPECT_EQ(rig.s.slots.state().attachments.size(), slotsBefore.attachments.size());
    EXPECT_EQ(rig.s.slots.state().nextSlotId, slotsBefore.nextSlotId);
    EXPECT_EQ(rig.s.skeleton.findBone(rig.arm)->name, "upper arm");
    EXPECT_EQ(rig.s.history.state().past.size(), 1u);

    rig.s.history.redo();
    EXPECT_TRUE(rig.s.history.takeSnapshot() == after);
    EXPECT_FALSE(rig.s.history.canRedo());
}

// Each edit must differ from what Rig set up, or it takes no step; the background, for example,
// goes from sky to sea. An ASSERT in a lambda leaves only that lambda, and the test body then
// carries on.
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
        SlotEdit{"DuplicateBone", [](Rig& r) { ASSERT_EQ(duplicateBones(r.s, {r.arm}).size(), 1u); }},
        SlotEdit{"ImportBackground",
                 [](Rig& r) { setBackgroundPicture(r.s, makeSharedText("data:image/png;base64,sea")); }},
        SlotEdit{"RemoveBackground", [](Rig& r) { removeBackgroundPicture(r.s); }},
        SlotEdit{"ImportPreviewAudio",
                 [](Rig& r) { setPreviewAudio(r.s, makeSharedText("data:audio/wav;base64,hum"), "hum.wav"); }},
        SlotEdit{"RemovePreviewAudio", [](Rig& r) { removePreviewAudio(r.s); }},
        SlotEdit{"ChooseActiveAttachment", [](Rig& r) { chooseSlotAttachment(r.s, r.hand, std::nullopt); }},
        SlotEdit{"DeleteKeyframe", [](Rig& r) { deleteKeyframe(r.s, r.arm, 0); }},
        SlotEdit{"AudioVolume", [](Rig& r) { setPreviewAudioVolume(r.s, 0.25); }},
        SlotEdit{"MoveKeys", [](Rig& r) { moveKeys(r.s, boneKeysAt(r.s.animation, r.arm, 0), 5); }},
        SlotEdit{"SetEase", [](Rig& r) { setKeyEase(r.s, r.arm, 0, KeyCurve::stepped()); }},
        SlotEdit{"NewAnimation", [](Rig& r) { newAnimation(r.s, "walk"); }},
        SlotEdit{"AudioOffset", [](Rig& r) { setPreviewAudioOffset(r.s, 7); }},
        SlotEdit{"AttachmentDrag",
                 [](Rig& r) {
                     // Four moves, from (1, -1) to (4, -4), all with drag number 1, so they have
                     // to merge into one step.
                     for (double x = 1; x <= 4; ++x) dragAttachment(r.s, 1, r.hand, "fist", x, -x);
                 }},
        SlotEdit{"BoneDrag",
                 [](Rig& r) {
                     for (double x = 1; x <= 4; ++x) dragBones(r.s, 1, {{r.arm, BonePatch::fromPose({x, 0, 0, 1, 1})}});
                     finishBoneDrag(r.s, 1);
                 }}),
    editName);

// Undo also puts back the bone id counter, so the next bone gets the id of the undone copy.
// Whatever the undo left behind under that id, such as a slot, a setup pose entry or keys, would
// show up on the new bone.
TEST(HistoryStore, ABoneCreatedAfterUndoingADuplicateInheritsNothing) {
    Rig rig;
    const BoneId copy = duplicateBones(rig.s, {rig.arm}).front();
    // Makes sure the copy had its own slot, setup pose entry and keys; otherwise the checks after
    // the undo would prove nothing.
    ASSERT_FALSE(rig.s.slots.getSlotsByBone(copy).empty());
    ASSERT_TRUE(rig.s.skeleton.state().setupPose.contains(copy));
    ASSERT_NE(wholeKeys(rig.s.animation.state().tracks).find(copy), nullptr);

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
    EXPECT_EQ(wholeKeys(rig.s.animation.state().tracks).find(created), nullptr);

    // Putting the setup pose back leaves the new bone's own pose, not the undone copy's.
    rig.s.skeleton.restoreSetupPose();
    EXPECT_EQ(rig.s.skeleton.findBone(created)->x, -40);
}

TEST(EditScope, EditsCalledInsideAnEditAddNoStepsOfTheirOwn) {
    Rig rig;
    {
        // The step ends when this object is destroyed at the closing brace, which is why the count
        // is read after the block.
        const EditScope step(rig.s.history, "several");
        removeSlot(rig.s, rig.hand);
        ASSERT_TRUE(addSlotToBone(rig.s, rig.arm).has_value());
        duplicateBones(rig.s, {rig.arm});
    }
    EXPECT_EQ(rig.s.history.state().past.size(), 1u);
    rig.s.history.undo();
    // One undo takes back all three commands: the duplicate and the added slot go, and the removed
    // slot returns with its old id.
    EXPECT_EQ(rig.s.skeleton.state().bones.size(), 1u);
    ASSERT_EQ(rig.s.slots.state().slots.size(), 1u);
    EXPECT_EQ(rig.s.slots.state().slots[0].id, rig.hand);

    // Once the step has ended, the next change takes its own.
    removeSlot(rig.s, rig.hand);
    // The undo moved the only step to the redo list, and the new removal dropped that list, so
    // past is 1 and future 0.
    EXPECT_EQ(rig.s.history.state().past.size(), 1u);
    EXPECT_EQ(rig.s.history.state().future.size(), 0u);
    EXPECT_TRUE(rig.s.history.canUndo());
}

TEST(EditScope, AStepKeptOpenCoversEveryChangeMadeMeanwhile) {
    Rig rig;
    {
        const EditScope drag(rig.s.history, "drag");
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

namespace {

using namespace rigwell;

TEST(EditScope, EditsNamingNothingTakeNoStepAndKeepRedo) {
    Rig rig;
    // Leaves one step to redo. Any call below that took a step would drop it.
    editBoneName(rig.s, rig.arm, "upper arm");
    rig.s.history.undo();
    ASSERT_TRUE(rig.s.history.canRedo());

    EXPECT_TRUE(duplicateBones(rig.s, {42}).empty());
    removeBones(rig.s, {42, 43});
    removeSlot(rig.s, 99);
    deleteKeyframe(rig.s, rig.arm, 77);
    EXPECT_FALSE(moveBoneOnto(rig.s, rig.arm, rig.arm));
    setPreviewAudioVolume(rig.s, rig.s.animation.state().audioVolume);
    // A press on a bone that does not move it: selection is no document change.
    dragBones(rig.s, 5, {{rig.arm, BonePatch::fromPose(rig.s.skeleton.findBone(rig.arm)->pose())}});
    finishBoneDrag(rig.s, 5);  // setup mode: keys nothing

    EXPECT_FALSE(rig.s.history.canUndo());
    ASSERT_TRUE(rig.s.history.canRedo());
    rig.s.history.redo();
    EXPECT_EQ(rig.s.skeleton.findBone(rig.arm)->name, "upper arm");
}

// The first drag goes from 10 to 5 and the second ends at 9, so the undos give 5 and then 10. The
// drag number keeps the two apart.
TEST(EditScope, ADragIsOneStepAndTheNextDragAnother) {
    Rig rig;
    for (double x = 1; x <= 5; ++x) dragBones(rig.s, 1, {{rig.arm, BonePatch::fromPose({x, 0, 0, 1, 1})}});
    finishBoneDrag(rig.s, 1);
    for (double x = 6; x <= 9; ++x) dragBones(rig.s, 2, {{rig.arm, BonePatch::fromPose({x, 0, 0, 1, 1})}});
    EXPECT_EQ(rig.s.history.state().past.size(), 2u);
    rig.s.history.undo();
    EXPECT_EQ(rig.s.skeleton.findBone(rig.arm)->x, 5);
    rig.s.history.undo();
    EXPECT_EQ(rig.s.skeleton.findBone(rig.arm)->x, 10);
}

}  // namespace
