/*
 * Checks the commands that work on the selected bones, namely mirroring, keying, clearing keys and
 * copying the first key, and the loop command, which works on the keys of all keyed bones. The
 * helpers build each document by writing straight to the stores, which takes no undo step, so
 * after one command the history must hold one step, or none if nothing changed. Keys are read back
 * through wholeKeys and wholeKeysOf and compared before the command, after it and often after an
 * undo.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/Stores.h"
#include "support/WholeKeys.h"
#include "model/EditCommands.h"

namespace {

using namespace rigwell;
using rigwell::testing::wholeKeys;
using rigwell::testing::wholeKeysOf;

BoneId addBone(Stores& s, BonePose pose, std::optional<BoneId> parent = std::nullopt) {
    Bone bone;
    bone.x = pose.x;
    bone.y = pose.y;
    bone.rotation = pose.rotation;
    bone.scaleX = pose.scaleX;
    bone.scaleY = pose.scaleY;
    bone.parentId = parent;
    return s.skeleton.addBone(bone).id;
}

// Starts from an empty selection and toggles the ids in turn. The last one becomes the primary
// bone, so the order counts for the first-key command.
void select(Stores& s, const std::vector<BoneId>& ids) {
    s.editor.selectBone(std::nullopt);
    for (BoneId id : ids) s.editor.toggleBoneSelection(id);
}

// Leaves the current frame at the given one, so a test that needs another frame must set it after
// its last call.
void keyAt(Stores& s, BoneId bone, int frame, BonePose pose) {
    s.animation.setFrame(frame);
    s.animation.insertKeyframe(bone, Keyframe(pose));
}

// Frame -> x of each keyframe of the bone, which identifies the copies below.
std::map<int, double> keyXs(const Stores& s, BoneId bone) {
    std::map<int, double> result;
    if (const auto keys = wholeKeysOf(s.animation.state().tracks, bone))
        for (const auto& [frame, key] : *keys) result[frame] = key.x;
    return result;
}

// The scales are those expected after mirroring a bone of scale (2, 3), and keyed tells whether a
// key at frame 7 is expected. The names may hold spaces because they go only into failure
// messages.
struct MirrorCase {
    const char* name;
    EditorMode mode;
    MirrorAxis axis;
    double scaleX;
    double scaleY;
    bool keyed;
};

class MirrorSelection : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorSelection, FlipsEverySelectedBoneAsOneUndoStep) {
    const MirrorCase& c = GetParam();
    Stores s;
    // The two scales differ, so a flip of the wrong axis shows: horizontal gives (-2, 3), vertical
    // (2, -3).
    const BoneId parent = addBone(s, {10, 20, 30, 2, 3});
    const BoneId child = addBone(s, {1, 2, 3, 2, 3}, parent);
    const BoneId other = addBone(s, {0, 0, 0, 2, 3});
    s.editor.setMode(c.mode);
    s.animation.setFrame(7);
    // The child is flipped too although its parent is selected; a stale id is skipped.
    select(s, {parent, 99, child});

    mirrorSelectedBones(s, c.axis);

    for (BoneId id : {parent, child}) {
        // In animate mode the pose is mirrored and keyed; the setup pose stays.
        const bool animate = c.mode == EditorMode::Animate;
        const Bone* bone = animate ? s.pose.findBone(id) : s.skeleton.findBone(id);
        if (animate) {
            EXPECT_EQ(s.skeleton.findBone(id)->scaleX, 2) << c.name;
        }
        EXPECT_EQ(bone->scaleX, c.scaleX) << c.name;
        EXPECT_EQ(bone->scaleY, c.scaleY) << c.name;
        const auto keys = wholeKeysOf(s.animation.state().tracks, id);
        if (c.keyed) {
            ASSERT_TRUE(keys.has_value()) << c.name;
            ASSERT_EQ(keys->count(7), 1u);
            const Keyframe& key = keys->at(7);
            EXPECT_EQ(key.pose(), (BonePose{bone->x, bone->y, bone->rotation, c.scaleX, c.scaleY})) << c.name;
        } else {
            EXPECT_FALSE(keys.has_value()) << c.name;
        }
    }
    EXPECT_EQ(s.skeleton.findBone(other)->scaleX, 2);
    EXPECT_EQ(wholeKeys(s.animation.state().tracks).find(99), nullptr);
    ASSERT_EQ(s.history.state().past.size(), 1u);

    s.history.undo();
    for (BoneId id : {parent, child}) {
        EXPECT_EQ(s.skeleton.findBone(id)->scaleX, 2);
        EXPECT_EQ(s.skeleton.findBone(id)->scaleY, 3);
    }
    EXPECT_TRUE(wholeKeys(s.animation.state().tracks).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MirrorSelection,
    ::testing::Values(MirrorCase{"horizontal in animate mode", EditorMode::Animate, MirrorAxis::Horizontal, -2, 3, true},
                      MirrorCase{"vertical in animate mode", EditorMode::Animate, MirrorAxis::Vertical, 2, -3, true},
                      MirrorCase{"horizontal in setup mode", EditorMode::Setup, MirrorAxis::Horizontal, -2, 3, false},
                      MirrorCase{"vertical in setup mode", EditorMode::Setup, MirrorAxis::Vertical, 2, -3, false}));

TEST(EditCommands, SelectionCommandsDoNothingWithoutASelection) {
    Stores s;
    const BoneId bone = addBone(s, {5, 5, 0, 1, 1});
    // Gives each command something to act on if it ignored the empty selection; the current frame
    // stays at 3.
    keyAt(s, bone, 3, {5, 5, 0, 1, 1});
    s.editor.setMode(EditorMode::Animate);
    const auto before = wholeKeys(s.animation.state().tracks);

    mirrorSelectedBones(s, MirrorAxis::Horizontal);
    keySelectedBones(s);
    clearSelectedBoneKeys(s);
    copyFirstKeyToCurrentFrame(s);

    EXPECT_TRUE(s.history.state().past.empty());
    EXPECT_EQ(wholeKeys(s.animation.state().tracks), before);
    EXPECT_EQ(s.skeleton.findBone(bone)->scaleX, 1);
}

TEST(EditCommands, KeyRecordsTheSelectedPosesAtTheCurrentFrameInEitherMode) {
    Stores s;
    const BoneId a = addBone(s, {0, 0, 0, 1, 1});
    addBone(s, {0, 0, 0, 1, 1});
    const BoneId c = addBone(s, {1, 2, 3, 4, 5});
    s.skeleton.updateBone(a, BonePatch::fromPose({7, 8, 9, 1, -1}));
    s.animation.setFrame(12);
    select(s, {a, c});  // setup mode

    keySelectedBones(s);

    EXPECT_EQ(wholeKeys(s.animation.state().tracks).size(), 2u);
    EXPECT_EQ(wholeKeys(s.animation.state().tracks).find(a)->at(12).pose(), (BonePose{7, 8, 9, 1, -1}));
    EXPECT_EQ(wholeKeys(s.animation.state().tracks).find(c)->at(12).pose(), (BonePose{1, 2, 3, 4, 5}));
    EXPECT_EQ(s.history.state().past.size(), 1u);
    s.history.undo();
    EXPECT_TRUE(wholeKeys(s.animation.state().tracks).empty());
}

TEST(EditCommands, ClearRemovesEveryKeyOfTheSelectedBonesOnly) {
    Stores s;
    const BoneId a = addBone(s, {});
    const BoneId b = addBone(s, {});
    for (int frame : {0, 10, 20}) {
        keyAt(s, a, frame, {});
        keyAt(s, b, frame, {});
    }
    select(s, {a});

    clearSelectedBoneKeys(s);

    EXPECT_EQ(wholeKeys(s.animation.state().tracks).find(a), nullptr);
    EXPECT_EQ(keyXs(s, b).size(), 3u);
    s.history.undo();
    EXPECT_EQ(keyXs(s, a).size(), 3u);
}

struct LoopCase {
    const char* name;
    std::map<BoneId, std::vector<int>> keyed;          // bone -> frames keyed (x = frame)
    std::map<BoneId, std::map<int, double>> expected;  // bone -> frame -> x of the key there
    int duration = 60;                                 // after the loop; 60 before it
};

class LoopKeyframes : public ::testing::TestWithParam<LoopCase> {};

// Each key except a bone's last is copied to L + (l - f), where L is the last keyed frame of the
// whole animation, l that bone's last and f the key's own. With L = 20, a bone keyed at 0 and 10
// gets its frame 0 again at 20 + (10 - 0) = 30. A bone with one key therefore gains nothing.
TEST_P(LoopKeyframes, AppendsEachBonesKeysMirroredAfterTheLastKey) {
    const LoopCase& c = GetParam();
    Stores s;
    // Ids count up from 0, so adding bones until the counter passes the wanted id makes it exist.
    // For keys on 0 and 2 this also adds bone 1, which stays without keys.
    for (const auto& [bone, frames] : c.keyed) {
        while (s.skeleton.state().boneIdCounter <= bone) addBone(s, {});
        for (int frame : frames) keyAt(s, bone, frame, {static_cast<double>(frame), 0, 0, 1, 1});
    }
    // A frame other than 0 shows both that the loop goes to frame 0 and that undo brings frame 5
    // back.
    s.animation.setFrame(5);
    const auto before = wholeKeys(s.animation.state().tracks);

    loopKeyframes(s);

    for (const auto& [bone, keys] : c.expected) EXPECT_EQ(keyXs(s, bone), keys) << c.name << ", bone " << bone;
    // Holds even for the case that adds no key: moving to frame 0 counts as no document change.
    EXPECT_EQ(s.animation.state().frame, 0) << c.name;
    EXPECT_EQ(s.animation.state().duration, c.duration) << c.name;
    // A loop that adds no key changes no document field and takes no step.
    if (wholeKeys(s.animation.state().tracks) == before) {
        EXPECT_FALSE(s.history.canUndo()) << c.name;
        return;
    }
    ASSERT_EQ(s.history.state().past.size(), 1u) << c.name;
    s.history.undo();
    EXPECT_EQ(wholeKeys(s.animation.state().tracks), before) << c.name;
    EXPECT_EQ(s.animation.state().duration, 60) << c.name;
    EXPECT_EQ(s.animation.state().frame, 5) << c.name;
}

// The duration only grows: new keys up to 40 leave it at 60, a last key at 72 raises it to 72. It
// stops at 100000 even when a key lands at 120000, and that key is kept.
INSTANTIATE_TEST_SUITE_P(
    Examples, LoopKeyframes,
    ::testing::Values(
        LoopCase{"keys at 0, 10, 20 and a bone keyed at 0 and 10",
                 {{0, {0, 10, 20}}, {1, {0, 10}}},
                 {{0, {{0, 0}, {10, 10}, {20, 20}, {30, 10}, {40, 0}}}, {1, {{0, 0}, {10, 10}, {30, 0}}}}},
        LoopCase{"one key per bone adds nothing",
                 {{0, {4}}, {1, {9}}},
                 {{0, {{4, 4}}}, {1, {{9, 9}}}}},
        // The duration grows to the last new key; the bone's own last key is the mirror.
        LoopCase{"unsorted frames past the duration",
                 {{0, {50, 5, 58}}, {2, {20, 40}}},
                 {{0, {{5, 5}, {50, 50}, {58, 58}, {66, 50}, {111, 5}}}, {2, {{20, 20}, {40, 40}, {78, 20}}}},
                 111},
        LoopCase{"keys at 0 and 36 reach 72", {{0, {0, 36}}}, {{0, {{0, 0}, {36, 36}, {72, 0}}}}, 72},
        LoopCase{"the duration stops at its most", {{0, {0, 60000}}}, {{0, {{0, 0}, {60000, 60000}, {120000, 0}}}},
                 100000}));

// Without a single key the loop leaves the frame alone, so 9 stays; with one key per bone it still
// goes to 0.
TEST(EditCommands, LoopWithoutKeyframesTakesNoSnapshot) {
    Stores s;
    addBone(s, {});
    s.animation.setFrame(9);
    loopKeyframes(s);
    EXPECT_TRUE(s.history.state().past.empty());
    EXPECT_EQ(s.animation.state().frame, 9);
}

TEST(EditCommands, LoopSkipsCopiesThatWouldLeaveTheFrameRange) {
    Stores s;
    const BoneId bone = addBone(s, {});
    // The copy of the first key would land at 2147483600 + 4294967247 = 6442450847, beyond the
    // 32-bit int maximum of 2147483647, so it is left out. The sum has to be done without
    // overflowing, because overflow of a signed int is undefined.
    keyAt(s, bone, -2147483647, {1, 0, 0, 1, 1});
    keyAt(s, bone, 2147483600, {2, 0, 0, 1, 1});
    loopKeyframes(s);
    EXPECT_EQ(keyXs(s, bone), (std::map<int, double>{{-2147483647, 1}, {2147483600, 2}}));
    EXPECT_EQ(s.animation.state().frame, 0);
}

TEST(EditCommands, FirstKeyCopiesTheEarliestKeyOfThePrimaryBone) {
    Stores s;
    const BoneId a = addBone(s, {});
    const BoneId b = addBone(s, {});
    // The later key goes in first and b has an even earlier key at frame 0, so the command must
    // search by frame and only on the primary bone.
    keyAt(s, a, 30, {30, 0, 0, 1, 1});
    s.animation.setFrame(8);
    s.animation.insertKeyframe(a, Keyframe(BonePose{8, 1, 2, 3, 4}, 75.0));  // carries a length
    keyAt(s, b, 0, {100, 0, 0, 1, 1});
    select(s, {b, a});  // a is the primary selection
    // Gives the bone a pose unlike its first key, so that copying the current pose by mistake
    // would show.
    s.skeleton.updateBone(a, BonePatch::fromPose({-1, -1, -1, 1, 1}));
    s.animation.setFrame(20);

    copyFirstKeyToCurrentFrame(s);

    const auto keys = wholeKeysOf(s.animation.state().tracks, a);
    ASSERT_EQ(keys->count(20), 1u);
    EXPECT_EQ(keys->at(20).pose(), (BonePose{8, 1, 2, 3, 4}));
    EXPECT_EQ(keys->at(20).length, 75.0);
    EXPECT_EQ(keyXs(s, b).size(), 1u);
    EXPECT_EQ(s.skeleton.findBone(a)->x, -1);  // not re-posed
    EXPECT_EQ(s.history.state().past.size(), 1u);

    // On the first key itself the same pose is written again: no change, no step.
    s.animation.setFrame(8);
    copyFirstKeyToCurrentFrame(s);
    EXPECT_EQ(keyXs(s, a), (std::map<int, double>{{8, 8}, {20, 8}, {30, 30}}));
    EXPECT_EQ(s.history.state().past.size(), 1u);
}

TEST(EditCommands, FirstKeyNeedsAnExistingKeyedPrimaryBone) {
    Stores s;
    const BoneId keyed = addBone(s, {});
    const BoneId bare = addBone(s, {});
    keyAt(s, keyed, 3, {});
    s.animation.setFrame(9);

    select(s, {bare});
    copyFirstKeyToCurrentFrame(s);
    // A deleted bone keeps its keys but counts as no selection.
    select(s, {keyed});
    // Deletes through the store, which leaves the bone's keys and so gives the command a key it
    // could wrongly copy.
    s.skeleton.deleteBone(keyed);
    copyFirstKeyToCurrentFrame(s);

    EXPECT_TRUE(s.history.state().past.empty());
    EXPECT_EQ(keyXs(s, keyed).size(), 1u);
}

}  // namespace
