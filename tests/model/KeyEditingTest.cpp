#include <gtest/gtest.h>

#include <cctype>

#include <functional>
#include <map>
#include <string>

#include "model/AnimationEditing.h"
#include "model/BoneEditing.h"
#include "model/BoneKeyTables.h"
#include "model/EditCommands.h"
#include "model/IkEditing.h"
#include "model/KeyEditing.h"
#include "model/Playback.h"
#include "model/SlotEditing.h"
#include "model/Stores.h"
#include "model/TrackKinds.h"
#include "support/TestBones.h"

namespace {

using namespace rigwell;
using rigwell::testing::makeBone;

// Two bones; the hip keyed at 0, 10 and 20 (x = frame), the arm at 10 and 30
// (x = 100 + frame).
class KeyEditing : public ::testing::Test {
protected:
    KeyEditing() {
        hip = s.skeleton.addBone(makeBone(0, "hip")).id;
        arm = s.skeleton.addBone(makeBone(0, "arm")).id;
        for (int f : {0, 10, 20}) key(hip, f, f);
        for (int f : {10, 30}) key(arm, f, 100 + f);
        s.animation.setFrame(0);
        s.history.clearHistory();
    }

    void key(BoneId bone, int frame, double x) {
        s.animation.setFrame(frame);
        s.animation.insertKeyframe(bone, Keyframe(BonePose{x, 0, 0, 1, 1}));
    }

    // The bone's marks: every property keyed at each of the frames.
    KeySelection marks(BoneId bone, std::initializer_list<int> frames) const {
        KeySelection keys;
        for (const int frame : frames)
            for (const TrackKind kind : {TrackKind::BoneRotate, TrackKind::BoneTranslate, TrackKind::BoneScale})
                keys.insert(KeyRef{{kind, bone}, frame});
        return keys;
    }
    static KeySelection both(KeySelection a, const KeySelection& b) {
        a.insert(b.begin(), b.end());
        return a;
    }

    // Frame -> x of the bone's translate keys.
    std::map<int, double> keys(BoneId bone) const {
        std::map<int, double> out;
        if (const TrackKeys* found = s.animation.state().tracks.find({TrackKind::BoneTranslate, bone}))
            for (const auto& [frame, k] : *found) out[frame] = k.value[0];
        return out;
    }
    std::size_t steps() const { return s.history.state().past.size(); }

    Stores s;
    BoneId hip = 0, arm = 0;
};

TEST_F(KeyEditing, MoveKeepsValuesAndReplacesWhatItLandsOn) {
    // Hip 0 and 10 move by 10: 10 lands on the old 10 (itself moving on) and
    // 20 is replaced by the old 10.
    const KeySelection moved = moveKeys(s, marks(hip, {0, 10}), 10);
    EXPECT_EQ(moved, marks(hip, {10, 20}));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{10, 0}, {20, 10}}));
    EXPECT_EQ(keys(arm), (std::map<int, double>{{10, 110}, {30, 130}}));
    EXPECT_EQ(steps(), 1u);

    s.history.undo();
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {10, 10}, {20, 20}}));
}

TEST_F(KeyEditing, MoveStopsAtFrameZeroAndIgnoresMissingKeys) {
    const KeySelection moved = moveKeys(s, both(marks(hip, {10}), marks(arm, {30, 99})), -25);
    // The hip's 10 can go back 10 at most; the arm's 30 follows by 10.
    EXPECT_EQ(moved, both(marks(hip, {0}), marks(arm, {20})));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 10}, {20, 20}}));
    EXPECT_EQ(keys(arm), (std::map<int, double>{{10, 110}, {20, 130}}));

    // Nothing left to move: no step.
    const std::size_t before = steps();
    moveKeys(s, marks(hip, {0}), -3);
    moveKeys(s, marks(arm, {77}), 5);
    EXPECT_EQ(steps(), before);
}

TEST_F(KeyEditing, DeleteIsOneStepAndDropsEmptiedTracks) {
    deleteKeys(s, both(marks(arm, {10, 30}), marks(hip, {20})));
    EXPECT_FALSE(hasBoneTracks(s.animation.state().tracks, arm));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {10, 10}}));
    EXPECT_EQ(steps(), 1u);
    s.history.undo();
    EXPECT_EQ(keys(arm).size(), 2u);
    EXPECT_EQ(keys(hip).size(), 3u);
}

