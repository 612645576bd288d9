/*
 * Plays a two-second tone made in memory: a synthetic WAV goes through decodeAudio(), and the
 * resulting shared samples feed an AudioPlayer that is sought, played, paused and run to its end.
 * Progress is judged against the wall clock, so the tests keep the Qt event loop turning while
 * they wait. expectsOutputDevice() selects between the playing tests and the one where starting
 * must fail; the seeking test runs either way.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

#include "media/AudioDecoder.h"
#include "media/AudioPlayer.h"
#include "support/AudioTestData.h"
#include "support/AudioOutput.h"

namespace rigwell {
namespace {

using testing::expectsOutputDevice;

std::shared_ptr<const AudioSamples> twoSecondTone() {
    auto decoded = decodeAudio(testing::wavFile(testing::sine(2.0, 8000, 300, 0.5), 8000));
    EXPECT_TRUE(decoded.ok());
    return decoded.value().samples;
}

// Waits with events still being delivered, which a plain sleep would hold back. The 10 ms cap
// brings the loop back to the clock even when events keep coming.
void runEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(AudioPlayer, PositionIsSetToTheSampleAndLimitedToTheClip) {
    expectsOutputDevice();
    AudioPlayer player(twoSecondTone());
    EXPECT_DOUBLE_EQ(player.length(), 2.0);
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(player.position(), 0.0);
    player.setPosition(0.75);
    EXPECT_DOUBLE_EQ(player.position(), 0.75);
    player.setPosition(-1);
    EXPECT_EQ(player.position(), 0.0);
    player.setPosition(9);
    EXPECT_DOUBLE_EQ(player.position(), 2.0);
    // Limited seeks count too: 0.75, -1 and 9 make three.
    EXPECT_EQ(player.seekCount(), 3);
    player.setVolume(0.35);
    EXPECT_DOUBLE_EQ(player.volume(), 0.35);
}

TEST(AudioPlayer, PlaysThroughTheOutputDeviceAndPauses) {
    if (!expectsOutputDevice()) GTEST_SKIP() << "this run has no output device";
    AudioPlayer player(twoSecondTone());
    player.setPosition(0.5);
    auto started = player.play();
    ASSERT_TRUE(started.ok()) << "no sound output (scripts/sound-server start): " << started.error();
    EXPECT_FALSE(player.isPaused());

    runEventsFor(400);
    const double playing = player.position();
    // About 0.9 s is expected after 400 ms; 0.7 to 1.15 s allows for a slow start and a late event
    // loop.
    EXPECT_GT(playing, 0.5 + 0.2);
    EXPECT_LT(playing, 0.5 + 0.4 + 0.25);

    player.pause();
    EXPECT_TRUE(player.isPaused());
    const double paused = player.position();
    EXPECT_NEAR(paused, playing, 0.1);
    runEventsFor(200);
    EXPECT_EQ(player.position(), paused);

    // Played on from where it paused.
    ASSERT_TRUE(player.play().ok());
    runEventsFor(300);
    EXPECT_GT(player.position(), paused + 0.15);
}

TEST(AudioPlayer, StopsAtTheEndOfTheClip) {
    if (!expectsOutputDevice()) GTEST_SKIP() << "this run has no output device";
    AudioPlayer player(twoSecondTone());
    player.setPosition(1.8);
    ASSERT_TRUE(player.play().ok());
    QElapsedTimer timer;
    // Only 0.2 s of sound is left, so the 6 s limit matters only if the player never stops.
    timer.start();
    while (!player.isPaused() && timer.elapsed() < 6000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(player.isPaused());
    EXPECT_DOUBLE_EQ(player.position(), 2.0);
    // At the end play() is refused; it does not start over from 0.
    EXPECT_FALSE(player.play().ok());
}

TEST(AudioPlayer, WithoutAnOutputDeviceStartingFailsAndNothingMoves) {
    if (expectsOutputDevice()) GTEST_SKIP() << "this run has an output device";
    AudioPlayer player(twoSecondTone());
    player.setPosition(0.5);
    auto started = player.play();
    ASSERT_FALSE(started.ok());
    EXPECT_FALSE(started.error().empty());
    EXPECT_TRUE(player.isPaused());
    runEventsFor(200);
    EXPECT_DOUBLE_EQ(player.position(), 0.5);
}

}  // namespace
}  // namespace rigwell
