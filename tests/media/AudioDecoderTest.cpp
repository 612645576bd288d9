#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "media/AudioDecoder.h"
#include "support/AudioTestData.h"

namespace rigwell {
namespace {

using testing::audioFixture;
using testing::sine;
using testing::wavFile;

struct FormatCase {
    const char* file;
    int sampleRate;
};

class AudioDecoderFormats : public ::testing::TestWithParam<FormatCase> {};

// Half a second of a 440 Hz tone in every format the import offers.
TEST_P(AudioDecoderFormats, DecodesLengthWaveformAndSamples) {
    const QByteArray bytes = audioFixture(GetParam().file);
    ASSERT_FALSE(bytes.isEmpty()) << "fixture missing: " << GetParam().file;
    auto decoded = decodeAudio(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const DecodedAudio& audio = decoded.value();
    // Encoder delay and padding may add a frame or two.
    EXPECT_NEAR(audio.lengthSeconds, 0.5, 0.07);
    ASSERT_TRUE(audio.samples);
    EXPECT_EQ(audio.samples->sampleRate, GetParam().sampleRate);
    EXPECT_EQ(audio.samples->channels, 1);
    EXPECT_DOUBLE_EQ(audio.samples->lengthSeconds(), audio.lengthSeconds);
    ASSERT_EQ(audio.peaks.size(), 240u);
    EXPECT_DOUBLE_EQ(*std::max_element(audio.peaks.begin(), audio.peaks.end()), 1.0);
    // A steady tone: most buckets are loud (codec delay may add a quiet start).
    const auto loud = std::count_if(audio.peaks.begin(), audio.peaks.end(), [](double p) { return p > 0.5; });
    EXPECT_GT(loud, 100);
}

INSTANTIATE_TEST_SUITE_P(EveryImportFormat, AudioDecoderFormats,
                         ::testing::Values(FormatCase{"tone.mp3", 22050}, FormatCase{"tone.wav", 8000},
                                           FormatCase{"tone.ogg", 22050}, FormatCase{"tone.m4a", 22050},
                                           FormatCase{"tone.aac", 22050}, FormatCase{"tone.webm", 48000}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             std::string name = info.param.file;
                             return name.substr(name.find('.') + 1);
                         });

TEST(AudioDecoder, AWavWrittenHereGivesItsExactSamples) {
    // 0.25 s at 8 kHz, louder in its second half.
    std::vector<std::int16_t> samples = sine(0.125, 8000, 200, 0.25);
    const auto loud = sine(0.125, 8000, 200, 1.0);
    samples.insert(samples.end(), loud.begin(), loud.end());
    auto decoded = decodeAudio(wavFile(samples, 8000));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_DOUBLE_EQ(decoded.value().lengthSeconds, 0.25);
    const AudioSamples& out = *decoded.value().samples;
    ASSERT_EQ(out.frameCount(), samples.size());
    EXPECT_FLOAT_EQ(out.interleaved[100], samples[100] / 32768.0f);
    const auto& peaks = decoded.value().peaks;
    EXPECT_NEAR(*std::max_element(peaks.begin(), peaks.begin() + 120), 0.25, 0.01);
    EXPECT_DOUBLE_EQ(*std::max_element(peaks.begin() + 120, peaks.end()), 1.0);
}

TEST(AudioDecoder, StereoKeepsBothChannelsAndDrawsTheFirst) {
    std::vector<std::int16_t> interleaved;
    const auto quiet = sine(0.1, 8000, 300, 0.1);
    const auto loud = sine(0.1, 8000, 300, 0.9);
    for (std::size_t i = 0; i < quiet.size(); ++i) {
        interleaved.push_back(i < quiet.size() / 2 ? quiet[i] : loud[i]);
        interleaved.push_back(loud[i]);
    }
    auto decoded = decodeAudio(wavFile(interleaved, 8000, 2));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value().samples->channels, 2);
    // The right channel is loud throughout; the waveform follows the left.
    const auto& peaks = decoded.value().peaks;
    EXPECT_NEAR(*std::max_element(peaks.begin(), peaks.begin() + 120), 0.1 / 0.9, 0.01);
    EXPECT_DOUBLE_EQ(*std::max_element(peaks.begin() + 120, peaks.end()), 1.0);
}

TEST(AudioDecoder, FewerSamplesThanBucketsDecode) {
    auto decoded = decodeAudio(wavFile({1000, -2000, 4000}, 8000));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const auto& peaks = decoded.value().peaks;
    ASSERT_EQ(peaks.size(), 240u);
    EXPECT_DOUBLE_EQ(peaks[1], 0.5);
    EXPECT_DOUBLE_EQ(peaks[2], 1.0);
    EXPECT_EQ(peaks[3], 0.0);
}

// A Sun .au file: a real audio format, but not one the import offers.
QByteArray auFile() {
    QByteArray out(".snd", 4);
    auto u32 = [&out](std::uint32_t v) {
        char b[4];
        qToBigEndian(v, b);
        out.append(b, 4);
    };
    u32(24);
    u32(800);
    u32(3);  // 16-bit PCM
    u32(8000);
    u32(1);
    out.append(QByteArray(800, '\x10'));
    return out;
}

struct RefusedCase {
    const char* name;
    QByteArray bytes;
    const char* reasonPart;
};

class AudioDecoderRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(AudioDecoderRefuses, FailsWithAReason) {
    auto decoded = decodeAudio(GetParam().bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find(GetParam().reasonPart), std::string::npos) << decoded.error();
}

QByteArray truncated(const char* file, double keep) {
    QByteArray bytes = audioFixture(file);
    return bytes.left(static_cast<qsizetype>(bytes.size() * keep));
}

QByteArray scrambled(const char* file) {
    QByteArray bytes = audioFixture(file);
    for (qsizetype i = 64; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, AudioDecoderRefuses,
    ::testing::Values(RefusedCase{"empty", QByteArray(), "empty"},
                      RefusedCase{"text", QByteArray("just some words, not audio at all"), "not a readable audio file"},
                      RefusedCase{"au_format", auFile(), "not a readable audio file"},
                      RefusedCase{"wav_header_only", truncated("tone.wav", 0.005), ""},
                      // 3700 samples at 1 Hz: just over an hour in 7 KB.
                      RefusedCase{"over_an_hour", wavFile(std::vector<std::int16_t>(3700, 1000), 1),
                                  "longer than one hour"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Damaged files either fail or decode what is readable; they never crash.
TEST(AudioDecoder, DamagedFilesDoNotCrash) {
    for (const char* file : {"tone.mp3", "tone.ogg", "tone.m4a", "tone.aac", "tone.webm"}) {
        for (double keep : {0.1, 0.5, 0.9}) {
            auto cut = decodeAudio(truncated(file, keep));
            if (cut.ok()) {
                EXPECT_LE(cut.value().lengthSeconds, 0.6) << file;
            }
        }
        auto noisy = decodeAudio(scrambled(file));
        if (noisy.ok()) {
            EXPECT_LE(noisy.value().lengthSeconds, 5.0) << file;
        }
    }
}

}  // namespace
}  // namespace rigwell
