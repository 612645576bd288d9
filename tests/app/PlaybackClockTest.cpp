/*
 * Runs playback on a real timer and checks which frames are shown, which pose goes with them and
 * when the timer is armed. The fixture ties together the stores, a clock working on them and a
 * recorder subscribed to the animation store: a tick changes the frame there, the recorder logs it
 * and stops playback once playFor's count is reached. Tests key the bone and place the playhead
 * first, then play, and ticks arrive only while the event loop runs. The last test repeats this in
 * a main window whose editor is reloaded.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <numeric>

#include "model/TimelineEditing.h"
#include "model/Stores.h"
#include "app/EditorRoot.h"
#include "app/MainWindow.h"
#include "app/PlaybackClock.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::makeBone;

// The clock runs on its real timer; the fastest rate keeps the runs short.
class PlaybackClockTest : public ::testing::Test {
protected:
    // The setup pose has x = 7, far from the keyed values checked below (100 and up), so reading 7
    // proves that no key was applied.
    PlaybackClockTest() {
        hip = s.skeleton.addBone(makeBone(0, "hip", 7)).id;
        s.skeleton.saveSetupPose();
        s.animation.setFps(120);
        recorder = s.animation.subscribe([this] {
            const int frame = s.animation.state().frame;
            // Notifications that leave the frame unchanged are not logged, so shown omits the
            // frame playback starts on.
            if (frame == lastFrame) return;
            lastFrame = frame;
            shown.push_back(frame);
            // Stopping from inside the notification leaves no room for one tick more.
            if (shown.size() == stopAfter) s.animation.stop();
        });
    }

    // Leaves the playhead on the keyed frame, so callers set the start frame again before playing.
    void keyHip(int frame, double x) {
        s.animation.setFrame(frame);
        s.animation.insertKeyframe(hip, Keyframe(BonePose{x, 0, 0, 1, 1}));
    }

    // Plays until `count` frames have been shown after the start.
    void playFor(std::size_t count) {
        // Drops the frames logged while keying and placing the playhead.
        shown.clear();
        stopAfter = count;
        s.animation.play();
        // The wait runs the event loop that the ticks need; the recorder ends playback, and the
        // timeout only bounds a run that stalls.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.animation.state().playing; }, 10000));
        stopAfter = 0;
    }

    static std::vector<int> range(int from, int to) {
        std::vector<int> frames(static_cast<std::size_t>(to - from + 1));
        std::iota(frames.begin(), frames.end(), from);
        return frames;
    }

    Stores s;
    // Declared after the stores it refers to, so it is destroyed before them.
    PlaybackClock clock{s};
    BoneId hip = 0;
    std::vector<int> shown;
    // Zero means no automatic stop, because shown already holds a frame when the two are compared.
    std::size_t stopAfter = 0;
    int lastFrame = 0;
    Subscription recorder;
};

TEST_F(PlaybackClockTest, WrapsAtTheDurationWhateverTheKeys) {
    struct Case {
        const char* name;
        int duration;
        std::vector<std::pair<int, double>> keys;
    };
    const Case cases[] = {
        {"keys end before the duration", 40, {{0, 0}, {30, 300}}},
        {"keys reach past it", 20, {{0, 0}, {30, 300}}},
        {"nothing keyed", 10, {}},
    };
    for (const Case& c : cases) {
        s.animation.clearKeyframes(hip);
        for (const auto& [frame, x] : c.keys) keyHip(frame, x);
        s.animation.setDuration(c.duration);
        s.animation.setFrame(0);
        // Duration 10 plays 14 frames: 1 to 9, then 0 to 4. The wrap goes from duration - 1 to 0,
        // so the frame equal to the duration is not shown.
        playFor(static_cast<std::size_t>(c.duration + 4));
        std::vector<int> expected = range(1, c.duration - 1);
        for (const int f : range(0, 4)) expected.push_back(f);
        EXPECT_EQ(shown, expected) << c.name;
    }
}

TEST_F(PlaybackClockTest, ScrubbingWhilePlayingContinuesFromTheNewFrame) {
    shown.clear();
    s.animation.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.animation.state().frame >= 3; }, 10000));
    s.animation.setFrame(40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.animation.state().frame >= 42; }, 10000));
    s.animation.stop();
    const auto at40 = std::find(shown.begin(), shown.end(), 40);
    ASSERT_NE(at40, shown.end());
    // The wait may end later than frame 42, so only the first three entries from the jump are
    // compared.
    EXPECT_EQ(std::vector<int>(at40, at40 + 3), (std::vector<int>{40, 41, 42}));
}

TEST_F(PlaybackClockTest, SetupModeMovesTheFrameButNotThePose) {
    keyHip(0, 100);
    keyHip(30, 400);
    s.animation.setFrame(0);
    playFor(12);
    EXPECT_EQ(s.animation.state().frame, 12);
    // The keys rise 10 per frame, so a posed bone would stand at 220 here.
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->x, 7);
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(hip)->x, 7);
}

TEST_F(PlaybackClockTest, AnimateModePosesEveryShownFrame) {
    keyHip(0, 100);
    keyHip(30, 400);
    s.animation.setFrame(0);
    s.editor.setMode(EditorMode::Animate);
    // What the editor shows as each frame is shown: that frame's pose, while
    // the document's bone keeps its setup place.
    std::vector<double> poses;
    // Subscribed after the mode and start frame are set, so only frames shown by playback are
    // collected.
    Subscription poseRecorder = s.animation.subscribe([&](ChangeMask changed) {
        if (changed & AnimationChange::Frame) poses.push_back(s.pose.findBone(hip)->x);
    });
    playFor(12);
    EXPECT_EQ(s.animation.state().frame, 12);
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->x, 100 + 12 * 10);
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(hip)->x, 7);
    ASSERT_EQ(poses.size(), 12u);
    for (std::size_t i = 0; i < poses.size(); ++i) EXPECT_DOUBLE_EQ(poses[i], 100 + 10.0 * static_cast<double>(i + 1));
}

TEST_F(PlaybackClockTest, StartingOrEnteringAnimateModePosesAtOnce) {
    keyHip(0, 100);
    keyHip(30, 400);
    s.animation.setFrame(15);
    s.editor.setMode(EditorMode::Animate);
    s.animation.play();  // before any tick
    // Frame 15 gives 100 + 15 * 10 = 250, with no event loop run since play().
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->x, 250);
    s.animation.stop();

    s.editor.setMode(EditorMode::Setup);
    s.skeleton.restoreSetupPose();
    s.animation.play();
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->x, 7);
    s.editor.setMode(EditorMode::Animate);  // while playing
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->x, 100 + 10 * s.animation.state().frame);
    s.animation.stop();
}

TEST_F(PlaybackClockTest, StoppingOrUndoingDisarmsTheTimer) {
    s.animation.play();
    EXPECT_TRUE(clock.isArmed());
    s.animation.stop();
    EXPECT_FALSE(clock.isArmed());
    const int frame = s.animation.state().frame;
    // At 120 frames a second a period is about 8.3 ms, so a timer still running would tick several
    // times in this wait.
    QTest::qWait(50);
    EXPECT_EQ(s.animation.state().frame, frame);

    s.animation.play();
    // Gives undo a step to take while playback is on.
    setAnimationFps(s, 30);
    s.history.undo();  // a restored state never plays
    EXPECT_FALSE(s.animation.state().playing);
    EXPECT_FALSE(clock.isArmed());
}

TEST(PlaybackClockTestPeriod, IsOneSecondOverTheRateHeldToItsRange) {
    EXPECT_DOUBLE_EQ(PlaybackClock::periodMs(24), 1000.0 / 24);
    EXPECT_DOUBLE_EQ(PlaybackClock::periodMs(120), 1000.0 / 120);
    // A document may carry any rate; zero or less must not spin the timer.
    EXPECT_DOUBLE_EQ(PlaybackClock::periodMs(0), 1000.0);
    // The rate is held to 1 to 120, so -5 counts as 1 and gives 1000 ms.
    EXPECT_DOUBLE_EQ(PlaybackClock::periodMs(-5), 1000.0);
    EXPECT_DOUBLE_EQ(PlaybackClock::periodMs(100000), 1000.0 / 120);
}

// Playback runs while the editor lives, whichever view is shown, and a
// reloaded editor brings its own clock.
TEST(EditorPlaybackClock, ComesAndGoesWithTheEditor) {
    MainWindow window;
    Stores& stores = window.stores();
    const QPointer<PlaybackClock> first = window.editorRoot()->playbackClock();
    ASSERT_FALSE(first.isNull());
    stores.animation.setFps(120);
    stores.animation.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stores.animation.state().frame >= 2; }, 5000));
    stores.animation.stop();

    window.reloadEditor();
    // A QPointer turns null when its object is destroyed, which shows that the old clock went with
    // the old editor. The stores reference is still used after the reload.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(window.editorRoot()->playbackClock(), nullptr);
    stores.animation.setFps(120);
    stores.animation.play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stores.animation.state().frame >= 2; }, 5000));
}

}  // namespace
}  // namespace rigwell
