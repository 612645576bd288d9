#include <gtest/gtest.h>

#include <limits>

#include "model/Stores.h"
#include "model/BoneKeyTables.h"
#include "model/Playback.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::makeBone;

TEST(Playback, NextFrameWrapsAtTheDuration) {
    struct Case {
        int duration;
        int frame;
        int next;
    };
    const Case cases[] = {
        {60, 0, 1},
        {60, 29, 30},
        {60, 58, 59},
        {60, 59, 0},   // the last frame of 0 .. duration - 1
        {60, 60, 0},   // the loop point itself, scrubbed to
        {60, 75, 0},   // scrubbed past the end
        {60, -3, 0},
        {1, 0, 0},     // one frame long: it stays
        {2400, 2390, 2391},
        {2400, 2399, 0},
        {0, 5, 0},     // a document may carry no length at all
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 2, std::numeric_limits<int>::max() - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextPlaybackFrame(c.duration, c.frame), c.next) << "duration " << c.duration << " from " << c.frame;
    }
}

class PlaybackActions : public ::testing::Test {
protected:
    PlaybackActions() {
        hip = s.skeleton.addBone(makeBone(0, "hip", 5)).id;
        s.skeleton.saveSetupPose();
        // Each key's x is ten times its frame, so hipX() tells which key posed the bone, while 5
        // means the setup pose is still in place. The frame is set first because insertKeyframe
        // takes no frame argument.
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
    // Frame 5 holds the first key, so there is nothing earlier: the step reports false and leaves
    // the frame alone.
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
    // Nothing is selected yet, so there is no bone whose keys could be stepped through.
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
    // The step before left the frame at 30, so this one lands on 12, and in animate mode the key
    // there sets x to 120.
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
    // Toggling starts and then pauses; unlike stopPlayback, it does not return to frame 0.
    togglePlayback(s);
    EXPECT_TRUE(s.animation.state().playing);
    togglePlayback(s);
    EXPECT_FALSE(s.animation.state().playing);
    EXPECT_EQ(s.animation.state().frame, 12);
}

}  // namespace
}  // namespace rigwell
