#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/AnimationStore.h"
#include "model/Stores.h"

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
        s.slots.addSlot(arm, "hand");
        s.changes.markClean();
    }
};

TEST(UnsavedChanges, OnlyWhatTheFileKeepsCounts) {
    struct Case {
        const char* what;
        std::function<void(Opened&)> change;
        bool modified;
    };
    const std::vector<Case> cases{
        {"select", [](Opened& o) { o.s.editor.selectBone(o.arm); }, false},
        {"pan and zoom", [](Opened& o) { o.s.camera.pan(10, 3); o.s.camera.zoomBy(2); }, false},
        {"switch tool", [](Opened& o) { o.s.editor.setTool(Tool::Rotate); }, false},
        {"scrub in animate mode", [](Opened& o) {
             enterAnimateMode(o.s.skeleton, o.s.animation, o.s.editor);
             o.s.animation.setFrame(5);
             o.s.animation.applyKeyframes(); }, false},
        {"move a bone", [](Opened& o) {
             BonePatch p;
             p.x = 3;
             o.s.skeleton.updateBone(o.arm, p); }, true},
        {"rename a slot", [](Opened& o) {
             SlotPatch p;
             p.name = "fist";
             o.s.slots.updateSlot(1, p); }, true},
        {"change the frame rate", [](Opened& o) { o.s.animation.setFps(30); }, true},
        {"set a background", [](Opened& o) { o.s.editor.setBackgroundImage(makeSharedText("data:image/png;base64,A")); }, true},
        {"set audio volume", [](Opened& o) { o.s.animation.setAudioVolume(0.2); }, true},
    };
    for (const Case& c : cases) {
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
    BonePatch p;
    p.x = 5;
    o.s.skeleton.updateBone(o.arm, p);
    p.x = 6;
    o.s.skeleton.updateBone(o.arm, p);
    EXPECT_EQ(heard, 1);

    // The save's text was built here; an edit arrives before the file is written.
    DocumentContent written = o.s.changes.currentContent();
    p.x = 7;
    o.s.skeleton.updateBone(o.arm, p);
    o.s.changes.markSaved(std::move(written));
    EXPECT_TRUE(o.s.changes.isModified());
    p.x = 6;
    o.s.skeleton.updateBone(o.arm, p);
    EXPECT_FALSE(o.s.changes.isModified());
}

TEST(UnsavedChanges, ResetIsClean) {
    Opened o;
    o.s.animation.setDuration(12);
    ASSERT_TRUE(o.s.changes.isModified());
    o.s.resetAll();
    EXPECT_FALSE(o.s.changes.isModified());
}

}  // namespace
