// Events fire as the frame moves in animate mode: during playback every key
// passed, over the loop too; while scrubbing the key reached.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/EventCues.h"
#include "media/EventSounds.h"
#include "model/Stores.h"

namespace {

using namespace rigwell;

TEST(EventCuesTest, PlaybackFiresEveryKeyPassedAndScrubbingTheKeyReached) {
    Stores stores;
    EventDefinition def;
    def.name = "step";
    const EventId step = stores.animation.addEventDefinition(def);
    Tracks tracks;
    tracks.set(kEventTrack, {{0, makeEventKey({step, 0, 0, 0, ""})}, {3, makeEventKey({step, kOwnInt, 2, 0, ""})},
                             {4, makeEventKey({step, kOwnInt, 3, 0, ""})}});
    stores.animation.setAnimations({Animation{"walk", 6, tracks}}, 0);
    stores.editor.setMode(EditorMode::Animate);
    EventSounds sounds;
    std::vector<std::pair<int, int>> fired;  // frame, int
    EventCues cues(stores, sounds, [&](const std::vector<FiredEvent>& events) {
        for (const FiredEvent& e : events) fired.emplace_back(e.frame, e.intValue);
    });

    stores.animation.play();
    for (int frame : {1, 2, 3, 5, 0, 1}) stores.animation.setFrame(frame);  // a skipped frame, then the loop
    // Starting on frame 0 fires its key; then the keys passed, and frame 0's again after the loop.
    EXPECT_EQ(fired, (std::vector<std::pair<int, int>>{{0, 0}, {3, 2}, {4, 3}, {0, 0}}));
    stores.animation.stop();
    fired.clear();
    for (int frame : {4, 2, 3}) stores.animation.setFrame(frame);
    EXPECT_EQ(fired, (std::vector<std::pair<int, int>>{{4, 3}, {3, 2}}));
    fired.clear();
    stores.editor.setMode(EditorMode::Setup);
    stores.animation.setFrame(4);
    EXPECT_TRUE(fired.empty()) << "setup mode shows no animation";
    EXPECT_EQ(EventCues::statusText({firedEvent(3, tracks.find(kEventTrack)->at(3), stores.animation.state().events)}),
              "Event \"step\" (int 2, float 0.000000) at frame 3");
}

// The balance a sound plays with: linear, the louder side at full level.
TEST(EventSoundsTest, BalanceLowersTheOtherSideAndMonoBecomesStereo) {
    AudioSamples mono;
    mono.sampleRate = 8000;
    mono.channels = 1;
    mono.interleaved = {0.5f, -1.0f};
    struct Case {
        double balance;
        float left, right;
    };
    for (const Case c : {Case{0, 1, 1}, Case{-1, 1, 0}, Case{1, 0, 1}, Case{0.25, 0.75f, 1}, Case{-0.5, 1, 0.5f}}) {
        const AudioSamples out = balanced(mono, c.balance);
        ASSERT_EQ(out.channels, 2);
        ASSERT_EQ(out.frameCount(), 2u);
        EXPECT_FLOAT_EQ(out.interleaved[0], 0.5f * c.left) << c.balance;
        EXPECT_FLOAT_EQ(out.interleaved[1], 0.5f * c.right) << c.balance;
        EXPECT_FLOAT_EQ(out.interleaved[3], -1.0f * c.right) << c.balance;
    }
}

}  // namespace