TEST_F(KeyEditing, PasteKeepsSpacingAtTheFrameOntoTheSameBones) {
    const KeyClip clip = copyKeys(s.animation, both(marks(hip, {10, 20}), marks(arm, {30})));
    EXPECT_EQ(steps(), 0u);  // copying changes nothing
    const KeySelection pasted = pasteKeys(s, clip, 40);
    EXPECT_EQ(pasted, both(marks(hip, {40, 50}), marks(arm, {60})));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {10, 10}, {20, 20}, {40, 10}, {50, 20}}));
    EXPECT_EQ(keys(arm), (std::map<int, double>{{10, 110}, {30, 130}, {60, 130}}));
    EXPECT_EQ(steps(), 1u);

    // Pasting over keys replaces them; a bone removed since is skipped.
    s.skeleton.deleteBone(arm);
    pasteKeys(s, clip, 0);
    EXPECT_EQ(keys(hip)[0], 10);
    EXPECT_EQ(keys(hip)[10], 20);
    EXPECT_EQ(steps(), 2u);
    s.history.undo();
    EXPECT_EQ(keys(hip)[0], 0);
}

TEST_F(KeyEditing, OnePropertyMovesEasesAndPastesAlone) {
    // The hip's rotation key at 10 moves to 15 alone: the other properties stay.
    const KeySelection rotation{KeyRef{{TrackKind::BoneRotate, hip}, 10}};
    const KeySelection moved = moveKeys(s, rotation, 5);
    EXPECT_EQ(moved, (KeySelection{KeyRef{{TrackKind::BoneRotate, hip}, 15}}));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {10, 10}, {20, 20}}));
    EXPECT_EQ(boneKeyFrames(s.animation.state().tracks, hip), (std::set<int>{0, 10, 15, 20}));
    EXPECT_FALSE(tablesFromTracks(s.animation.state().tracks).has_value());  // no longer whole records

    // An ease on the moved key alone.
    setKeysEase(s, moved, KeyCurve::stepped());
    const Tracks& tracks = s.animation.state().tracks;
    EXPECT_EQ(tracks.find({TrackKind::BoneRotate, hip})->at(15).curve(0).kind, KeyCurve::Kind::Stepped);
    EXPECT_TRUE(tracks.find({TrackKind::BoneTranslate, hip})->at(10).curve(0).isLinear());
    EXPECT_EQ(steps(), 2u);

    // A copy of the translate key at 20 pastes only a translate key.
    const KeySelection pasted = pasteKeys(s, copyKeys(s.animation, {KeyRef{{TrackKind::BoneTranslate, hip}, 20}}), 40);
    EXPECT_EQ(pasted, (KeySelection{KeyRef{{TrackKind::BoneTranslate, hip}, 40}}));
    EXPECT_FALSE(s.animation.state().tracks.find({TrackKind::BoneRotate, hip})->contains(40));

    // Easing a bone's mark eases every property keyed there.
    setKeyEase(s, hip, 0, KeyCurve::bezier(0.42, 0, 1, 1));
    for (const TrackKind kind : {TrackKind::BoneRotate, TrackKind::BoneTranslate, TrackKind::BoneScale})
        EXPECT_EQ(s.animation.state().tracks.find({kind, hip})->at(0).curve(0), KeyCurve::bezier(0.42, 0, 1, 1));
}

TEST_F(KeyEditing, EditsChangeTheShownPoseInAnimateMode) {
    s.editor.setMode(EditorMode::Animate);
    s.animation.setFrame(30);
    ASSERT_DOUBLE_EQ(s.pose.findBone(arm)->x, 130);
    deleteKeys(s, marks(arm, {30}));
    EXPECT_DOUBLE_EQ(s.pose.findBone(arm)->x, 110);  // held from its key at 10
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(arm)->x, 0);
}

TEST_F(KeyEditing, SelectingBonesDropsPickedKeys) {
    s.editor.selectKeys(marks(hip, {0}));
    s.editor.selectBone(arm);
    EXPECT_TRUE(s.editor.state().selectedKeys.empty());
    // Not part of the history.
    s.editor.selectKeys(marks(hip, {0}));
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(keysOfBone(s.animation, arm), marks(arm, {10, 30}));
}

// Every kind of key through every generic edit: what once missed the image
// swaps (copy and paste, the loop point, duplicating bones, opening a project,
// deleting the bone or slot) is run for a key of each kind in the table.
class EveryKind : public ::testing::TestWithParam<TrackKind> {
protected:
    EveryKind() {
        bone = s.skeleton.addBone(makeBone(0, "hip")).id;
        slot = s.slots.addSlot(bone, "eyes").id;
        Attachment open;
        open.name = "open";
        // A mesh, for the kinds that move one: a triangle, mesh id 7.
        if (trackKind(GetParam()).target == TrackTarget::Mesh) {
            open.type = "mesh";
            auto mesh = std::make_shared<MeshData>();
            mesh->id = 7;
            mesh->vertices = {{0, 0}, {10, 0}, {0, 10}};
            mesh->uvs = {{0, 0}, {1, 0}, {0, 1}};
            mesh->triangles = {{0, 1, 2}};
            mesh->hull = 3;
            open.mesh = std::move(mesh);
        }
        s.slots.addAttachment(slot, open);
        Bone leg = makeBone(0, "leg");
        leg.parentId = bone;
        const BoneId legId = s.skeleton.addBone(leg).id;
        const BoneId target = s.skeleton.addBone(makeBone(0, "target")).id;
        constraint = s.skeleton.addIkConstraint(IkConstraint{.name = "leg IK", .bones = {legId}, .target = target}).id;
        s.history.clearHistory();
    }

