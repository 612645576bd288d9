/*
 * Exercises editing a bone's numbers, name and parent through a full set of stores, and checks the
 * skeleton, the shown pose, the tracks and the undo history. In setup mode a number changes the
 * bone itself; in animate mode it keys the whole shown pose at the current frame and leaves the
 * setup pose alone. Changing the parent rewrites the local values so that the bone stays where it
 * was in the world, and adds no key. Refused edits return false and leave no undo step. Adding
 * bones takes no step either, so the history counts cover the edits alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/BonePropertyEditing.h"
#include "support/WholeKeys.h"
#include "model/PoseMath.h"
#include "model/AnimationStore.h"
#include "model/Stores.h"

using namespace rigwell;
using rigwell::testing::wholeKeys;
using rigwell::testing::wholeKeysOf;

namespace {

// The id stays at its default here: the store hands out ids in addBone, and the cycle test sets
// them by hand.
Bone bone(std::string name, std::optional<BoneId> parent = std::nullopt, double x = 0, double y = 0,
          double rotation = 0, double scaleX = 1, double scaleY = 1) {
    Bone b;
    b.name = std::move(name);
    b.parentId = parent;
    b.x = x;
    b.y = y;
    b.rotation = rotation;
    b.scaleX = scaleX;
    b.scaleY = scaleY;
    return b;
}

struct World {
    double x, y, rotation;
};

// Reads the world values kept on the bone rather than computing them, so the comparisons also show
// that an edit refreshed them. The returned copy survives later edits; the bone must exist.
World worldOf(Stores& s, BoneId id) {
    const Bone& b = *s.skeleton.findBone(id);
    return {b._wx, b._wy, b._wrot};
}

void expectSameWorld(const World& a, const World& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    // Angles are compared as plain numbers with no wrapping, so 370 would not match 10.
    EXPECT_NEAR(a.rotation, b.rotation, 1e-9);
}

}  // namespace

TEST(EditBoneNumber, TypingIntoOneFieldIsOneUndoStep) {
    Stores s;
    const BoneId id = s.skeleton.addBone(bone("a")).id;

    // Typing 123456.789 into X, keystroke by keystroke, then 3 into Y.
    const std::string typed = "123456.789";
    // The seventh prefix, "123456.", parses to the same number as the sixth, and the edit must
    // still report success.
    for (std::size_t n = 1; n <= typed.size(); ++n)
        ASSERT_TRUE(editBoneNumber(s, id, BoneNumberField::X, std::stod(typed.substr(0, n))));
    ASSERT_TRUE(editBoneNumber(s, id, BoneNumberField::Y, 3));
    EXPECT_EQ(s.history.state().past.size(), 2u);

    s.history.undo();
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(id)->y, 0);
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(id)->x, 123456.789);
    s.history.undo();
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(id)->x, 0);
    s.history.redo();
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(id)->x, 123456.789);

    // The same field of another bone is another step.
    const BoneId other = s.skeleton.addBone(bone("b")).id;
    editBoneNumber(s, id, BoneNumberField::X, 5);
    editBoneNumber(s, other, BoneNumberField::X, 5);
    // One step left by the redo plus these two: an edit after a redo does not join the redone X
    // step, though field and bone are the same.
    EXPECT_EQ(s.history.state().past.size(), 3u);
}

TEST(EditBoneNumber, AnimateModeKeysTheEditedPoseAtTheCurrentFrame) {
    struct Case {
        BoneNumberField field;
        BonePose expectedKey;
        std::optional<double> expectedLength;
    };
    // The bone is posed at x 10, y 20, rotation 30, scale (2, 3), length 99
    // by a key at frame 4; its setup pose is elsewhere.
    const std::vector<Case> cases = {
        {BoneNumberField::X, {7, 20, 30, 2, 3}, std::nullopt},
        {BoneNumberField::Y, {10, 7, 30, 2, 3}, std::nullopt},
        {BoneNumberField::Rotation, {10, 20, 7, 2, 3}, std::nullopt},
        {BoneNumberField::ScaleX, {10, 20, 30, 7, 3}, std::nullopt},
        {BoneNumberField::ScaleY, {10, 20, 30, 2, 7}, std::nullopt},
        {BoneNumberField::Length, {10, 20, 30, 2, 3}, 7.0},
    };
    for (const auto& c : cases) {
        Stores s;
        const BoneId id = s.skeleton.addBone(bone("a", std::nullopt, -1, -2, -3)).id;
        s.editor.setMode(EditorMode::Animate);
        s.animation.setFrame(4);
        s.animation.insertKeyframe(id, Keyframe(BonePose{10, 20, 30, 2, 3}, 99.0));
        // Frame 10 is past the only key, so the shown pose is the one held from frame 4. The edit
        // must key that pose with one number changed, not the setup values.
        s.animation.setFrame(10);

        ASSERT_TRUE(editBoneNumber(s, id, c.field, 7));

        const auto keys = wholeKeysOf(s.animation.state().tracks, id);
        ASSERT_TRUE(keys);
        ASSERT_EQ(keys->size(), 2u);
        EXPECT_EQ(keys->at(10).pose(), c.expectedKey) << static_cast<int>(c.field);
        // A length is keyed only when it is the edited field; otherwise the new key has none and
        // the shown length is still the 99 held from frame 4.
        EXPECT_EQ(keys->at(10).length, c.expectedLength) << static_cast<int>(c.field);
        // The field shows what it keyed; the setup pose stays.
        EXPECT_EQ(s.pose.findBone(id)->pose(), c.expectedKey);
        EXPECT_EQ(s.pose.findBone(id)->length, c.expectedLength.value_or(99));
        EXPECT_EQ(s.skeleton.findBone(id)->pose(), (BonePose{-1, -2, -3, 1, 1}));
    }
}

TEST(EditBoneNumber, SetupModeAndNameEditsInsertNoKeyframe) {
    Stores s;
    const BoneId id = s.skeleton.addBone(bone("a")).id;
    ASSERT_TRUE(editBoneNumber(s, id, BoneNumberField::Rotation, 45));
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(id)->rotation, 45);
    EXPECT_TRUE(wholeKeys(s.animation.state().tracks).empty());

    s.editor.setMode(EditorMode::Animate);
    ASSERT_TRUE(editBoneName(s, id, "forearm"));
    EXPECT_EQ(s.skeleton.findBone(id)->name, "forearm");
    EXPECT_TRUE(wholeKeys(s.animation.state().tracks).empty());
}

TEST(EditBoneNumber, NonFiniteValuesAndMissingBonesChangeNothing) {
    Stores s;
    const BoneId id = s.skeleton.addBone(bone("a", std::nullopt, 4)).id;
    // Animate mode, so an accepted value would also show up as a key.
    s.editor.setMode(EditorMode::Animate);
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(editBoneNumber(s, id, BoneNumberField::X, bad));
    }
    EXPECT_FALSE(editBoneNumber(s, 42, BoneNumberField::X, 1));
    EXPECT_FALSE(editBoneName(s, 42, "x"));
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(id)->x, 4);
    EXPECT_TRUE(wholeKeys(s.animation.state().tracks).empty());
    EXPECT_FALSE(s.history.canUndo());
}

TEST(ParentCandidates, LeaveOutTheBoneAndEveryDescendant) {
    Stores s;
    // The grandchild is listed before its parent.
    const BoneId grandchild = s.skeleton.addBone(bone("grandchild")).id;
    const BoneId root = s.skeleton.addBone(bone("root")).id;
    const BoneId other = s.skeleton.addBone(bone("other")).id;
    const BoneId a = s.skeleton.addBone(bone("a", root)).id;
    const BoneId child = s.skeleton.addBone(bone("child", a)).id;
    BonePatch p;
    p.parentId.emplace(child);
    // Gives the first bone in the list a parent that comes later, so collecting descendants in a
    // single pass from front to back would miss it.
    s.skeleton.updateBone(grandchild, p);

    const auto& bones = s.skeleton.state().bones;
    EXPECT_EQ(parentCandidates(bones, a), (std::vector<BoneId>{root, other}));
    // Candidates come in list order, and the bone's present parent stays among them.
    EXPECT_EQ(parentCandidates(bones, grandchild), (std::vector<BoneId>{root, other, a, child}));
    EXPECT_EQ(parentCandidates(bones, root), (std::vector<BoneId>{other}));
}

TEST(ParentCandidates, ACycleReadFromAFileStillEnds) {
    // Built without the store so that x and y can name each other as parent; each is then a
    // descendant of the other, which leaves only z.
    std::vector<Bone> bones = {bone("x", 1), bone("y", 0), bone("z")};
    bones[0].id = 0;
    bones[1].id = 1;
    bones[2].id = 2;
    EXPECT_EQ(parentCandidates(bones, 0), std::vector<BoneId>{2});
}

TEST(ReparentBone, KeepsTheWorldPlacementUnderARotatedScaledParent) {
    Stores s;
    const BoneId p = s.skeleton.addBone(bone("p", std::nullopt, 100, 50, 90, 2, 2)).id;
    const BoneId b = s.skeleton.addBone(bone("b", std::nullopt, 100, 80, 10)).id;
    // A child shows that what hangs from the moved bone stays put as well.
    const BoneId tip = s.skeleton.addBone(bone("tip", b, 25, 5, 15)).id;
    const World before = worldOf(s, b);
    const World tipBefore = worldOf(s, tip);

    ASSERT_TRUE(reparentBone(s, b, p));

    const Bone& moved = *s.skeleton.findBone(b);
    EXPECT_EQ(moved.parentId, std::optional<BoneId>(p));
    // Offset (0, 30) from the parent turned back by 90 degrees is (30, 0);
    // the parent's scale 2 halves it.
    EXPECT_NEAR(moved.x, 15, 1e-9);
    EXPECT_NEAR(moved.y, 0, 1e-9);
    // 10 in the world less the parent's 90.
    EXPECT_NEAR(moved.rotation, -80, 1e-9);
    expectSameWorld(worldOf(s, b), before);
    expectSameWorld(worldOf(s, tip), tipBefore);
}

TEST(ReparentBone, MovesBetweenParentsAndBackToTheRoot) {
    Stores s;
    const BoneId p1 = s.skeleton.addBone(bone("p1", std::nullopt, -40, 10, 33, 1.5, 0.5)).id;
    // A mirrored, unevenly scaled parent below another scaled one, so the conversion has to undo
    // the whole chain and not just one rotation and scale.
    const BoneId p2 = s.skeleton.addBone(bone("p2", p1, 60, -20, -120, -1, 3)).id;
    const BoneId b = s.skeleton.addBone(bone("b", p1, 12, 34, 56)).id;
    const World start = worldOf(s, b);

    ASSERT_TRUE(reparentBone(s, b, p2));
    expectSameWorld(worldOf(s, b), start);

    // With no parent, the local values must equal the world ones.
    ASSERT_TRUE(reparentBone(s, b, std::nullopt));
    const Bone& root = *s.skeleton.findBone(b);
    EXPECT_FALSE(root.parentId.has_value());
    EXPECT_NEAR(root.x, start.x, 1e-9);
    EXPECT_NEAR(root.y, start.y, 1e-9);
    EXPECT_NEAR(root.rotation, start.rotation, 1e-9);
}

TEST(ReparentBone, IsOneUndoStepAndKeysNothing) {
    Stores s;
    const BoneId p = s.skeleton.addBone(bone("p", std::nullopt, 5, 5, 45)).id;
    const BoneId b = s.skeleton.addBone(bone("b", std::nullopt, 20, 0)).id;
    // Records the setup pose first, so that the reparenting has a recorded pose to update.
    s.skeleton.saveSetupPose();
    s.editor.setMode(EditorMode::Animate);

    ASSERT_TRUE(reparentBone(s, b, p));
    EXPECT_TRUE(wholeKeys(s.animation.state().tracks).empty());
    // A parent is setup data: the recorded setup pose follows, so leaving
    // animate mode keeps the bone where it is.
    EXPECT_EQ(s.skeleton.state().setupPose.at(b), s.skeleton.findBone(b)->pose());
    enterSetupMode(s.skeleton, s.editor);
    EXPECT_NEAR(s.skeleton.findBone(b)->_wx, 20, 1e-9);
    EXPECT_NEAR(s.skeleton.findBone(b)->_wy, 0, 1e-9);
    s.editor.setMode(EditorMode::Animate);

    s.history.undo();
    EXPECT_FALSE(s.skeleton.findBone(b)->parentId.has_value());
    // Under p the local x was about 7.07: the offset (15, -5) turned back by 45 degrees. The same
    // undo that clears the parent brings back 20.
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(b)->x, 20);
    EXPECT_FALSE(s.history.canUndo());
}

TEST(ReparentBone, AZeroParentScaleKeepsTheLocalValueOnThatAxis) {
    Stores s;
    const BoneId p = s.skeleton.addBone(bone("p", std::nullopt, 0, 0, 0, 0, 2)).id;
    const BoneId b = s.skeleton.addBone(bone("b", std::nullopt, 8, 6)).id;

    ASSERT_TRUE(reparentBone(s, b, p));
    const Bone& moved = *s.skeleton.findBone(b);
    EXPECT_DOUBLE_EQ(moved.x, 8);  // kept: 8 / 0 has no finite answer
    // 6 divided by the parent's 2; only the axis with scale 0 keeps its old number.
    EXPECT_DOUBLE_EQ(moved.y, 3);
    EXPECT_TRUE(std::isfinite(moved.rotation));
}

TEST(ReparentBone, RefusesItselfAndItsDescendants) {
    Stores s;
    const BoneId a = s.skeleton.addBone(bone("a")).id;
    const BoneId child = s.skeleton.addBone(bone("child", a, 10)).id;
    const BoneId grandchild = s.skeleton.addBone(bone("grandchild", child, 10)).id;

    EXPECT_FALSE(reparentBone(s, a, a));
    // Two levels down, so checking the direct children alone would not be enough.
    EXPECT_FALSE(reparentBone(s, a, grandchild));
    EXPECT_FALSE(reparentBone(s, 77, std::nullopt));
    EXPECT_FALSE(s.skeleton.findBone(a)->parentId.has_value());
    EXPECT_FALSE(s.history.canUndo());
}
