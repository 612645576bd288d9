// Audio and projects made to take more memory than they are worth, each with
// what must come of it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/AudioDecoder.h"
#include "media/ExportPictures.h"
#include "model/Slot.h"
#include "support/AudioTestData.h"
#include "support/CraftedFiles.h"

namespace rigwell {
namespace {

using testing::sine;
using testing::wavFile;

// Upward zero crossings per second of the first channel: the tone's pitch.
double pitchOf(const AudioSamples& samples) {
    int crossings = 0;
    const auto step = static_cast<std::size_t>(samples.channels);
    for (std::size_t i = step; i < samples.interleaved.size(); i += step)
        crossings += samples.interleaved[i - step] < 0 && samples.interleaved[i] >= 0;
    return crossings / samples.lengthSeconds();
}

std::vector<std::int16_t> stereo(const std::vector<std::int16_t>& mono) {
    std::vector<std::int16_t> both;
    both.reserve(mono.size() * 2);
    for (std::int16_t s : mono) both.insert(both.end(), {s, s});
    return both;
}

// Faster files are held at 48 kHz, their length and pitch kept; slower ones
// at their own rate.
TEST(CraftedAudio, HighRatesAreResampledTo48kHzOnDecoding) {
    struct Case {
        int rate;
        int channels;
        int heldRate;
    };
    for (const Case& c : {Case{384000, 2, 48000}, Case{192000, 1, 48000}, Case{96000, 2, 48000},
                          Case{48000, 2, 48000}, Case{44100, 1, 44100}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz");
        const auto tone = sine(1.0, c.rate, 440, 0.5);
        auto decoded = decodeAudio(wavFile(c.channels == 2 ? stereo(tone) : tone, c.rate, c.channels));
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        const AudioSamples& samples = *decoded.value().samples;
        EXPECT_EQ(samples.sampleRate, c.heldRate);
        EXPECT_EQ(samples.channels, c.channels);
        EXPECT_NEAR(samples.lengthSeconds(), 1.0, 0.01);
        EXPECT_NEAR(pitchOf(samples), 440, 3);
    }
}

// What the samples take at 48 kHz at most decides: a clip past the budget
// is refused with its length and the limit. (Small budgets stand in for the
// real one, which takes 46 minutes of stereo to pass.)
TEST(CraftedAudio, AClipPastTheMemoryBudgetIsRefusedWithItsLengthAndTheLimit) {
    constexpr std::size_t kMegabyte = 1024 * 1024;
    struct Case {
        const char* name;
        int rate;
        int channels;
        std::size_t budget;
        const char* says;  // empty: decodes
    };
    const Case cases[] = {
        {"96 kHz stereo past 1 MB", 96000, 2, kMegabyte,
         "the audio is 0 min 3 s long; the preview holds at most 0 min 2 s of stereo audio at 48000 Hz (1 MB of samples)"},
        {"384 kHz stereo, 1.1 MB once resampled", 384000, 2, 2 * kMegabyte, ""},
        {"48 kHz mono within 1 MB", 48000, 1, kMegabyte, ""},
        {"the real budget", 96000, 2, kMaxAudioSampleBytes, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tone = sine(3.0, c.rate, 440, 0.5);
        auto decoded = decodeAudio(wavFile(c.channels == 2 ? stereo(tone) : tone, c.rate, c.channels),
                                   kMaxAudioSeconds, c.budget);
        if (*c.says) {
            ASSERT_FALSE(decoded.ok());
            EXPECT_EQ(decoded.error(), c.says);
        } else {
            ASSERT_TRUE(decoded.ok()) << decoded.error();
            EXPECT_LE(decoded.value().samples->interleaved.size() * sizeof(float), c.budget);
        }
    }
}

// Sixteen pictures of a few kilobytes that would take 2 GB together are
// refused before any is decoded, naming them, the largest first.
TEST(CraftedProjects, PicturesPastTheExportBudgetAreRefusedBeforeDecoding) {
    std::vector<Attachment> attachments;
    for (int i = 0; i < 16; ++i) {
        Attachment picture;
        picture.slotId = 1;
        picture.name = "bomb" + std::to_string(i);
        picture.imageData = makeSharedText(testing::pngBombDataUrl(5600, 5600 - i, std::to_string(i)));
        attachments.push_back(picture);
    }
    const auto decoded = decodeExportPictures(attachments, SharedText());
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().rfind("The pictures of the project take 1912 MB decoded, more than the 1024 MB an export "
                                    "may use for them together: \"bomb0\" (5600 x 5600, 120 MB), \"bomb1\" (5600 x "
                                    "5599, 120 MB)",
                                    0),
              0u)
        << decoded.error();
    EXPECT_NE(decoded.error().find("and 10 more"), std::string::npos) << decoded.error();

    // Half of them fit, and decode.
    attachments.resize(8);
    const auto fits = decodeExportPictures(attachments, SharedText());
    ASSERT_TRUE(fits.ok()) << fits.error();
    for (const Attachment& picture : attachments) EXPECT_TRUE(fits.value().images.contains(*picture.imageData));
}

}  // namespace
}  // namespace rigwell