    TrackId track() const {
        switch (trackKind(GetParam()).target) {
            case TrackTarget::Bone: return {GetParam(), bone};
            case TrackTarget::Slot: return {GetParam(), slot};
            case TrackTarget::Skeleton: break;
            case TrackTarget::Constraint: return {GetParam(), constraint};
            case TrackTarget::Mesh: return {GetParam(), 7};
        }
        return {GetParam(), 0};
    }
    bool ofSkeleton() const { return trackKind(GetParam()).target == TrackTarget::Skeleton; }
    Key keyWith(double number, const char* name) const {
        Key key;
        const TrackKindInfo& kind = trackKind(GetParam());
        for (int i = 0; i < kind.components; ++i) key.value.set(i, number + i);
        if (kind.named) key.value.name = name;
        // A list that differs with the number, as names differ: a draw
        // order's ids, a deform's offsets.
        if (kind.listed && kind.members[0].empty())
            key.value.more = std::make_shared<KeyMore>(KeyMore{{number, double(slot)}, {}});
        else if (kind.listed)
            key.value.setList(std::vector<double>(6, number));
        return key;
    }
    // Keys the track at `frame`.
    void keyAt(int frame, double number, const char* name = "open") {
        s.animation.setFrame(frame);
        s.animation.insertKey(track(), keyWith(number, name));
    }
    const TrackKeys* keys() const { return s.animation.state().tracks.find(track()); }

    Stores s;
    BoneId bone = 0;
    SlotId slot = 0;
    IkId constraint = 0;
};

TEST_P(EveryKind, CopyAndPasteKeepTheKind) {
    keyAt(2, 3);
    keyAt(6, 4, "shut");
    const KeyClip clip = copyKeys(s.animation, keysOfTrack(s.animation, track()));
    ASSERT_EQ(clip.keys.size(), 2u);
    const KeySelection pasted = pasteKeys(s, clip, 10);
    EXPECT_EQ(pasted, (KeySelection{KeyRef{track(), 10}, KeyRef{track(), 14}}));
    EXPECT_TRUE(jsonEqual(GetParam(), keys()->at(14), keys()->at(6)));
}

TEST_P(EveryKind, ALateKeyOfAnyKindLengthensTheLoop) {
    s.animation.setDuration(30);
    keyAt(0, 1);
    keyAt(40, 2);
    EXPECT_EQ(lastKeyedFrame(s.animation.state().tracks), 40);
    // Looping mirrors the keys after the last one; the animation then lasts
    // up to the mirrored first key, which is where playback wraps.
    loopKeyframes(s);
    EXPECT_EQ(s.animation.state().duration, 80);
    EXPECT_EQ(nextPlaybackFrame(s.animation.state().duration, 79), 0);
    EXPECT_EQ(nextPlaybackFrame(s.animation.state().duration, 40), 41);
}

TEST_P(EveryKind, DuplicatingTheBoneBringsItsTracks) {
    if (trackKind(GetParam()).target == TrackTarget::Constraint) GTEST_SKIP() << "a constraint's keys are not a bone's";
    keyAt(3, 5);
    if (ofSkeleton()) {
        // The animation's own track belongs to no bone: a copy of one leaves it alone.
        s.editor.selectBone(bone);
        ASSERT_EQ(duplicateBones(s, {bone}).size(), 1u);
        EXPECT_EQ(s.animation.state().tracks.size(), 1u);
        EXPECT_TRUE(keys()->contains(3));
        return;
    }
    s.editor.selectBone(bone);
    const std::vector<BoneId> copies = duplicateBones(s, {bone});
    ASSERT_EQ(copies.size(), 1u);
    const bool onBone = trackKind(GetParam()).target == TrackTarget::Bone;
    if (trackKind(GetParam()).target == TrackTarget::Skeleton) {
        // The skeleton's one track stays one track, as it was.
        ASSERT_EQ(s.animation.state().tracks.size(), 1u);
        EXPECT_TRUE(keys()->contains(3));
        return;
    }
    SlotId copiedSlot = 0;
    for (const Slot& each : s.slots.state().slots)
        if (each.boneId == copies[0]) copiedSlot = each.id;
    int copiedTarget = onBone ? copies[0] : copiedSlot;
    // A mesh's copy moves by a deform track of its own.
    if (trackKind(GetParam()).target == TrackTarget::Mesh) {
        for (const Attachment& each : s.slots.state().attachments)
            if (each.slotId == copiedSlot && each.mesh) copiedTarget = each.mesh->id;
        EXPECT_NE(copiedTarget, 7);
    }
    const TrackKeys* copied = s.animation.state().tracks.find({GetParam(), copiedTarget});
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->contains(3));
    // Only a translation follows the copy's offset.
    if (GetParam() != TrackKind::BoneTranslate) {
        EXPECT_TRUE(jsonEqual(GetParam(), copied->at(3), keys()->at(3)));
    }
    EXPECT_EQ(s.history.state().past.size(), 1u);
    s.history.undo();
    EXPECT_EQ(s.animation.state().tracks.size(), 1u);
}

