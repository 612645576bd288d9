/*
 * Checks the history store itself: how many steps it keeps, which edits take a step or merge into
 * the last one, what undo and redo restore, whom they notify and when two snapshots are equal.
 * Tests make a step by wrapping a change in an EditScope, mostly through edit and durationStep,
 * while changes made outside a scope take no step and only set the scene. A fresh document has a
 * duration of 60, which several of the expected values rest on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/AnimationStore.h"
#include "support/WholeKeys.h"
#include "model/HistoryStore.h"
#include "model/Stores.h"
#include "support/StoreAccess.h"

namespace {

using namespace rigwell;
using rigwell::testing::wholeKeys;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void setCameraX(Stores& s, double x) {
    rigwell::StoreAccess::assign(s.camera, [&](CameraFields& c) { c.x = x; });
}

// One undo step holding whatever `change` does.
template <class Change>
void edit(Stores& s, Change&& change, const EditKey& key = {}) {
    // The scope closes when this function returns, after the change has run. Calls that leave the
    // key at its default do not merge, even when they follow each other directly.
    const EditScope scope(s.history, "test", key);
    change();
}

// A step that changes the document: sets the duration.
void durationStep(Stores& s, int frames) {
    edit(s, [&] { s.animation.setDuration(frames); });
}

BonePatch moveTo(double x) {
    BonePatch p;
    p.x = x;
    return p;
}

// A document touching every snapshot field.
void fillDocument(Stores& s) {
    Bone b;
    b.name = "arm";
    // In a fresh document the two bones get the ids 0 and 1. The equality cases below count on
    // this, as they look up the tracks of bone 1 and compare parent 0 with no parent.
    const BoneId root = s.skeleton.addBone(b).id;
    b.parentId = root;
    b.x = 30;
    const BoneId child = s.skeleton.addBone(b).id;
    s.skeleton.saveSetupPose();
    s.skeleton.addSkin("alt", "#112233");
    s.editor.selectBone(root);
    s.editor.toggleBoneSelection(child);
    s.animation.setFrame(6);
    // The second argument is a length, which gives the bone a length track beside those of the
    // pose.
    s.animation.insertKeyframe(child, Keyframe(BonePose{1, 2, 3, 4, 5}, 60));
    s.animation.setAudioTrack(makeSharedText("data:audio/wav;base64,AAAA"), "clip.wav");
    s.animation.setAudioOffsetFrames(4);
    s.camera.pan(20, 10);
    s.camera.zoomBy(2);
    const SlotId slot = s.slots.addSlot(root, "hand").id;
    Attachment image;
    image.name = "fist";
    image.imageData = makeSharedText("data:image/png;base64,AAAA");
    image.width = 40;
    s.slots.addAttachment(slot, image);
    s.slots.setSlotAttachment(slot, "fist");
}

TEST(HistoryStore, KeepsTheNewestHundredSteps) {
    Stores s;
    // 101 steps set 100 to 200. The oldest of them, which would lead back to 60, is dropped, so
    // undoing all the rest ends at 100.
    for (int i = 0; i <= 100; ++i) durationStep(s, 100 + i);
    EXPECT_EQ(s.history.state().past.size(), HistoryStore::kDepth);
    while (s.history.canUndo()) s.history.undo();
    EXPECT_EQ(s.animation.state().duration, 100);  // the first state fell off the front
    EXPECT_EQ(s.history.state().future.size(), HistoryStore::kDepth);

    while (s.history.canRedo()) s.history.redo();
    EXPECT_EQ(s.animation.state().duration, 200);
    EXPECT_EQ(s.history.state().past.size(), HistoryStore::kDepth);
}

TEST(HistoryStore, AnEditThatChangesNothingTakesNoStepAndKeepsRedo) {
    Stores s;
    durationStep(s, 70);
    s.history.undo();
    ASSERT_TRUE(s.history.canRedo());
    // Same value, and view state only (selection, camera): no document change.
    durationStep(s, 60);
    edit(s, [&] {
        s.editor.selectBone(3);
        setCameraX(s, 40);
    });
    EXPECT_TRUE(s.history.state().past.empty());
    ASSERT_TRUE(s.history.canRedo());
    s.history.redo();
    EXPECT_EQ(s.animation.state().duration, 70);

    // A change does take a step and drops the redo list.
    s.history.undo();
    durationStep(s, 80);
    EXPECT_FALSE(s.history.canRedo());
    EXPECT_EQ(s.history.undoName(), "test");
}

TEST(HistoryStore, ConsecutiveEditsWithOneKeyMergeUntilSomethingElseIntervenes) {
    Stores s;
    const EditKey typing{kDurationEdit, 0, 0};
    // The three merge into one step that leads back to 60, as when a number is typed digit by
    // digit.
    for (int frames : {1, 12, 123}) edit(s, [&] { s.animation.setDuration(frames); }, typing);
    EXPECT_EQ(s.history.state().past.size(), 1u);
    durationStep(s, 5);  // another kind of edit ends the merging
    edit(s, [&] { s.animation.setDuration(9); }, typing);
    EXPECT_EQ(s.history.state().past.size(), 3u);
    // From 9 the three undos give 5, 123 and then 60.
    s.history.undo();
    s.history.undo();
    s.history.undo();
    EXPECT_EQ(s.animation.state().duration, 60);

    // After an undo the next edit starts a step of its own.
    s.history.redo();
    // The redo brought 123 back as the last step, with the same key. This edit still must not join
    // it, so the count goes to 2.
    edit(s, [&] { s.animation.setDuration(124); }, typing);
    EXPECT_EQ(s.history.state().past.size(), 2u);
}

TEST(HistoryStore, UndoAndRedoRoundTripEverySnapshotField) {
    Stores s;
    fillDocument(s);
    const Snapshot before = s.history.takeSnapshot();
    {
        const EditScope step(s.history, "everything");

        // Change every captured field, plus some that undo must leave alone.
        const BoneId first = s.skeleton.state().bones.front().id;
        enterAnimateMode(s.skeleton, s.animation, s.editor);
        s.skeleton.addBone(Bone{});
        s.skeleton.updateBone(first, moveTo(-8));
        s.skeleton.setActiveSkin(1);
        s.editor.selectBone(std::nullopt);
        s.editor.setTool(Tool::Rotate);
        s.animation.setFrame(9);
        s.animation.insertKeyframe(first, Keyframe(BonePose{}));
        s.animation.setDuration(90);
        s.animation.setFps(30);
        s.animation.setAudioTrack(makeSharedText("data:audio/wav;base64,BBBB"), "other.wav");
        s.animation.setAudioVolume(0.3);
        s.animation.setAudioOffsetFrames(2);
        // Playing is no part of a snapshot: undo stops it and redo does not start it again.
        s.animation.play();
        s.camera.pan(-50, 5);
        s.camera.zoomBy(0.5);
    }
    const Snapshot changed = s.history.takeSnapshot();
    ASSERT_FALSE(changed == before);
    // The setup pose is not part of a snapshot. It is taken after the step, since an undo must
    // leave it as the step left it.
    const auto setupAfterEntering = s.skeleton.state().setupPose;

    s.history.undo();
    EXPECT_TRUE(s.history.takeSnapshot() == before);
    EXPECT_FALSE(s.animation.state().playing);
    // The camera is captured and goes back with the step, although moving the camera alone takes
    // no step.
    EXPECT_EQ(s.camera.state().zoom, 2);
    EXPECT_EQ(s.editor.state().tool, Tool::Rotate);
    EXPECT_EQ(s.skeleton.state().setupPose, setupAfterEntering);

    s.history.redo();
    EXPECT_TRUE(s.history.takeSnapshot() == changed);
    EXPECT_FALSE(s.animation.state().playing);
    EXPECT_EQ(s.history.state().past.size(), 1u);
    EXPECT_FALSE(s.history.canRedo());
}

TEST(HistoryStore, AppliesInStoreOrderAndTellsItsOwnSubscribers) {
    Stores s;
    durationStep(s, 70);

    std::vector<std::string> heard;
    auto subs = std::vector<Subscription>{};
    subs.push_back(s.editor.subscribe([&] { heard.push_back("editor"); }));
    subs.push_back(s.skeleton.subscribe([&] { heard.push_back("skeleton"); }));
    subs.push_back(s.animation.subscribe([&] { heard.push_back("animation"); }));
    subs.push_back(s.camera.subscribe([&] { heard.push_back("camera"); }));
    subs.push_back(s.history.subscribe([&] {
        heard.push_back(std::string("history ") + (s.history.canUndo() ? "U" : "-") + (s.history.canRedo() ? "R" : "-"));
    }));

    s.history.undo();
    // Every subscribed store reports once, though only the duration differs. The history comes
    // last, with its lists already updated: nothing left to undo, one step to redo.
    EXPECT_EQ(heard, (std::vector<std::string>{"editor", "skeleton", "animation", "camera", "history -R"}));
    heard.clear();
    s.history.redo();
    s.history.clearHistory();
    EXPECT_EQ(heard, (std::vector<std::string>{"editor", "skeleton", "animation", "camera", "history U-",
                                               "history --"}));

    // Nothing to step to: silent.
    heard.clear();
    s.history.undo();
    s.history.redo();
    EXPECT_TRUE(heard.empty());
}

TEST(HistoryStore, CapturesDuringApplyAreIgnored) {
    Stores s;
    // This older step is what the nested undo would take back, removing the bone, if it were let
    // through.
    edit(s, [&] { s.skeleton.addBone(Bone{}); });
    durationStep(s, 70);

    std::vector<bool> applyingSeen;
    auto sub = s.skeleton.subscribe([&] {
        applyingSeen.push_back(s.history.state().isApplying);
        durationStep(s, 5);  // a view reacting to the restored state
        s.history.undo();             // must not start a nested restore
    });
    s.history.undo();
    EXPECT_EQ(applyingSeen, std::vector<bool>{true});
    EXPECT_FALSE(s.history.state().isApplying);
    // The outer undo moved one step across; the listener's edit added none and did not clear the
    // redo list.
    EXPECT_EQ(s.history.state().past.size(), 1u);
    EXPECT_EQ(s.history.state().future.size(), 1u);
    EXPECT_EQ(s.skeleton.state().bones.size(), 1u);
}

TEST(HistoryStore, UndoDuringPlaybackStopsAndRestoresTheFrame) {
    Stores s;
    s.animation.setFrame(4);
    // The step records frame 4 as the state before it, so the undo goes there and not to 17, where
    // playback had got to.
    durationStep(s, 70);
    s.animation.play();
    s.animation.setFrame(17);
    s.history.undo();
    EXPECT_FALSE(s.animation.state().playing);
    EXPECT_EQ(s.animation.state().frame, 4);
}

// Entering animate mode takes no step of its own. It falls between the two edits, so it is taken
// back together with the earlier one, and the second undo is the one that returns to setup mode.
TEST(HistoryStore, SetupEditThenAnimateEditUndoesInTwoSteps) {
    Stores s;
    const BoneId id = s.skeleton.addBone(Bone{}).id;
    s.skeleton.saveSetupPose();
    s.animation.insertKeyframe(id, Keyframe(BonePose{}));

    edit(s, [&] { s.skeleton.updateBone(id, moveTo(10)); });  // setup-mode edit
    // Carries the setup edit over into the animation: the key at frame 0 goes from x 0 to x 10,
    // which the first undo below must keep, as it happened before the second step.
    enterAnimateMode(s.skeleton, s.animation, s.editor);
    edit(s, [&] { s.skeleton.updateBone(id, moveTo(20)); });  // animate-mode edit

    s.history.undo();
    EXPECT_EQ(s.skeleton.findBone(id)->x, 10);
    EXPECT_EQ(s.editor.state().mode, EditorMode::Animate);
    EXPECT_EQ(wholeKeys(s.animation.state().tracks).find(id)->at(0).x, 10);

    s.history.undo();
    EXPECT_EQ(s.skeleton.findBone(id)->x, 0);
    EXPECT_EQ(s.editor.state().mode, EditorMode::Setup);
    EXPECT_EQ(wholeKeys(s.animation.state().tracks).find(id)->at(0).x, 0);
    EXPECT_EQ(s.skeleton.state().setupPose.at(id).x, 10);  // not part of the history
}

TEST(Snapshot, SharesLargeValuesInsteadOfCopying) {
    Stores s;
    fillDocument(s);
    const Snapshot snap = s.history.takeSnapshot();
    // Both sides are pointers, so this asks for the same text object and not just equal text.
    EXPECT_EQ(snap.animation.audioData, s.animation.state().audioData);
    ASSERT_FALSE(s.animation.state().tracks.empty());
    for (const auto& [track, keys] : s.animation.state().tracks.entries())
        EXPECT_EQ(snap.animation.tracks.entries().at(track), keys);

    s.history.applySnapshot(snap);
    EXPECT_EQ(s.animation.state().audioData, snap.animation.audioData);
}

// Equality follows what the values would look like as JSON: -0 is written as 0, and a missing
// value as null, which differs from 0 and from an empty text. Order within a list counts.
TEST(Snapshot, EqualExactlyWhenTheJsonTextsWouldBe) {
    Stores s;
    fillDocument(s);
    const Snapshot base = s.history.takeSnapshot();
    using Edit = std::function<void(Snapshot&)>;
    struct Case {
        const char* what;
        Edit edit;
        bool equal;
    };
    // Each edit changes one thing in a copy of the base, and equal says whether the copy must
    // still match. The negative zero cases need a base value of 0.
    const std::vector<Case> cases{
        {"untouched copy", [](Snapshot&) {}, true},
        {"negative zero", [](Snapshot& t) { t.skeleton.bones[0].x = -0.0; }, true},
        {"null against a number", [](Snapshot& t) { t.skeleton.bones[0].y = kNaN; }, false},
        {"audio text with the same content", [](Snapshot& t) {
             t.animation.audioData = makeSharedText(*t.animation.audioData); }, true},
        {"audio text with other content", [](Snapshot& t) {
             t.animation.audioData = makeSharedText(*t.animation.audioData + "A"); }, false},
        {"no audio name against an empty one", [](Snapshot& t) { t.animation.audioName = ""; }, false},
        {"cached world value", [](Snapshot& t) { t.skeleton.bones[1]._wrot += 1; }, true},
        {"parent none against 0", [](Snapshot& t) { t.skeleton.bones[1].parentId = std::nullopt; }, false},
        {"selection order", [](Snapshot& t) {
             std::swap(t.editor.selectedBoneIds[0], t.editor.selectedBoneIds[1]); }, false},
        {"skin colour", [](Snapshot& t) { t.skeleton.skins[1].color = "#112234"; }, false},
        {"keyframe length dropped", [](Snapshot& t) {
             // Takes a copy of the keys, changes it and puts it in place, so that the base, which
             // may share them, stays as it is.
             auto keys = *t.animation.tracks.find({TrackKind::BoneLength, 1});
             keys.erase(keys.begin());
             t.animation.tracks.set({TrackKind::BoneLength, 1}, keys); }, false},
        {"keyframe equal but not shared", [](Snapshot& t) {
             t.animation.tracks.set({TrackKind::BoneRotate, 1}, *t.animation.tracks.find({TrackKind::BoneRotate, 1})); }, true},
        {"one component's curve", [](Snapshot& t) {
             auto keys = *t.animation.tracks.find({TrackKind::BoneTranslate, 1});
             keys.begin()->second.curves[1] = KeyCurve::bezier(0.1, 0.2, 0.3, 0.4);
             t.animation.tracks.set({TrackKind::BoneTranslate, 1}, keys); }, false},
        {"camera zoom", [](Snapshot& t) { t.camera.zoom = 2.5; }, false},
        {"slot colour", [](Snapshot& t) { t.slots.slots[0].color = "#000000"; }, false},
        {"active attachment", [](Snapshot& t) { t.slots.slots[0].attachmentName.reset(); }, false},
        {"attachment offset", [](Snapshot& t) { t.slots.attachments[0].x = 3; }, false},
        {"attachment negative zero", [](Snapshot& t) { t.slots.attachments[0].y = -0.0; }, true},
        {"image equal but not shared", [](Snapshot& t) {
             t.slots.attachments[0].imageData = makeSharedText(*t.slots.attachments[0].imageData); }, true},
        {"slot counter", [](Snapshot& t) { t.slots.nextSlotId += 1; }, false},
        {"playback offset", [](Snapshot& t) { t.animation.audioOffsetFrames = 5; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the edits from adding up. Both directions are checked
        // because equality has to be symmetric.
        Snapshot other = base;
        c.edit(other);
        EXPECT_EQ(other == base, c.equal);
        EXPECT_EQ(base == other, c.equal);
    }

    // Every non-finite number is written as null, so they compare equal.
    Snapshot a = base, b = base;
    // A plain comparison would call these different, since NaN is unequal to everything, itself
    // included.
    a.skeleton.bones[0].rotation = kNaN;
    b.skeleton.bones[0].rotation = -kInf;
    EXPECT_TRUE(a == b);

    // No clip is null in the text; an empty clip is "".
    a = base;
    b = base;
    a.animation.audioData = nullptr;
    b.animation.audioData = makeSharedText("");
    EXPECT_FALSE(a == b);
}

}  // namespace
