#include <gtest/gtest.h>

#include <limits>

#include "model/Stores.h"
#include "model/BoneKeyTables.h"
#include "model/Playback.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::makeBone;

KeyframeTable keysAt(std::initializer_list<std::pair<BoneId, std::vector<int>>> bones) {
    KeyframeTable table;
    for (const auto& [bone, frames] : bones) {
        BoneKeys keys;
        for (const int f : frames) keys[f] = Keyframe{};
        table.set(bone, keys);
    }
    return table;
}

TEST(Playback, NextFrameLoopsFromTheLastKeyedFrame) {
    struct Case {
        KeyframeTable keys;
        int frame;
        int next;
    };
    const Case cases[] = {
        {keysAt({{0, {0, 30}}}), 0, 1},
        {keysAt({{0, {0, 30}}}), 29, 30},
        {keysAt({{0, {0, 30}}}), 30, 0},
        {keysAt({{0, {0, 30}}}), 45, 0},               // scrubbed past the last key
        {keysAt({{0, {0, 12}}, {1, {30}}}), 12, 13},   // the last key of all bones counts
        {keysAt({{0, {0, 12}}, {1, {30}}}), 30, 0},
        {KeyframeTable{}, 60, 61},                     // nothing keyed: count on past the duration
        {keysAt({{0, {0}}}), 75, 76},                  // a key at 0 alone does not loop
        {KeyframeTable{}, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextPlaybackFrame(tracksFromTables(c.keys), c.frame), c.next) << "from " << c.frame;
    }
}

class PlaybackActions : public ::testing::Test {
protected:
    PlaybackActions() {
        hip = s.skeleton.addBone(makeBone(0, "hip", 5)).id;
        s.skeleton.saveSetupPose();
        for (const auto& [frame, x] : {std::pair{5, 50.0}, {12, 120.0}, {30, 300.0}}) {
            s.animation.setFrame(frame);
            s.animation.insertKeyframe(hip, Keyframe(BonePose{x, 0, 0, 1, 1}));
        }
        s.animation.setFrame(12);
    }

    // The hip as the editor shows it.
    double hipX() const { return s.pose.findBone(hip)->x; }

    Stores s;
    BoneId hip = 0;
};

TEST_F(PlaybackActions, StepsBetweenThePrimaryBonesKeys) {
    s.editor.selectBone(hip);
    EXPECT_TRUE(stepToKeyframe(s, KeyStep::Previous));
    EXPECT_EQ(s.animation.state().frame, 5);
    EXPECT_FALSE(stepToKeyframe(s, KeyStep::Previous));
    EXPECT_EQ(s.animation.state().frame, 5);
    EXPECT_TRUE(stepToKeyframe(s, KeyStep::Next));
    EXPECT_TRUE(stepToKeyframe(s, KeyStep::Next));
    EXPECT_EQ(s.animation.state().frame, 30);
    EXPECT_FALSE(stepToKeyframe(s, KeyStep::Next));

    s.animation.setFrame(20);  // between keys
    EXPECT_TRUE(stepToKeyframe(s, KeyStep::Previous));
    EXPECT_EQ(s.animation.state().frame, 12);
}

TEST_F(PlaybackActions, StepsNowhereWithoutAnExistingSelectedBone) {
    EXPECT_FALSE(stepToKeyframe(s, KeyStep::Next));
    // A deleted bone's keys stay in the table, but the selection names nothing.
    s.editor.selectBone(hip);
    s.skeleton.deleteBone(hip);
    EXPECT_FALSE(stepToKeyframe(s, KeyStep::Next));
    EXPECT_EQ(s.animation.state().frame, 12);
}

TEST_F(PlaybackActions, StepPosesOnlyInAnimateMode) {
    s.editor.selectBone(hip);
    stepToKeyframe(s, KeyStep::Next);
    EXPECT_DOUBLE_EQ(hipX(), 5);  // setup mode: the frame moves, the pose stays

    s.editor.setMode(EditorMode::Animate);
    stepToKeyframe(s, KeyStep::Previous);
    EXPECT_EQ(s.animation.state().frame, 12);
    EXPECT_DOUBLE_EQ(hipX(), 120);
}

TEST_F(PlaybackActions, StopGoesToFrameZero) {
    s.animation.play();
    stopPlayback(s);
    EXPECT_FALSE(s.animation.state().playing);
    EXPECT_EQ(s.animation.state().frame, 0);
    EXPECT_DOUBLE_EQ(hipX(), 5);  // setup mode leaves the pose

    s.editor.setMode(EditorMode::Animate);
    s.animation.setFrame(30);
    s.animation.play();
    stopPlayback(s);
    EXPECT_EQ(s.animation.state().frame, 0);
    EXPECT_DOUBLE_EQ(hipX(), 50);  // frame 0 holds the first key
}

TEST_F(PlaybackActions, PauseKeepsTheFrame) {
    togglePlayback(s);
    EXPECT_TRUE(s.animation.state().playing);
    togglePlayback(s);
    EXPECT_FALSE(s.animation.state().playing);
    EXPECT_EQ(s.animation.state().frame, 12);
}

}  // namespace
}  // namespace rigwell