TEST_P(EveryKind, OpeningAProjectDropsThePickedKeys) {
    keyAt(1, 1);
    s.editor.selectKeys(keysOfTrack(s.animation, track()));
    ASSERT_FALSE(s.editor.state().selectedKeys.empty());
    s.replaceDocument(OpenedDocument{}, std::nullopt);
    EXPECT_TRUE(s.editor.state().selectedKeys.empty());
}

TEST_P(EveryKind, DeletingTheBoneOrSlotKeepsItsTracks) {
    // As bone keys always have: they stay, to be saved and to come back with
    // an undo or a later record of the same id.
    keyAt(1, 1);
    if (ofSkeleton()) {
        // Deleting the bone and its slot leaves the animation's own track, and it pastes.
        s.editor.selectBone(bone);
        deleteSelectedBones(s);
        ASSERT_NE(keys(), nullptr);
        EXPECT_FALSE(pasteKeys(s, copyKeys(s.animation, keysOfTrack(s.animation, track())), 5).empty());
        return;
    }
    if (trackKind(GetParam()).target == TrackTarget::Bone) {
        s.editor.selectBone(bone);
        deleteSelectedBones(s);
        EXPECT_EQ(s.skeleton.findBone(bone), nullptr);
    } else if (trackKind(GetParam()).target == TrackTarget::Constraint) {
        deleteIkConstraint(s, constraint);
        EXPECT_EQ(s.skeleton.findIkConstraint(constraint), nullptr);
    } else {
        removeSlot(s, slot);
        EXPECT_EQ(s.slots.findSlot(slot), nullptr);
    }
    ASSERT_NE(keys(), nullptr);
    EXPECT_TRUE(keys()->contains(1));
    // A key of a target that is gone is not pasted; the skeleton is never gone.
    const bool skeleton = trackKind(GetParam()).target == TrackTarget::Skeleton;
    EXPECT_EQ(pasteKeys(s, copyKeys(s.animation, keysOfTrack(s.animation, track())), 5).empty(), !skeleton);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind,
                         ::testing::Values(TrackKind::BoneRotate, TrackKind::BoneTranslate, TrackKind::BoneScale,
                                           TrackKind::BoneLength, TrackKind::BoneShear, TrackKind::SlotAttachment,
                                           TrackKind::SlotColor, TrackKind::SlotRgb, TrackKind::SlotAlpha,
                                           TrackKind::SlotTwoColor, TrackKind::SlotTwoColorRgb, TrackKind::DrawOrder,
                                           TrackKind::Event, TrackKind::SlotSequence, TrackKind::IkConstraint,
                                           TrackKind::MeshDeform),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : trackKind(info.param).label)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

TEST(TrackKindTable, EveryKindIsDescribedOnceInTableOrder) {
    const auto kinds = trackKinds();
    ASSERT_FALSE(kinds.empty());
    std::set<std::pair<TrackTarget, std::string_view>> words;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(kinds[i].kind), i) << kinds[i].word;
        EXPECT_TRUE(words.insert({kinds[i].target, kinds[i].word}).second) << "repeated word " << kinds[i].word;
        EXPECT_EQ(trackKindByWord(kinds[i].target, kinds[i].word), &kinds[i]);
        EXPECT_TRUE(kinds[i].apply && kinds[i].valueOf) << kinds[i].word;
        for (int c = 0; c < kinds[i].components; ++c)
            EXPECT_FALSE(kinds[i].members[static_cast<std::size_t>(c)].empty()) << kinds[i].word;
        if (!kinds[i].spineTimeline.empty() && !kinds[i].named) {
            EXPECT_NE(kinds[i].toSpine, nullptr) << kinds[i].word;
        }
    }
}

}  // namespace
