/*
 * Checks how keys are stored, compared, shifted and turned into poses, and how the editor's modes
 * and list of animations act on them. The first tests use the small Doc fixture, which writes keys
 * at chosen frames and then asks computePose for the result, so the stored bones can be compared
 * with the posed ones. The mode tests edit bones in the skeleton store and call the enter
 * procedures, which carry the difference from the saved setup pose into the keys. The last three
 * tests work on a whole Stores object, because they also need slots, the shown pose and undo
 * history.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "model/AnimationEditing.h"
#include "model/AnimationStore.h"
#include "model/BoneKeyTables.h"
#include "model/Pose.h"
#include "model/Stores.h"
#include "model/EditorState.h"
#include "model/SkeletonStore.h"

namespace {

using namespace rigwell;

// Wraps one bone's keys in a table, the form that tracksFromTables takes when a test builds an
// animation by hand instead of inserting keys through the store.
KeyframeTable table(BoneId bone, BoneKeys keys) {
    KeyframeTable t;
    t.set(bone, std::move(keys));
    return t;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The y position stays 0 and scaleY stays 1, so a failed check points at x, rotation, scaleX or
// length. Leaving out the length makes a key that records none, which is different from a key with
// length 0.
Keyframe key(double x, double rotation, double scaleX, std::optional<double> length = std::nullopt) {
    return Keyframe(BonePose{x, 0, rotation, scaleX, 1}, length);
}

// Without a rotation the patch's rotation field stays empty, so updateBone is asked to change x
// alone.
BonePatch moveTo(double x, std::optional<double> rotation = std::nullopt) {
    BonePatch p;
    p.x = x;
    p.rotation = rotation;
    return p;
}

// The amounts are differences to add to a key. This holds for the scale too, so 0 and not 1 means
// no change there.
PoseDelta delta(double dx, double dRot = 0, double dScaleX = 0) {
    PoseDelta d;
    d.dx = dx;
    d.dRot = dRot;
    d.dScaleX = dScaleX;
    return d;
}

// The stores are joined without undo history. Members are built in the order they are declared, so
// skeleton has to stay above animation, which takes it in its initializer.
struct Doc {
    SkeletonStore skeleton;
    AnimationStore animation{skeleton};
    EditorState editor;

    BoneId addBone(double x = 0) {
        Bone b;
        b.x = x;
        return skeleton.addBone(b).id;
    }
    // insertKeyframe takes no frame and writes at the store's current one, so the frame is set
    // first. It stays there afterwards: a test that looks at a pose after its last keyAt sees that
    // key's frame unless it calls setFrame again.
    void keyAt(BoneId bone, int frame, const Keyframe& k) {
        animation.setFrame(frame);
        animation.insertKeyframe(bone, k);
    }
    const Bone& bone(BoneId id) const { return *skeleton.findBone(id); }
    // The bone as the current animation poses it at the current frame.
    Bone posed(BoneId id) const {
        // The pose is a temporary and findBone points into it, so the bone is returned by value. A
        // reference would dangle once this statement ends. The id must belong to a bone in the
        // list, as the result is dereferenced unchecked.
        return *computePose(skeleton.state().bones, {}, &animation.state().tracks, animation.state().frame).findBone(id);
    }
    // The bone's whole key at `frame`.
    Keyframe keyOf(BoneId id, int frame) const { return *wholeBoneKey(animation.state().tracks, id, frame); }
};

// Between two keys each value moves in a straight line. Frame 7 is halfway from 4 to 10, so x is
// 10 + 0.5 * 90 = 55 and scaleX is 1 + 0.5 * 2 = 2. Rotation goes from 350 down to 10 through 180
// and doesn't take the short way across 0. Length is not blended and keeps 70 until frame 10.
TEST(PosedKeys, HoldAtTheEndsAndInterpolateBetween) {
    struct Case {
        int frame;
        double x, rotation, scaleX, length;
    };
    // Keys at 4 {x 10, rot 350, sx 1, length 70} and 10 {x 100, rot 10, sx 3, length 80}.
    // A recorded length steps from key to key.
    const std::vector<Case> cases{
        {0, 10, 350, 1, 70},   // before the first key
        {4, 10, 350, 1, 70},   // on the first key
        {7, 55, 180, 2, 70},   // midway: rotation runs through 180, scale is linear
        {10, 100, 10, 3, 80},  // on the last key
        {25, 100, 10, 3, 80},  // after the last key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        Doc doc;
        const BoneId id = doc.addBone();
        // The later key goes in first, so the result can't depend on the order of insertion.
        doc.keyAt(id, 10, key(100, 10, 3, 80));
        doc.keyAt(id, 4, key(10, 350, 1, 70));
        doc.animation.setFrame(c.frame);
        const Bone b = doc.posed(id);
        EXPECT_DOUBLE_EQ(b.x, c.x);
        EXPECT_DOUBLE_EQ(b.rotation, c.rotation);
        EXPECT_DOUBLE_EQ(b.scaleX, c.scaleX);
        EXPECT_DOUBLE_EQ(b.length, c.length);
        // The document keeps the setup values.
        EXPECT_DOUBLE_EQ(doc.bone(id).x, 0);
        // The bone was added without a length, so 50 is the value it starts with. Neither 70 nor
        // 80 from the keys may end up in the document.
        EXPECT_DOUBLE_EQ(doc.bone(id).length, 50);
    }
}

// Both bones are posed at frame 0, where just one of them has a key. The other must show its own x
// of 5, untouched by its neighbour's key.
TEST(PosedKeys, BonesWithoutKeysShowTheirSetupValues) {
    Doc doc;
    const BoneId keyed = doc.addBone();
    const BoneId unkeyed = doc.addBone(5);
    doc.keyAt(keyed, 0, key(40, 0, 1));
    EXPECT_EQ(doc.posed(keyed).x, 40);
    EXPECT_EQ(doc.posed(unkeyed).x, 5);

    // Deleting the only key drops every track of the bone, and it shows its setup value again.
    doc.animation.deleteKeyframe(keyed, 0);
    // The tracks themselves must be gone, not merely emptied, since an empty track left behind
    // would make the document differ from one that never had keys.
    EXPECT_TRUE(doc.animation.state().tracks.empty());
    EXPECT_EQ(doc.posed(keyed).x, 0);
}

TEST(PosedKeys, BonesInAnyListOrderTakeTheirOwnKeys) {
    // Ids run against the list here and there (reordered, one bone added after
    // the rest was keyed), keys exist for a bone no longer in the list, and
    // keyed and unkeyed bones alternate.
    Doc doc;
    std::vector<BoneId> ids;
    // Each bone's x equals its loop index. A new store numbers bones from 0, so x equals the id as
    // well, and the check for unkeyed bones further down relies on that.
    for (int i = 0; i < 9; ++i) ids.push_back(doc.addBone(i));
    const BoneId late = doc.addBone(30);
    doc.skeleton.reorderBones(0, 7);
    doc.skeleton.reorderBones(8, 1);
    for (const BoneId id : {ids[1], ids[2], ids[5], ids[8]}) {
        // All values derive from the id, so a bone that picks up another's keys is noticed. For id
        // 5, x runs from 105 to 205 and rotation from 50 to 100, and at frame 5 the pose must show
        // 155, 75 and scaleX 1.5. The length is recorded in the first key only.
        doc.keyAt(id, 0, key(100 + id, 10.0 * id, 1, 60 + id));
        doc.keyAt(id, 10, key(200 + id, 20.0 * id, 2));
    }
    // The x of -1 fits no expected value, so it would show up if the deleted bone's keys slipped
    // onto a neighbour in the list.
    doc.keyAt(ids[4], 0, key(-1, 0, 1));
    doc.skeleton.deleteBone(ids[4]);

    // Frames between the keys, on one and held after the last.
    for (const int frame : {5, 10, 14}) {
        SCOPED_TRACE(frame);
        doc.animation.setFrame(frame);
        const Pose pose = computePose(doc.skeleton.state().bones, {}, &doc.animation.state().tracks, frame);
        for (const Bone& b : pose.bones) {
            SCOPED_TRACE(b.id);
            if (b.id == ids[1] || b.id == ids[2] || b.id == ids[5] || b.id == ids[8]) {
                // Capping the frame at 10 states the hold after the last key: frame 14 gives t =
                // 1, the same as frame 10.
                const double t = std::min(frame, 10) / 10.0;
                EXPECT_DOUBLE_EQ(b.x, 100 + b.id + 100 * t);
                EXPECT_DOUBLE_EQ(b.rotation, 10.0 * b.id * (1 + t));
                EXPECT_DOUBLE_EQ(b.scaleX, 1 + t);
                EXPECT_DOUBLE_EQ(b.length, 60 + b.id);  // recorded at 0 only: held
            } else {
                EXPECT_EQ(b.x, b.id == late ? 30 : b.id);  // the setup values
                EXPECT_EQ(b.rotation, 0);
            }
        }
    }
}

// Frames are inserted as 30, 5, 12 and must come back sorted. Writing to frame 12 a second time
// replaces that key, so the list still has three frames and the newer x of -1 is the one found.
TEST(AnimationStore, KeyframesAreListedInFrameOrderAndReplacedInPlace) {
    Doc doc;
    const BoneId id = doc.addBone();
    for (int frame : {30, 5, 12}) doc.keyAt(id, frame, key(frame, 0, 1));
    doc.keyAt(id, 12, key(-1, 0, 1));
    EXPECT_EQ(doc.animation.getKeyframesForBone(id), (std::vector<int>{5, 12, 30}));
    EXPECT_EQ(doc.keyOf(id, 12).x, -1);
    // No bone has this id. Asking for its frames gives an empty list and isn't an error.
    EXPECT_TRUE(doc.animation.getKeyframesForBone(id + 1).empty());

    // Missing keys and bones: nothing changes, no entry appears.
    doc.animation.deleteKeyframe(id, 6);
    doc.animation.deleteKeyframe(id + 1, 5);
    EXPECT_EQ(doc.animation.getKeyframesForBone(id).size(), 3u);
    EXPECT_FALSE(hasBoneTracks(doc.animation.state().tracks, id + 1));
}

// A shift applies to every key of the bone it names. With dx 2, dRot -5 and dScaleX 0.5, the key
// at 0 goes from x 1, rotation 10, scale 2 to 3, 5 and 2.5, and the key at 8 moves by the same
// amounts. Bone b has no delta and keeps its key. Id 99 belongs to no bone and must not gain any
// tracks.
TEST(AnimationStore, ShiftAddsDeltasAndLeavesEarlierCopiesAlone) {
    Doc doc;
    const BoneId a = doc.addBone();
    const BoneId b = doc.addBone();
    doc.keyAt(a, 0, key(1, 10, 2, 60));
    doc.keyAt(a, 8, key(3, 20, 1));
    doc.keyAt(b, 0, key(7, 0, 1));
    // Taken before the shift and read again at the end. Whatever storage the copy has in common
    // with the store, the shift must not write through it, or older snapshots would change along
    // with the document.
    const Tracks before = doc.animation.state().tracks;

    doc.animation.shiftKeyframes({{a, delta(2, -5, 0.5)}, {99, delta(1)}});

    EXPECT_EQ(doc.keyOf(a, 0).x, 3);
    EXPECT_EQ(doc.keyOf(a, 0).rotation, 5);
    EXPECT_EQ(doc.keyOf(a, 0).scaleX, 2.5);  // added, not multiplied
    EXPECT_EQ(doc.keyOf(a, 0).length, 60);   // the written length stays with the key
    EXPECT_EQ(doc.keyOf(a, 8).x, 5);
    EXPECT_EQ(doc.keyOf(a, 8).scaleX, 1.5);
    EXPECT_EQ(doc.keyOf(b, 0).x, 7);
    EXPECT_FALSE(hasBoneTracks(doc.animation.state().tracks, 99));
    // A copy taken earlier (a history snapshot) still sees the old keys.
    EXPECT_EQ(wholeBoneKey(before, a, 0)->x, 1);
    EXPECT_FALSE(before == doc.animation.state().tracks);
}

// The value is rounded first and then limited to the range of an int. So -3.6 ends at 0, and
// infinity and 1e300 end at the largest int, where a plain conversion from double would be
// undefined. The double just below one half guards against rounding by floor(x + 0.5): that sum
// itself rounds to 1 and would give 1 instead of 0.
TEST(AnimationStore, AudioOffsetRoundsHalvesUpAndNeverGoesNegative) {
    const std::vector<std::pair<double, int>> cases{
        {-3.6, 0}, {2.5, 3}, {2.49, 2}, {-0.5, 0}, {7, 7}, {0.49999999999999994, 0},
        {kNaN, 0}, {-kInf, 0}, {kInf, std::numeric_limits<int>::max()}, {1e300, std::numeric_limits<int>::max()},
    };
    SkeletonStore skeleton;
    AnimationStore animation(skeleton);
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        animation.setAudioOffsetFrames(in);
        EXPECT_EQ(animation.state().audioOffsetFrames, out);
    }
}

// JSON can't hold NaN or infinity, so both count as null and are equal to each other but not to 0.
// Plain comparison of doubles fails here, as NaN is unequal even to itself, and comparing bytes
// would tell -0.0 from 0. A missing length differs from a length of 50 even though 50 is what a
// new bone has.
TEST(KeyframeTable, ComparesAsTheJsonTextWould) {
    struct Case {
        const char* what;
        Keyframe a, b;
        bool equal;
    };
    const std::vector<Case> cases{
        {"negative zero", key(-0.0, 0, 1), key(0, 0, 1), true},
        {"non-finite values are all null", key(kNaN, 0, 1), key(kInf, 0, 1), true},
        {"null against a number", key(kNaN, 0, 1), key(0, 0, 1), false},
        {"length present against absent", key(0, 0, 1, 50), key(0, 0, 1), false},
        {"same length", key(0, 0, 1, 50), key(0, 0, 1, 50), true},
        {"different length", key(0, 0, 1, 50), key(0, 0, 1, 51), false},
        {"different scale", key(0, 0, 1), key(0, 0, 1.0000001), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyframeTable ta, tb;
        // Both tables hold one key for the same bone at the same frame, so the key's contents
        // alone decide the result.
        ta.set(1, {{0, c.a}});
        tb.set(1, {{0, c.b}});
        EXPECT_EQ(ta == tb, c.equal);
    }

    // The same key under another frame or another bone makes a different table, so equality covers
    // where a key sits as well as its values.
    KeyframeTable base;
    base.set(1, {{0, key(0, 0, 1)}});
    KeyframeTable otherFrame, otherBone;
    otherFrame.set(1, {{1, key(0, 0, 1)}});
    otherBone.set(2, {{0, key(0, 0, 1)}});
    EXPECT_FALSE(base == otherFrame);
    EXPECT_FALSE(base == otherBone);
    // An empty entry (as a file may hold) is kept, and is not the same as none.
    base.set(1, {});
    // Asserted because the next line dereferences the pointer.
    ASSERT_NE(base.find(1), nullptr);
    EXPECT_TRUE(base.find(1)->empty());
    EXPECT_FALSE(base == KeyframeTable{});
    base.erase(1);
    EXPECT_TRUE(base.empty());
}

// The setup edit is the bone's current values less its saved setup entry. For the moved bone that
// is +10 in x and +5 in rotation, so the key at 10 goes from 100 and 90 to 110 and 95. After the
// shift the setup entry is renewed, and a bone that had none gets one.
TEST(ModeProcedures, EnteringAnimateModeCarriesSetupEditsIntoTheKeys) {
    Doc doc;
    const BoneId moved = doc.addBone();
    const BoneId still = doc.addBone(3);
    doc.skeleton.saveSetupPose();
    const BoneId late = doc.addBone();  // no setup entry yet
    doc.keyAt(moved, 0, key(0, 0, 1));
    doc.keyAt(moved, 10, key(100, 90, 1));
    doc.keyAt(still, 0, key(3, 0, 1));
    doc.keyAt(late, 0, key(0, 0, 1));
    const auto stillKeys = *doc.animation.state().tracks.findShared({TrackKind::BoneTranslate, still});

    // Edits have to come after saveSetupPose and before enterAnimateMode, since the delta is
    // measured between those two moments.
    doc.skeleton.updateBone(moved, moveTo(10, 5));
    doc.skeleton.updateBone(late, moveTo(50));
    enterAnimateMode(doc.skeleton, doc.animation, doc.editor);

    EXPECT_EQ(doc.keyOf(moved, 0).x, 10);
    EXPECT_EQ(doc.keyOf(moved, 10).x, 110);
    EXPECT_EQ(doc.keyOf(moved, 10).rotation, 95);
    // No delta: untouched.
    EXPECT_EQ(*doc.animation.state().tracks.findShared({TrackKind::BoneTranslate, still}), stillKeys);
    EXPECT_EQ(doc.keyOf(late, 0).x, 0);  // nothing to measure against
    EXPECT_EQ(doc.skeleton.state().setupPose.at(moved).x, 10);
    EXPECT_EQ(doc.skeleton.state().setupPose.at(late).x, 50);
    EXPECT_EQ(doc.editor.state().mode, EditorMode::Animate);

    // Again, from an interpolated frame: the pose shown is not the document's,
    // so there is no setup edit to carry and nothing moves.
    doc.animation.setFrame(5);
    // Halfway between the shifted keys 10 and 110. It has to differ from the document's 10,
    // otherwise the following check would prove nothing: measuring the shown 60 against the setup
    // entry would add 50 to the keys.
    ASSERT_EQ(doc.posed(moved).x, 60);
    const Tracks keys = doc.animation.state().tracks;
    enterAnimateMode(doc.skeleton, doc.animation, doc.editor);
    EXPECT_TRUE(doc.animation.state().tracks == keys);
    EXPECT_EQ(doc.skeleton.state().setupPose.at(moved).x, 10);
    EXPECT_EQ(doc.posed(moved).x, 60);
}

// The key at frame 3 puts the bone at 30 in the animation while its setup x is 4. Going back to
// setup mode must leave 4 in the document and the keys as they were.
TEST(ModeProcedures, EnteringSetupModeRestoresTheSetupPoseOnly) {
    Doc doc;
    const BoneId id = doc.addBone(4);
    enterAnimateMode(doc.skeleton, doc.animation, doc.editor);
    doc.keyAt(id, 3, key(30, 0, 1));
    const Tracks keys = doc.animation.state().tracks;

    enterSetupMode(doc.skeleton, doc.editor);
    EXPECT_EQ(doc.bone(id).x, 4);
    EXPECT_EQ(doc.editor.state().mode, EditorMode::Setup);
    EXPECT_TRUE(doc.animation.state().tracks == keys);
}

}  // namespace

// This test stands outside the unnamed namespace, yet the names brought in there, and the table
// helper, can still be used here. The edit of +5 must reach both animations, not just the current
// one: 10 becomes 15 and 50 becomes 55.
TEST(AnimationList, EnteringAnimateModeShiftsTheKeysOfEveryAnimationAndSwitchingPosesTheBones) {
    Stores stores;
    const Bone bone = stores.skeleton.addBone(Bone{});
    stores.skeleton.saveSetupPose();
    Animation walk;
    walk.name = "walk";
    walk.tracks = tracksFromTables(table(bone.id, {{0, Keyframe(BonePose{10, 0, 0, 1, 1})}}));
    Animation run;
    run.name = "run";
    run.tracks = tracksFromTables(table(bone.id, {{0, Keyframe(BonePose{50, 0, 0, 1, 1})}}));
    // The index 0 makes walk the current animation, which leaves run as the one that is shifted
    // without being open.
    stores.animation.setAnimations({walk, run}, 0);

    BonePatch moved;
    moved.x = 5;  // a setup edit of +5
    stores.skeleton.updateBone(bone.id, moved);
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);

    const auto all = allAnimations(stores.animation.state());
    EXPECT_EQ(wholeBoneKey(all[0].tracks, bone.id, 0)->x, 15);
    EXPECT_EQ(wholeBoneKey(all[1].tracks, bone.id, 0)->x, 55);

    // Gives the switch something to reset. Without a frame other than 0 and running playback, the
    // checks below would pass even if it reset nothing.
    stores.animation.setFrame(3);
    stores.animation.play();
    switchAnimation(stores, 1);
    EXPECT_EQ(stores.animation.state().current, 1);
    EXPECT_EQ(stores.animation.state().frame, 0);
    EXPECT_FALSE(stores.animation.state().playing);
    EXPECT_EQ(stores.pose.findBone(bone.id)->x, 55);
    EXPECT_EQ(stores.skeleton.findBone(bone.id)->x, 5);  // the document keeps the setup pose
}

// A new store starts with one animation, named "animation". The list grows to animation and run,
// then run 2 joins, then the first is deleted. The three undos take back the delete, the copy and
// the rename in turn, each as a single step. The final part starts from animation and walk, and
// deleting is refused once one is left.
TEST(AnimationList, EditsAreOneUndoStepAndTheLastAnimationStays) {
    Stores stores;
    newAnimation(stores, "walk");
    EXPECT_EQ(stores.animation.state().animations.size(), 2u);
    EXPECT_EQ(stores.animation.state().current, 1);
    EXPECT_FALSE(renameAnimation(stores, 1, "animation"));  // taken
    EXPECT_TRUE(renameAnimation(stores, 1, "run"));
    // No index is passed: the copy is made from the current animation, which is still the one at
    // index 1. The name run is taken, so the free name is "run 2".
    duplicateAnimation(stores, freeAnimationName(stores, "run"));
    EXPECT_EQ(stores.animation.state().animations.back().name, "run 2");
    EXPECT_TRUE(deleteAnimation(stores, 0));
    ASSERT_EQ(stores.animation.state().animations.size(), 2u);
    EXPECT_EQ(stores.animation.state().animations[0].name, "run");

    stores.history.undo();
    EXPECT_EQ(stores.animation.state().animations.size(), 3u);
    EXPECT_EQ(stores.animation.state().animations[0].name, "animation");
    stores.history.undo();
    EXPECT_EQ(stores.animation.state().animations.size(), 2u);
    stores.history.undo();
    EXPECT_EQ(stores.animation.state().animations[1].name, "walk");

    EXPECT_TRUE(deleteAnimation(stores, 1));
    EXPECT_FALSE(deleteAnimation(stores, 0));
    EXPECT_EQ(stores.animation.state().animations.size(), 1u);
}

// The same call writes to different places depending on the mode. In setup mode it changes the
// slot and makes no key; in animate mode it writes a key at the current frame and leaves the
// slot's "open" alone, so only the pose changes.
TEST(AnimationList, SlotKeysInAnimateModeSetupAttachmentInSetupMode) {
    Stores stores;
    const Bone bone = stores.skeleton.addBone(Bone{});
    const Slot slot = stores.slots.addSlot(bone.id, "eye");
    chooseSlotAttachment(stores, slot.id, std::string("open"));
    EXPECT_EQ(stores.slots.findSlot(slot.id)->attachmentName, "open");
    EXPECT_TRUE(stores.animation.state().tracks.empty());

    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    stores.animation.setFrame(4);
    chooseSlotAttachment(stores, slot.id, std::nullopt);
    EXPECT_EQ(stores.slots.findSlot(slot.id)->attachmentName, "open");
    // A key whose name is empty is a real key that says the slot shows nothing from here on. It is
    // not the same as having no key at frame 4.
    EXPECT_EQ(slotAttachmentKeys(stores.animation.state().tracks, slot.id)->at(4).value.name, std::nullopt);
    EXPECT_EQ(stores.pose.findSlot(slot.id)->attachmentName, std::nullopt);
    const bool redoBefore = stores.history.canRedo();
    chooseSlotAttachment(stores, slot.id, std::nullopt);  // the same again: no step
    EXPECT_EQ(stores.history.canRedo(), redoBefore);
    removeSlotKey(stores, slot.id, 4);
    EXPECT_TRUE(stores.animation.state().tracks.empty());
    // Takes back the removal, so the key at frame 4 returns together with its track.
    stores.history.undo();
    EXPECT_EQ(slotAttachmentKeys(stores.animation.state().tracks, slot.id)->size(), 1u);
}
