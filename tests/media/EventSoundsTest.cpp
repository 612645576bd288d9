// Event sounds through the real output (the test sound server): several at
// once, each from its start, silenced when playback stops.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "io/DataUrl.h"
#include "media/EventSounds.h"
#include "support/AudioOutput.h"
#include "support/AudioTestData.h"

namespace rigwell {
namespace {

using testing::expectsOutputDevice;

// The tone is built in memory at 8 kHz and stored as a data URL, so the test needs no sound file;
// seconds sets when the sound ends by itself.
EventDefinition eventWithTone(double seconds, double balance) {
    EventDefinition event;
    event.name = "ping";
    event.audioName = "ping.wav";
    event.audioData = makeSharedText(bytesToDataUrl(testing::wavFile(testing::sine(seconds, 8000, 440, 0.5), 8000),
                                                    "audio/wav"));
    event.volume = 0.5;
    event.balance = balance;
    return event;
}

TEST(EventSoundsOutput, SoundsPlayTogetherUntilTheirEndOrTheStop) {
    if (!expectsOutputDevice()) GTEST_SKIP() << "this run has no output device";
    EventSounds sounds;
    // Ten seconds outlast the six-second wait below, so a drop from two sounds to one can only be
    // the short one ending.
    const EventDefinition longer = eventWithTone(10, -0.5);
    const EventDefinition shorter = eventWithTone(0.2, 1);
    ASSERT_TRUE(sounds.play(longer).ok());
    ASSERT_TRUE(sounds.play(shorter).ok());
    EXPECT_EQ(sounds.playing(), 2);
    QElapsedTimer timer;
    // Playback is noticed as ended while events are processed, so the loop pumps them; the limit
    // makes a sound that stays on fail the next check instead of hanging.
    timer.start();
    while (sounds.playing() == 2 && timer.elapsed() < 6000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(sounds.playing(), 1) << "the short one ended";
    ASSERT_TRUE(sounds.play(longer).ok()) << "an event fired again starts its sound again";
    EXPECT_EQ(sounds.playing(), 2);
    sounds.stopAll();
    EXPECT_EQ(sounds.playing(), 0);

    // No audio counts as success with nothing playing, while unreadable audio is an error: four
    // base64 characters hold three bytes, too few for a WAV header.
    EventDefinition silent;
    silent.name = "quiet";
    EXPECT_TRUE(sounds.play(silent).ok());
    EXPECT_EQ(sounds.playing(), 0);
    EventDefinition broken = silent;
    broken.audioData = makeSharedText("data:audio/wav;base64,AAAA");
    EXPECT_FALSE(sounds.play(broken).ok());
}

}  // namespace
}  // namespace rigwell
