#include <gtest/gtest.h>

#include <QtEndian>
#include <algorithm>
#include <string>
#include <utility>

extern "C" {
#include <libavutil/crc.h>
}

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
                      RefusedCase{"text", QByteArray("just some words, not audio at all"),
                                  "not a readable audio file: the data is damaged or is not audio"},
                      RefusedCase{"au_format", auFile(),
                                  "not a readable audio file: its format is not MP3, WAV, Ogg, M4A, AAC or WebM"},
                      RefusedCase{"wav_header_only", truncated("tone.wav", 0.005), ""}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The Ogg page that starts at `offset` with its checksum made again after a
// patch (Ogg's CRC is the unreflected CRC-32 of the page, checksum zeroed).
void resealOggPage(QByteArray& bytes, qsizetype offset) {
    const auto segments = static_cast<unsigned char>(bytes[offset + 26]);
    qsizetype length = 27 + segments;
    for (int i = 0; i < segments; ++i) length += static_cast<unsigned char>(bytes[offset + 27 + i]);
    for (int i = 22; i < 26; ++i) bytes[offset + i] = 0;
    const std::uint32_t crc = av_crc(av_crc_get_table(AV_CRC_32_IEEE), 0,
                                     reinterpret_cast<const std::uint8_t*>(bytes.constData() + offset),
                                     static_cast<std::size_t>(length));
    qToBigEndian(crc, bytes.data() + offset + 22);  // the table's bit order
}

// tone.ogg with its identification header claiming `rate` and its last page
// a granule position (the length in samples) of `seconds` at that rate.
QByteArray oggClaiming(std::uint32_t rate, double seconds) {
    QByteArray bytes = audioFixture("tone.ogg");
    const QByteArray original = bytes;
    resealOggPage(bytes, 0);
    EXPECT_EQ(bytes, original) << "the checksum is made as the file's own";
    // Page header 27 bytes + 1 segment; then 0x01 "vorbis", version, channels, rate.
    const qsizetype identification = 28;
    EXPECT_EQ(bytes.mid(identification, 7), QByteArray("\x01vorbis"));
    qToLittleEndian(rate, bytes.data() + identification + 12);
    resealOggPage(bytes, 0);
    const qsizetype last = bytes.lastIndexOf("OggS");
    qToLittleEndian(static_cast<std::uint64_t>(seconds * rate), bytes.data() + last + 6);
    resealOggPage(bytes, last);
    return bytes;
}

// Headers that claim what no recording holds are refused before anything is
// allocated from them, with what is wrong; no header makes a crash.
TEST(AudioDecoder, RefusesRatesAndChannelCountsNoRecordingHas) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"ogg_two_gigahertz", oggClaiming(2'000'000'000u, 3599),
         "the file gives a sample rate of 2000000000 Hz; 8000 to 384000 Hz are supported"},
        {"ogg_one_hertz", oggClaiming(1, 10), "the file gives a sample rate of 1 Hz; 8000 to 384000 Hz are supported"},
        {"wav_65535_channels", wavFile(std::vector<std::int16_t>(65535 * 4, 0), 8000, 65535),
         "the file gives 65535 channels; 1 to 8 are supported"},
        {"wav_nine_channels", wavFile(std::vector<std::int16_t>(9 * 100, 0), 8000, 9),
         "the file gives 9 channels; 1 to 8 are supported"},
        {"wav_500_kilohertz", wavFile(std::vector<std::int16_t>(1000, 0), 500000),
         "the file gives a sample rate of 500000 Hz"},
    };
    for (const Case& c : cases) {
        auto decoded = decodeAudio(c.bytes);
        ASSERT_FALSE(decoded.ok()) << c.name;
        EXPECT_EQ(decoded.error().rfind(c.reason, 0), 0u) << c.name << ": " << decoded.error();
    }
    // The edges of the ranges still decode.
    for (const auto& [rate, channels] : {std::pair{8000, 8}, std::pair{384000, 1}}) {
        auto decoded = decodeAudio(wavFile(std::vector<std::int16_t>(static_cast<std::size_t>(channels) * 800, 1), rate, channels));
        EXPECT_TRUE(decoded.ok()) << rate << " Hz, " << channels << " channels: " << decoded.error();
    }
}

// Its header (from the bit rate of the loud first second) says about 10 s;
// it holds 61 s, the rest near silence.
TEST(AudioDecoder, AStreamOutlastingItsEstimateIsHeldAtItsOwnLength) {
    const QByteArray bytes = audioFixture("outlasts-its-estimate.aac");
    auto decoded = decodeAudio(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const AudioSamples& samples = *decoded.value().samples;
    EXPECT_NEAR(decoded.value().lengthSeconds, 61, 0.2);
    // Memory follows the decoded length, not a doubling past it.
    EXPECT_LE(samples.interleaved.capacity(), samples.interleaved.size() + samples.interleaved.size() / 8 + 8192);

    auto limited = decodeAudio(bytes, 30);
    ASSERT_FALSE(limited.ok());
    EXPECT_EQ(limited.error(), "the audio is longer than 30 s, which is not supported");
    auto wav = decodeAudio(wavFile(sine(3.5, 8000, 440, 0.5), 8000), 3);
    ASSERT_FALSE(wav.ok());
    EXPECT_EQ(wav.error(), "the audio is longer than 3 s, which is not supported");
}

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
