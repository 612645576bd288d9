#include <gtest/gtest.h>

#include <map>

#include "model/KeyEditing.h"
#include "model/Stores.h"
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

    std::map<int, double> keys(BoneId bone) const {
        std::map<int, double> out;
        if (const BoneKeys* found = s.animation.state().keyframes.find(bone))
            for (const auto& [frame, k] : *found) out[frame] = k.x;
        return out;
    }
    std::size_t steps() const { return s.history.state().past.size(); }

    Stores s;
    BoneId hip = 0, arm = 0;
};

TEST_F(KeyEditing, MoveKeepsValuesAndReplacesWhatItLandsOn) {
    // Hip 0 and 10 move by 10: 10 lands on the old 10 (itself moving on) and
    // 20 is replaced by the old 10.
    const KeySelection moved = moveKeys(s, {{hip, 0}, {hip, 10}}, 10);
    EXPECT_EQ(moved, (KeySelection{{hip, 10}, {hip, 20}}));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{10, 0}, {20, 10}}));
    EXPECT_EQ(keys(arm), (std::map<int, double>{{10, 110}, {30, 130}}));
    EXPECT_EQ(steps(), 1u);

    s.history.undo();
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {10, 10}, {20, 20}}));
}

TEST_F(KeyEditing, MoveStopsAtFrameZeroAndIgnoresMissingKeys) {
    const KeySelection moved = moveKeys(s, {{hip, 10}, {arm, 30}, {arm, 99}}, -25);
    // The hip's 10 can go back 10 at most; the arm's 30 follows by 10.
    EXPECT_EQ(moved, (KeySelection{{hip, 0}, {arm, 20}}));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 10}, {20, 20}}));
    EXPECT_EQ(keys(arm), (std::map<int, double>{{10, 110}, {20, 130}}));

    // Nothing left to move: no step.
    const std::size_t before = steps();
    moveKeys(s, {{hip, 0}}, -3);
    moveKeys(s, {{arm, 77}}, 5);
    EXPECT_EQ(steps(), before);
}

TEST_F(KeyEditing, DeleteIsOneStepAndDropsEmptiedBones) {
    deleteKeys(s, {{arm, 10}, {arm, 30}, {hip, 20}});
    EXPECT_EQ(s.animation.state().keyframes.find(arm), nullptr);
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {10, 10}}));
    EXPECT_EQ(steps(), 1u);
    s.history.undo();
    EXPECT_EQ(keys(arm).size(), 2u);
    EXPECT_EQ(keys(hip).size(), 3u);
}

TEST_F(KeyEditing, PasteKeepsSpacingAtTheFrameOntoTheSameBones) {
    const KeyClip clip = copyKeys(s.animation, {{hip, 10}, {hip, 20}, {arm, 30}});
    EXPECT_EQ(steps(), 0u);  // copying changes nothing
    const KeySelection pasted = pasteKeys(s, clip, 40);
    EXPECT_EQ(pasted, (KeySelection{{hip, 40}, {hip, 50}, {arm, 60}}));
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

TEST_F(KeyEditing, EditsPoseTheShownFrameInAnimateMode) {
    s.editor.setMode(EditorMode::Animate);
    s.animation.setFrame(30);
    s.animation.applyKeyframes();
    ASSERT_DOUBLE_EQ(s.skeleton.findBone(arm)->x, 130);
    deleteKeys(s, {{arm, 30}});
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(arm)->x, 110);  // held from its key at 10
}

TEST_F(KeyEditing, SelectingBonesDropsPickedKeys) {
    s.editor.selectKeys({{hip, 0}});
    s.editor.selectBone(arm);
    EXPECT_TRUE(s.editor.state().selectedKeys.empty());
    // Not part of the history.
    s.editor.selectKeys({{hip, 0}});
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(keysOfBone(s.animation, arm), (KeySelection{{arm, 10}, {arm, 30}}));
}

}  // namespace
