/*
 * Checks when a project counts as modified since it was opened or last saved. Each test starts
 * from a small rig marked clean, changes it through the editing functions or the stores, then asks
 * `changes.isModified()`. The answer depends on where the undo history stands relative to the step
 * last marked as saved, so undo and redo can turn it either way.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/AnimationStore.h"
#include "model/BackgroundEditing.h"
#include "model/BonePropertyEditing.h"
#include "model/SlotEditing.h"
#include "model/Stores.h"
#include "model/TimelineEditing.h"

namespace {

using namespace rigwell;

// An animated arm with a slot, clean as if just opened.
struct Opened {
    Stores s;
    BoneId arm = 0;

    Opened() {
        arm = s.skeleton.addBone(Bone{}).id;
        s.skeleton.saveSetupPose();
        s.animation.insertKeyframe(arm, Keyframe(BonePose{0, 0, 0, 1, 1}));
        s.animation.setFrame(10);
        s.animation.insertKeyframe(arm, Keyframe(BonePose{40, 0, 90, 1, 1}));
        s.animation.setFrame(0);
        // The "remove a slot" case deletes this slot by the id 1, so it has to stay the first one
        // added.
        s.slots.addSlot(arm, "hand");
        // Comes last, so that building the rig above does not itself count as a change.
        s.changes.markClean();
    }
};

TEST(UnsavedChanges, OnlyWhatTheFileKeepsCounts) {
    struct Case {
        const char* what;
        std::function<void(Opened&)> change;
        bool modified;
    };
    // The last row relies on a new project already running at 24 frames per second.
    const std::vector<Case> cases{
        {"select", [](Opened& o) { o.s.editor.selectBone(o.arm); }, false},
        {"pan and zoom", [](Opened& o) { o.s.camera.pan(10, 3); o.s.camera.zoomBy(2); }, false},
        {"switch tool", [](Opened& o) { o.s.editor.setTool(Tool::Rotate); }, false},
        {"scrub in animate mode", [](Opened& o) {
             // Frame 5 lies between the two keys, which hold different poses, so this row covers
             // scrubbing to a frame without a key.
             enterAnimateMode(o.s.skeleton, o.s.animation, o.s.editor);
             o.s.animation.setFrame(5); }, false},
        {"move a bone", [](Opened& o) { editBoneNumber(o.s, o.arm, BoneNumberField::X, 3); }, true},
        {"remove a slot", [](Opened& o) { removeSlot(o.s, 1); }, true},
        {"change the frame rate", [](Opened& o) { setAnimationFps(o.s, 30); }, true},
        {"set a background", [](Opened& o) {
             setBackgroundPicture(o.s, makeSharedText("data:image/png;base64,A")); }, true},
        {"set audio volume", [](Opened& o) { setPreviewAudioVolume(o.s, 0.2); }, true},
        {"an edit to the same value", [](Opened& o) { setAnimationFps(o.s, 24); }, false},
    };
    for (const Case& c : cases) {
        // A fresh rig for each row, so one row's change cannot make the next start modified.
        Opened o;
        ASSERT_FALSE(o.s.changes.isModified()) << c.what;
        c.change(o);
        EXPECT_EQ(o.s.changes.isModified(), c.modified) << c.what;
    }
}

TEST(UnsavedChanges, NotifiesWhenTheAnswerFlipsAndEditsDuringASaveStayUnsaved) {
    Opened o;
    int heard = 0;
    auto sub = o.s.changes.subscribe([&] { ++heard; });
    editBoneName(o.s, o.arm, "a");
    editBoneName(o.s, o.arm, "ab");
    // Only the first edit turns clean into modified; the second leaves the answer as it was and
    // stays silent.
    EXPECT_EQ(heard, 1);

    // The save's text was built here; an edit arrives before the file is written.
    const std::uint64_t written = o.s.history.position();
    editBoneName(o.s, o.arm, "abc");
    // Passing the current position instead would mark "abc" as saved, though the written text
    // holds only "ab".
    o.s.changes.markSaved(written);
    EXPECT_TRUE(o.s.changes.isModified());
}

TEST(UnsavedChanges, CleanWhereverTheHistoryStandsAtTheSavedStep) {
    Opened o;
    editBoneNumber(o.s, o.arm, BoneNumberField::X, 3);
    o.s.changes.markSaved(o.s.history.position());
    ASSERT_FALSE(o.s.changes.isModified());

    setAnimationFps(o.s, 30);
    EXPECT_TRUE(o.s.changes.isModified());
    o.s.history.undo();  // back to the saved step
    EXPECT_FALSE(o.s.changes.isModified());
    o.s.history.undo();  // before it
    // The rig is back as it was opened, yet modified: the save moved the clean point to X = 3.
    EXPECT_TRUE(o.s.changes.isModified());
    o.s.history.redo();
    EXPECT_FALSE(o.s.changes.isModified());
    o.s.history.redo();  // after it
    EXPECT_TRUE(o.s.changes.isModified());

    // Typing on after the save starts a new step, so the saved one stays reachable.
    editBoneNumber(o.s, o.arm, BoneNumberField::X, 30);
    o.s.changes.markSaved(o.s.history.position());
    editBoneNumber(o.s, o.arm, BoneNumberField::X, 31);
    EXPECT_TRUE(o.s.changes.isModified());
    o.s.history.undo();
    EXPECT_FALSE(o.s.changes.isModified());
    // Had 30 and 31 merged into one step, this undo would have gone back to 3.
    EXPECT_EQ(o.s.skeleton.findBone(o.arm)->x, 30);

    // Undone past the saved step and edited elsewhere: the saved state is gone.
    o.s.history.undo();
    setAnimationDuration(o.s, 99);
    // The new edit is the third step, just as the saved X = 30 was, so comparing step counts alone
    // would wrongly report clean.
    EXPECT_TRUE(o.s.changes.isModified());
    o.s.history.undo();
    EXPECT_TRUE(o.s.changes.isModified());
}

TEST(UnsavedChanges, ResetIsClean) {
    Opened o;
    setAnimationDuration(o.s, 12);
    // Without this check the test would also pass if the edit had changed nothing.
    ASSERT_TRUE(o.s.changes.isModified());
    o.s.resetAll();
    EXPECT_FALSE(o.s.changes.isModified());
}

}  // namespace
