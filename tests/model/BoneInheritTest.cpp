/*
 * Checks that the rule by which a bone inherits its parent's transform can be changed, and a bone
 * moved to another parent, without the bone moving on screen. The first tests build a small chain
 * with buildRig, record world matrices through computePose, make the edit and compare the matrices
 * again, since the local values may well change. Others check how world values are composed from
 * one bone to the next, and when shear gets a key. History is cleared after the setup where steps
 * are counted, so the counts cover the edit under test alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/BoneEditing.h"
#include "model/BoneInheritEditing.h"
#include "model/BonePropertyEditing.h"
#include "model/BoneWorld.h"
#include "model/EditCommands.h"
#include "model/Pose.h"
#include "model/PoseMath.h"
#include "model/Stores.h"

using namespace rigwell;

namespace {

// The loops below run over this list, so a mode left out of it is not tested. Its six entries give
// 30 ordered pairs of different modes.
constexpr Inherit kModes[] = {Inherit::Rigwell,          Inherit::Normal,  Inherit::OnlyTranslation,
                              Inherit::NoRotationOrReflection, Inherit::NoScale, Inherit::NoScaleOrReflection};

// A parent scaled unevenly, turned and sheared; a child between them whose
// mode changes; a grandchild in normal mode, which follows its parent's whole
// matrix; and a bone on the Rigwell rule under the child.
struct Rig {
    BoneId top, mid, tip, leaf;
};

// Bones are added from the top down because each needs its parent's id. Nearly every value differs
// from its neutral one, including a rotation past 180 and a negative scaleY on the middle bone, so
// a part lost when the mode is changed shows up in the matrix. The last bone is in normal mode and
// so reveals an error in any part of its parent's matrix.
Rig buildRig(Stores& s, Inherit midMode, double topScaleX, double topScaleY) {
    Bone top;
    top.name = "top";
    top.x = 30;
    top.y = -20;
    top.rotation = 25;
    top.scaleX = topScaleX;
    top.scaleY = topScaleY;
    top.shearX = 10;
    top.shearY = -5;
    top.inherit = Inherit::Normal;
    Rig rig{};
    rig.top = s.skeleton.addBone(top).id;
    Bone mid;
    mid.name = "mid";
    mid.parentId = rig.top;
    mid.x = 40;
    mid.y = 15;
    mid.rotation = 200;
    mid.scaleX = 1.3;
    mid.scaleY = -0.8;
    mid.shearX = 7;
    mid.shearY = 12;
    mid.inherit = midMode;
    rig.mid = s.skeleton.addBone(mid).id;
    Bone tip;
    tip.name = "tip";
    tip.parentId = rig.mid;
    tip.x = 25;
    tip.y = 5;
    tip.rotation = -40;
    tip.inherit = Inherit::Normal;
    rig.tip = s.skeleton.addBone(tip).id;
    return rig;
}

// The pose keeps its matrices in the same order as its bones, so the index found here serves for
// both lists. A missing id marks the test as failed and returns 0, and the caller then goes on
// with the first bone.
std::size_t placeOf(const Pose& pose, BoneId id) {
    for (std::size_t i = 0; i < pose.bones.size(); ++i)
        if (pose.bones[i].id == id) return i;
    ADD_FAILURE() << "no bone " << id;
    return 0;
}

// Compares matrices and not rotation, scale and shear, because different sets of those values can
// describe the same matrix. Solving for new values goes through trigonometry, so the last digits
// may differ and a small tolerance is needed.
void expectSameMatrix(const WorldMatrix& a, const WorldMatrix& b, const std::string& what) {
    const double tolerance = 1e-9;
    EXPECT_NEAR(a.a, b.a, tolerance) << what;
    EXPECT_NEAR(a.b, b.b, tolerance) << what;
    EXPECT_NEAR(a.c, b.c, tolerance) << what;
    EXPECT_NEAR(a.d, b.d, tolerance) << what;
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

// With no tracks passed, the pose shows the bones at their document values, whichever mode the
// editor is in.
Pose setupPose(const Stores& s) { return computePose(s.skeleton.state().bones, {}, nullptr, 0); }

// From every mode to every other, under a parent scaled unevenly and under
// one mirrored on both axes: the bone and its normal-mode child stay where
// they are, and undo gives back the values exactly.
TEST(BoneInherit, ChangingTheModeKeepsTheWorldPoseAndUndoes) {
    // The second pair flips both axes, which amounts to a half turn, and the third flips one axis,
    // which is a true reflection. Modes that drop reflection have to be solved differently for the
    // two.
    const std::pair<double, double> parentScales[] = {{1.5, 0.7}, {-1.2, -0.6}, {-0.9, 1.4}};
    for (const auto& [sx, sy] : parentScales) {
        for (const Inherit from : kModes) {
            for (const Inherit to : kModes) {
                // Setting the mode a bone already has is no edit and returns false, which would
                // trip the assertion below.
                if (from == to) continue;
                const std::string what = std::string(inheritWord(from)) + " -> " + std::string(inheritWord(to)) +
                                         " under scale " + std::to_string(sx) + ", " + std::to_string(sy);
                Stores s;
                const Rig rig = buildRig(s, from, sx, sy);
                s.history.clearHistory();
                const Pose before = setupPose(s);
                // A copy, since the stored bone is about to be changed and its old values are
                // needed for the undo check.
                const Bone midBefore = *s.skeleton.findBone(rig.mid);

                ASSERT_TRUE(setBonesInherit(s, {rig.mid}, to)) << what;
                EXPECT_EQ(s.skeleton.findBone(rig.mid)->inherit, to) << what;
                const Pose after = setupPose(s);
                expectSameMatrix(after.world[placeOf(after, rig.mid)], before.world[placeOf(before, rig.mid)],
                                 what + ": the bone");
                expectSameMatrix(after.world[placeOf(after, rig.tip)], before.world[placeOf(before, rig.tip)],
                                 what + ": its child");
                // The skeleton's own world values agree with the pose's.
                EXPECT_NEAR(s.skeleton.findBone(rig.mid)->_wx, before.bones[placeOf(before, rig.mid)]._wx, 1e-9);

                EXPECT_EQ(s.history.state().past.size(), 1u) << what;
                s.history.undo();
                const Bone& undone = *s.skeleton.findBone(rig.mid);
                EXPECT_EQ(undone.inherit, from) << what;
                // Compared exactly, without a tolerance: undo has to put back the stored values.
                // Solving back from the matrix would only come close.
                EXPECT_EQ(undone.pose(), midBefore.pose()) << what;
                s.history.redo();
                EXPECT_EQ(s.skeleton.findBone(rig.mid)->inherit, to) << what;
            }
        }
    }
}

// The new mode changes how all three bones depend on each other, so each one has to be solved
// against a parent that already has its new values. Undo is one step and returns every bone to the
// mode it had, and these differ: Rigwell for the middle bone and normal for the last.
TEST(BoneInherit, SeveralBonesChangeInOneStepEachKeepingItsPlace) {
    Stores s;
    const Rig rig = buildRig(s, Inherit::Rigwell, 1.5, 0.7);
    s.history.clearHistory();
    const Pose before = setupPose(s);
    // Listed child first: parents are solved before their children all the same.
    ASSERT_TRUE(setBonesInherit(s, {rig.tip, rig.mid, rig.top}, Inherit::NoScale));
    const Pose after = setupPose(s);
    for (const BoneId id : {rig.top, rig.mid, rig.tip}) {
        EXPECT_EQ(s.skeleton.findBone(id)->inherit, Inherit::NoScale);
        expectSameMatrix(after.world[placeOf(after, id)], before.world[placeOf(before, id)], "bone " + std::to_string(id));
    }
    EXPECT_EQ(s.history.state().past.size(), 1u);
    s.history.undo();
    EXPECT_EQ(s.skeleton.findBone(rig.mid)->inherit, Inherit::Rigwell);
    EXPECT_EQ(s.skeleton.findBone(rig.tip)->inherit, Inherit::Normal);
}

// The bone already has the mode, 99 is no bone, and the second list is empty. None of these counts
// as a change, so the call returns false and records no step.
TEST(BoneInherit, NothingToChangeIsNoStep) {
    Stores s;
    const Rig rig = buildRig(s, Inherit::NoScale, 1, 1);
    s.history.clearHistory();
    EXPECT_FALSE(setBonesInherit(s, {rig.mid, 99}, Inherit::NoScale));
    EXPECT_FALSE(setBonesInherit(s, {}, Inherit::Normal));
    EXPECT_TRUE(s.history.state().past.empty());
}

// Changing the mode rewrites the bone's local values. Setup edits are measured against the
// recorded setup pose on entering animate mode, so a stale entry would make this rewrite look like
// an edit and shift the bone's keys.
TEST(BoneInherit, InAnimateModeTheRecordedSetupPoseFollows) {
    Stores s;
    const Rig rig = buildRig(s, Inherit::Rigwell, 1.5, 0.7);
    enterAnimateMode(s.skeleton, s.animation, s.editor);
    ASSERT_TRUE(setBonesInherit(s, {rig.mid}, Inherit::Normal));
    const Bone& mid = *s.skeleton.findBone(rig.mid);
    EXPECT_EQ(s.skeleton.state().setupPose.at(rig.mid), mid.pose());
}

// Re-parenting keeps a bone in any mode (or sheared) where it is, its whole
// world matrix; its normal-mode child with it.
TEST(BoneInherit, ReparentingKeepsTheWholeWorldMatrixInEveryMode) {
    // One rig per mode for the middle bone. The new parent is turned, scaled unevenly and mirrored
    // on one axis, so keeping position and angle alone would not be enough.
    for (const Inherit mode : kModes) {
        SCOPED_TRACE(std::string(inheritWord(mode)));
        Stores s;
        const Rig rig = buildRig(s, mode, 1.5, 0.7);
        Bone other;
        other.name = "other";
        other.x = -20;
        other.rotation = -70;
        other.scaleX = 0.6;
        other.scaleY = -1.4;
        other.inherit = Inherit::Normal;
        const BoneId otherId = s.skeleton.addBone(other).id;
        s.history.clearHistory();
        const Pose before = setupPose(s);
        // First under the other bone, then to no parent at all. Both results are compared with the
        // matrix from before the first move, so an error in the first would carry into the second.
        for (const std::optional<BoneId> to : {std::optional<BoneId>(otherId), std::optional<BoneId>()}) {
            ASSERT_TRUE(reparentBone(s, rig.mid, to));
            const Pose after = setupPose(s);
            expectSameMatrix(after.world[placeOf(after, rig.mid)], before.world[placeOf(before, rig.mid)], "the bone");
            expectSameMatrix(after.world[placeOf(after, rig.tip)], before.world[placeOf(before, rig.tip)], "its child");
        }
        // Each move was a step of its own, so two undos are needed to get back under the first
        // parent.
        s.history.undo();
        s.history.undo();
        EXPECT_EQ(s.skeleton.findBone(rig.mid)->parentId, rig.top);
    }
}

// How the rules compose in one tree: a bone on the Rigwell rule under a
// parent in a runtime mode reads the parent's world position and rotation
// and the parent's own scale; the parent's _wrot is the direction of its
// world x axis less its shearX.
TEST(BoneInherit, ARigwellRuleChildReadsItsParentsWorldRotationAndOwnScale) {
    struct Case {
        const char* what;
        Inherit parentMode;
        double parentScaleX, parentScaleY, parentShearX;
    };
    const Case cases[] = {
        {"normal parent", Inherit::Normal, 1.5, 0.5, 0},
        {"sheared noScale parent", Inherit::NoScale, 2, 1, 15},
        {"mirrored onlyTranslation parent", Inherit::OnlyTranslation, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built by hand without a store, so ids and parents are set directly, and each id equals
        // the bone's place in the list.
        std::vector<Bone> bones(3);
        bones[0].id = 0;
        bones[0].rotation = 30;
        bones[0].scaleX = 0.5;
        bones[0].scaleY = 3;
        bones[0].inherit = Inherit::Normal;
        bones[1].id = 1;
        bones[1].parentId = 0;
        bones[1].x = 10;
        bones[1].rotation = 20;
        bones[1].scaleX = c.parentScaleX;
        bones[1].scaleY = c.parentScaleY;
        bones[1].shearX = c.parentShearX;
        bones[1].inherit = c.parentMode;
        // No mode is set here: a new bone follows the Rigwell rule, which is the one being tested.
        bones[2].id = 2;
        bones[2].parentId = 1;
        bones[2].x = 8;
        bones[2].y = 4;
        bones[2].rotation = 10;
        const Pose pose = computePose(bones, {}, nullptr, 0);
        const Bone& parent = pose.bones[1];
        const WorldMatrix& m = pose.world[1];
        // The parent's _wrot: its world x axis, mirrored back by its own scaleX, less its shearX.
        const double axis = std::atan2(m.c, m.a) * 180 / M_PI + (c.parentScaleX < 0 ? 180 : 0) - c.parentShearX;
        // Angles are compared modulo 360, so 370 and 10 count as the same. A negative scaleX
        // points the x axis the opposite way, which is why 180 was added: an axis at -160 means a
        // rotation of 20.
        EXPECT_NEAR(std::remainder(parent._wrot - axis, 360), 0, 1e-9);
        const double r = parent._wrot * M_PI / 180;
        // The offset is scaled by the parent's own scale and by nothing further up. In the first
        // case 8, 4 becomes 12, 2; the top bone's 0.5 and 3 have an effect only through the
        // parent's world position.
        const double ax = 8 * c.parentScaleX, ay = 4 * c.parentScaleY;
        EXPECT_NEAR(pose.bones[2]._wx, m.x + ax * std::cos(r) - ay * std::sin(r), 1e-9);
        EXPECT_NEAR(pose.bones[2]._wy, m.y + ax * std::sin(r) + ay * std::cos(r), 1e-9);
        EXPECT_NEAR(pose.bones[2]._wrot, parent._wrot + 10, 1e-9);
        // The skeleton's placing gives the pose's values.
        std::vector<Bone> placed = bones;
        // Works in place, hence the copy. The results must match the pose's exactly, as a bone
        // drawn from one and picked by the other would otherwise be slightly off.
        computeWorldTransforms(placed);
        EXPECT_EQ(placed[2]._wx, pose.bones[2]._wx);
        EXPECT_EQ(placed[2]._wrot, pose.bones[2]._wrot);
    }
}

// K and the gestures key shear only once the project uses shear.
TEST(BoneInherit, KeyingTakesTheShearOnceTheProjectUsesIt) {
    struct Case {
        const char* what;
        bool setupShear;      // another bone is sheared in its setup
        bool shearKeyElsewhere;  // another animation holds a shear key
        bool keysShear;
    };
    // In none of the cases is the keyed bone itself sheared. The last two show that shear on
    // another bone, or in an animation that isn't open, is enough to count for the whole project.
    const Case cases[] = {
        {"no shear anywhere", false, false, false},
        {"a sheared bone", true, false, true},
        {"a shear key in another animation", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stores s;
        Bone a;
        a.name = "a";
        const BoneId keyed = s.skeleton.addBone(a).id;
        Bone b;
        b.name = "b";
        b.shearY = c.setupShear ? 5 : 0;
        const BoneId other = s.skeleton.addBone(b).id;
        if (c.shearKeyElsewhere) {
            Tracks tracks;
            Key key;
            key.value.numbers = {3, 4};
            // The shear key belongs to the other bone and sits in the second animation, while
            // index 0 keeps the first one open. A check limited to the selected bone or the open
            // animation would miss it.
            tracks.set({TrackKind::BoneShear, other}, {{0, key}});
            s.animation.setAnimations({Animation{"first", 10, {}}, Animation{"second", 10, tracks}}, 0);
        }
        enterAnimateMode(s.skeleton, s.animation, s.editor);
        s.animation.setFrame(4);
        s.editor.selectBones({keyed});
        // Keying the selection and finishing a drag both run before the check, so neither may add
        // a shear key in a project without shear.
        keySelectedBones(s);
        finishBoneDrag(s, 7);
        const TrackKeys* shear = s.animation.state().tracks.find({TrackKind::BoneShear, keyed});
        // Shows that keying did take place. Without this, a missing shear track could simply mean
        // that nothing was keyed.
        ASSERT_NE(s.animation.state().tracks.find({TrackKind::BoneRotate, keyed}), nullptr);
        EXPECT_EQ(shear != nullptr, c.keysShear);
        if (shear) {
            EXPECT_TRUE(shear->contains(4));
        }
    }
}

// The same field edit goes to a key in animate mode and to the bone itself in setup mode, and each
// is undone by one step.
TEST(BoneInherit, AShearEditInAnimateModeKeysTheShear) {
    Stores s;
    Bone a;
    a.name = "a";
    const BoneId id = s.skeleton.addBone(a).id;
    enterAnimateMode(s.skeleton, s.animation, s.editor);
    s.animation.setFrame(6);
    ASSERT_TRUE(editBoneNumber(s, id, BoneNumberField::ShearX, 14));
    const TrackKeys* shear = s.animation.state().tracks.find({TrackKind::BoneShear, id});
    ASSERT_NE(shear, nullptr);
    // Both shear values share one key, so editing shearX also records the shearY the bone has at
    // that moment, here 0.
    EXPECT_EQ(shear->at(6).value[0], 14);
    EXPECT_EQ(shear->at(6).value[1], 0);
    EXPECT_EQ(s.pose.findBone(id)->shearX, 14);
    s.history.undo();
    // The edit created the track, so undoing it must remove the whole track and not leave an empty
    // one.
    EXPECT_EQ(s.animation.state().tracks.find({TrackKind::BoneShear, id}), nullptr);
    // In setup mode the edit sets the bone's shear.
    enterSetupMode(s.skeleton, s.editor);
    ASSERT_TRUE(editBoneNumber(s, id, BoneNumberField::ShearY, -9));
    EXPECT_EQ(s.skeleton.findBone(id)->shearY, -9);
    s.history.undo();
    EXPECT_EQ(s.skeleton.findBone(id)->shearY, 0);
}

}  // namespace
