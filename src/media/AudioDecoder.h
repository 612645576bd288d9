#pragma once

#include <QByteArray>
#include <memory>
#include <utility>
#include <vector>

#include "base/Result.h"

namespace rigwell {

// Leaves new elements uninitialised: the decoder writes every sample right
// after growing the buffer, and zeroing hundreds of megabytes first is waste.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Decoded audio, ready to play: interleaved 32-bit float samples (one or two
// channels) at the file's own sample rate, or 48 kHz for files above it.
struct AudioSamples {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float, UninitialisedAllocator<float>> interleaved;

    std::size_t frameCount() const { return channels > 0 ? interleaved.size() / static_cast<std::size_t>(channels) : 0; }
    double lengthSeconds() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0; }
};

// What one decode of an audio file gives the timeline: the length, the
// waveform of the first channel and the samples the player plays.
struct DecodedAudio {
    double lengthSeconds = 0;
    std::vector<double> peaks;
    std::shared_ptr<const AudioSamples> samples;
};

// Anything longer is refused: a small file that claims hours of audio would
// otherwise take gigabytes to hold.
inline constexpr double kMaxAudioSeconds = 3600;

// What the resampler and any real recording stay within; a header outside
// it is damaged or hostile.
inline constexpr int kMinAudioSampleRate = 8000;
inline constexpr int kMaxAudioSampleRate = 384000;
inline constexpr int kMaxAudioChannels = 8;

// The preview plays nothing a listener hears above 48 kHz: faster files are
// resampled to it as they decode. The samples held stay within the budget:
// about 46 minutes of 48 kHz stereo, longer for mono or slower rates.
inline constexpr int kMaxPreviewSampleRate = 48000;
inline constexpr std::size_t kMaxAudioSampleBytes = std::size_t{1024} * 1024 * 1024;

// Decodes a whole audio file held in memory. Only the containers the import
// offers are read (MP3, WAV, Ogg, MP4/M4A, AAC, Matroska/WebM); anything
// else, damaged data, rates or channel counts outside the ranges above, and
// audio longer than `maxSeconds` fail with the reason. Decoding stops as
// soon as the audio passes `maxSeconds`, and the memory held follows what
// is decoded, never what a header claims; audio whose samples would pass
// `maxSampleBytes` fails with its length and the limit. Safe to call
// from any thread; no failure throws, running out of memory included.
Result<DecodedAudio> decodeAudio(const QByteArray& bytes, double maxSeconds = kMaxAudioSeconds,
                                 std::size_t maxSampleBytes = kMaxAudioSampleBytes);

}  // namespace rigwell
