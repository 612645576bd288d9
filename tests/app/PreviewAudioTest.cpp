/*
 * Checks the preview sound that goes with the timeline: decoding a clip, its length and waveform
 * for the audio row, and keeping the player's position in step with the current frame. Clips go in
 * through the animation store as data URLs and are decoded in the background, so the tests wait
 * for decoding to end before reading the player. The stores, the preview and the synchronisation
 * are linked as in use, and the tests mostly change only the stores. Where sound would really
 * play, the expectation depends on whether the run has an output device.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cmath>

#include "support/StoreAccess.h"
#include "io/DataUrl.h"
#include "media/AudioPlayer.h"
#include "model/Stores.h"
#include "support/AudioOutput.h"
#include "support/AudioTestData.h"
#include "support/WaitUntil.h"
#include "app/AudioSync.h"
#include "media/PreviewAudio.h"
#include "views/timeline/TimelineAudioLane.h"

namespace rigwell {
namespace {

using testing::expectsOutputDevice;
using testing::sine;
using testing::waitUntil;
using testing::wavFile;

// Builds a small WAV file in memory and wraps it as a data URL, the form in which the animation
// store is given a clip.
SharedText wavClip(double seconds, int rate = 8000) {
    return makeSharedText(bytesToDataUrl(wavFile(sine(seconds, rate, 300, 0.5), rate), "audio/wav"));
}

class PreviewAudioTest : public ::testing::Test {
protected:
    // Returns only when decoding is over, because length, peaks and player are not settled before
    // that. A clip that cannot be decoded ends the wait too, so this works for broken clips.
    void load(SharedText clip, const char* name = "clip.wav") {
        stores.animation.setAudioTrack(std::move(clip), std::string(name));
        ASSERT_TRUE(waitUntil([&] { return !audio.isDecoding(); }));
    }
    // Call it only while a clip is loaded: the expectation reports a null player but does not stop
    // the dereference after it.
    AudioPlayer& player() {
        EXPECT_NE(audio.player(), nullptr);
        return *audio.player();
    }

    // The order matters: the preview is built on the stores, and the synchronisation on both.
    Stores stores;
    PreviewAudio audio{stores};
    AudioSync sync{stores, audio};
};

TEST_F(PreviewAudioTest, ALoadedClipGivesTheRowItsLengthInFramesAndItsWaveform) {
    // 2.5 s at 24 fps from frame 30 of 60.
    stores.animation.setFps(24);
    load(wavClip(2.5));
    stores.animation.setAudioOffsetFrames(30);
    EXPECT_DOUBLE_EQ(audio.length(), 2.5);
    const AudioLaneInfo lane = audioLaneInfo(stores.animation.state(), audio);
    EXPECT_TRUE(lane.enabled);
    EXPECT_EQ(lane.name, "clip.wav");
    EXPECT_EQ(lane.offsetFrames, 30);
    // 2.5 s * 24 frames a second = 60 frames.
    EXPECT_EQ(lane.audioDurationFrames, 60);
    EXPECT_EQ(lane.waveformPeaks.size(), 240u);
    ASSERT_NE(audio.player(), nullptr);
    EXPECT_DOUBLE_EQ(player().length(), 2.5);
    // The player starts with the store's volume, before any test has set one.
    EXPECT_DOUBLE_EQ(player().volume(), 0.8);

    stores.animation.setAudioVolume(0.35);
    EXPECT_DOUBLE_EQ(player().volume(), 0.35);

    stores.animation.clearAudioTrack();
    // Removing the clip takes the player with it, so a pointer kept from before must not be used
    // after this.
    EXPECT_EQ(audio.player(), nullptr);
    EXPECT_FALSE(audioLaneInfo(stores.animation.state(), audio).enabled);
    EXPECT_EQ(audio.length(), 0.0);
    EXPECT_TRUE(audio.peaks().empty());
}

TEST_F(PreviewAudioTest, AClipTheDecoderCannotReadKeepsNameAndMarkerButHasNoLengthOrSound) {
    ::testing::internal::CaptureStderr();
    load(makeSharedText(bytesToDataUrl(QByteArray("this is no audio"), "audio/mpeg")), "broken.mp3");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Failed to decode waveform audio:"), std::string::npos) << log;
    const AudioLaneInfo lane = audioLaneInfo(stores.animation.state(), audio);
    // The row stays enabled because the document still has a clip; only what comes from decoding,
    // the length and the peaks, is empty.
    EXPECT_TRUE(lane.enabled);
    EXPECT_EQ(lane.name, "broken.mp3");
    EXPECT_EQ(lane.audioDurationFrames, 0);
    EXPECT_TRUE(lane.waveformPeaks.empty());
    EXPECT_EQ(audio.player(), nullptr);
    // The document keeps the clip.
    EXPECT_NE(stores.animation.state().audioData, nullptr);
}

// Sets a second clip without waiting for the first, whose 30 s take longer to decode than 1.25 s.
// The result of the first may arrive last and must not replace the newer one.
TEST_F(PreviewAudioTest, ADecodeOvertakenByAnotherClipIsDropped) {
    stores.animation.setAudioTrack(wavClip(30), std::string("long.wav"));
    stores.animation.setAudioTrack(wavClip(1.25), std::string("short.wav"));
    ASSERT_TRUE(waitUntil([&] { return !audio.isDecoding(); }));
    // Let the first decode finish too, if it had not.
    QThread::msleep(200);
    // A result finished on another thread is delivered through the event loop, so a late one takes
    // effect here, before the checks.
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(audio.length(), 1.25);
    EXPECT_DOUBLE_EQ(player().length(), 1.25);
}

// A volume outside 0..1 (the store takes what it is given) is played
// within it, and the player's failure is still reported once.
TEST_F(PreviewAudioTest, AVolumeOutOfRangeIsHeldWithinItAndFailuresAreReportedOnce) {
    load(wavClip(1));
    // Repeats the change several times on purpose: if each one hooked up the failure report again,
    // the single failure below would be reported more than once.
    for (int frame = 1; frame <= 5; ++frame) {
        stores.animation.setAudioVolume(1.5);
        stores.animation.setFrame(frame);
    }
    EXPECT_DOUBLE_EQ(player().volume(), 1.0);
    ::testing::internal::CaptureStderr();
    emit player().failed("the device went away");
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::size_t reports = 0;
    // Counts the occurrences in the log, searching on from one character past the last match.
    for (auto at = log.find("Failed to play preview audio:"); at != std::string::npos;
         at = log.find("Failed to play preview audio:", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << log;
}

// Clips are told apart by their content, not by their address. A new text with equal bytes starts
// no decode and leaves the same player in place, so an undo does not interrupt the sound.
TEST_F(PreviewAudioTest, TheSameClipSetAgainKeepsItsPlayer) {
    SharedText clip = wavClip(1);
    load(clip);
    const AudioPlayer* before = audio.player();
    // As undo does: the same bytes in a new text.
    rigwell::StoreAccess::assign(stores.animation, [&](AnimationFields& a) { a.audioData = makeSharedText(*clip); });
    EXPECT_FALSE(audio.isDecoding());
    EXPECT_EQ(audio.player(), before);
}

TEST_F(PreviewAudioTest, ScrubbingWhileStoppedFollowsTheFrameWithinTheClip) {
    stores.animation.setFps(24);
    load(wavClip(2));
    stores.animation.setAudioOffsetFrames(12);  // the clip starts at 0.5 s

    struct Step {
        int frame;
        double expected;
    };
    // The position is (frame - 12) / 24, held within the 2 s clip: frame 40 gives 28 / 24, frame 5
    // gives 0 and frame 200 gives 2. Frame 37 would be 25 / 24, but it is within the tolerance of
    // the 1.0 already set, so the player stays there.
    for (const Step step : {Step{36, 1.0}, Step{37, 1.0}, Step{40, 28 / 24.0}, Step{5, 0.0}, Step{200, 2.0},
                            Step{60, 2.0}, Step{59, 47 / 24.0}}) {
        stores.animation.setFrame(step.frame);
        EXPECT_NEAR(player().position(), step.expected, AudioSync::kStoppedTolerance) << "frame " << step.frame;
    }
    // Small moves within the tolerance do not seek.
    stores.animation.setFrame(36);
    // Counted after the jump back to frame 36, so the comparison covers only the one-frame move.
    const int seeks = player().seekCount();
    stores.animation.setFrame(37);
    EXPECT_EQ(player().seekCount(), seeks);
}

// The fixture does not leave setup mode here, and frames that move in that mode must not start the
// sound.
TEST_F(PreviewAudioTest, PlaybackInSetupModeIsSilent) {
    load(wavClip(2));
    stores.animation.play();
    for (int frame = 1; frame < 10; ++frame) stores.animation.setFrame(frame);
    EXPECT_TRUE(player().isPaused());
    EXPECT_FALSE(sync.started());
}

// Takes one clip of 2 s, which starts at frame 10, through the run-up, the start, a stop, a rewind
// and the end. Captured stderr is kept for the run without a device, where the failure message is
// the only trace of the attempt to play.
TEST_F(PreviewAudioTest, PlaybackPlaysOnlyFromTheStartFrameAndStopRewinds) {
    const bool device = expectsOutputDevice();
    stores.animation.setFps(24);
    load(wavClip(2));
    stores.animation.setAudioOffsetFrames(10);
    stores.editor.setMode(EditorMode::Animate);
    ::testing::internal::CaptureStderr();
    stores.animation.play();
    for (int frame = 0; frame < 10; ++frame) {
        stores.animation.setFrame(frame);
        EXPECT_TRUE(player().isPaused()) << "frame " << frame;
        EXPECT_EQ(player().position(), 0.0);
        EXPECT_FALSE(sync.started());
    }
    stores.animation.setFrame(10);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Holds with and without a device: it tells that the synchronisation has started the clip, not
    // that sound is coming out.
    EXPECT_TRUE(sync.started());
    EXPECT_NEAR(player().position(), 0.0, 0.02);
    if (device) {
        EXPECT_FALSE(player().isPaused()) << log;
    } else {
        // No output: the animation plays on without sound.
        EXPECT_TRUE(player().isPaused());
        EXPECT_NE(log.find("Failed to play preview audio:"), std::string::npos) << log;
    }

    // Pause keeps the place; Stop goes back to the clip's start.
    stores.animation.setFrame(30);
    stores.animation.stop();
    EXPECT_TRUE(player().isPaused());
    EXPECT_FALSE(sync.started());
    // Frame 30 is 20 frames into the clip, so the player rests at 20 / 24 s, about 0.83 s.
    EXPECT_NEAR(player().position(), 20 / 24.0, AudioSync::kStoppedTolerance);
    sync.rewind();
    EXPECT_EQ(player().position(), 0.0);

    // Past the clip's end playback is silent again.
    stores.animation.play();
    // 2 s at 24 fps are 48 frames, so frame 58 is the first one past the clip.
    stores.animation.setFrame(10 + 48);
    EXPECT_TRUE(player().isPaused());
    EXPECT_DOUBLE_EQ(player().position(), 2.0);
    EXPECT_FALSE(sync.started());
}

// 240 frames of real-time playback at 60 fps: the audio keeps pace by itself,
// so the synchronisation does not seek frame after frame.
TEST_F(PreviewAudioTest, PlaybackInStepDoesNotSeekEveryFrame) {
    if (!expectsOutputDevice()) GTEST_SKIP() << "this run has no output device";
    stores.animation.setFps(60);
    // The run lasts 240 / 60 = 4 s; a clip of 6 s does not end within it.
    load(wavClip(6));
    stores.editor.setMode(EditorMode::Animate);
    const int seeksBefore = player().seekCount();
    stores.animation.play();
    QElapsedTimer clock;
    clock.start();
    int frame = 0;
    while (frame < 240) {
        // The frame the wall clock says, as a clock that skips late frames does.
        const int due = static_cast<int>(clock.elapsed() * 60 / 1000);
        // Sets a frame only when the wall clock has moved on: after 500 ms, frame 30 is due. A
        // slow turn of the loop skips frames instead of falling behind, and the last one is held
        // to 240.
        if (due > frame) {
            frame = std::min(due, 240);
            stores.animation.setFrame(frame);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(500);
    }
    EXPECT_FALSE(player().isPaused());
    const int seeks = player().seekCount() - seeksBefore;
    std::printf("seeks during 240 frames of playback: %d (the first places the clip)\n", seeks);
    EXPECT_GE(seeks, 1);
    // Leaves room for two corrections of drift after the first seek. Seeking on each frame would
    // give a count near 240.
    EXPECT_LE(seeks, 3);
    EXPECT_NEAR(player().position(), 4.0, AudioSync::kPlayingTolerance);
}

}  // namespace
}  // namespace rigwell
