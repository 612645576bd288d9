/*
 * Turns the bytes of an audio file into interleaved float samples, their length and a waveform,
 * with FFmpeg doing the demuxing, decoding and resampling. One Decode object serves one call:
 * open() reads the headers and turns away unusable input early, decodeAll() pushes packets through
 * the decoder and the converter, and gather() joins what was stored. The converter is built from
 * the first decoded frame, so the frame limit and the output shape exist only from then on.
 * Samples collect in out_.interleaved, and full buffers move to chunks_, so the order of the two
 * matters.
 */
#include "media/AudioDecoder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "base/HugePages.h"
#include "media/CodecLibraries.h"
#include "media/WaveformPeaks.h"

namespace rigwell {

namespace {

// The demuxers behind the import's extensions: mp3, wav, ogg, m4a (mov/mp4),
// aac (raw ADTS) and webm (matroska).
constexpr const char* kDemuxers = "mp3,wav,ogg,mov,aac,matroska";
constexpr int kIoBufferSize = 64 * 1024;
// The most samples reserved up front per byte of the file, whatever its
// header says: generous for any real codec, and a tiny file claiming an hour
// gets a small buffer that grows with what actually decodes.
constexpr std::size_t kReservedSamplesPerByte = 32;
// 1,048,576 samples, or 4 MiB of floats. Files up to 32 KiB get this floor, since 32,768 bytes
// times 32 comes to the same number.
constexpr std::size_t kMinReservedSamples = std::size_t{1} << 20;

using SampleBuffer = std::vector<float, UninitialisedAllocator<float>>;

// av_strerror writes a generic text even for a code it does not know, so the result is usable for
// any error.
std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The file's bytes as libavformat reads them.
struct MemoryReader {
    // A reference, not a copy: the caller's array has to stay alive and unchanged until decoding
    // ends. `position` stays between 0 and the array's size.
    const QByteArray& bytes;
    qsizetype position = 0;

    static int read(void* opaque, uint8_t* buffer, int size) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const qsizetype left = self->bytes.size() - self->position;
        // The end is reported as AVERROR_EOF because libavformat does not accept a return of 0 as
        // end of file.
        if (left <= 0) return AVERROR_EOF;
        // The minimum is taken in the wider type, so the cast cannot truncate: the result is at
        // most `size`, which is an int.
        const int n = static_cast<int>(std::min<qsizetype>(left, size));
        std::memcpy(buffer, self->bytes.constData() + self->position, static_cast<std::size_t>(n));
        self->position += n;
        return n;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const qsizetype size = self->bytes.size();
        // AVSEEK_SIZE asks for the total size and must not move the position. AVSEEK_FORCE is a
        // flag that may be added to any mode, so it is masked off before comparing.
        if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return size;
        qsizetype target = 0;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET: target = offset; break;
            case SEEK_CUR: target = self->position + offset; break;
            // Offsets from the end are normally negative: with 1000 bytes, an offset of -128 lands
            // on 872.
            case SEEK_END: target = size + offset; break;
            default: return AVERROR(EINVAL);
        }
        // A target equal to the size is allowed and makes the next read report the end. A refused
        // seek leaves the position where it was.
        if (target < 0 || target > size) return AVERROR(EINVAL);
        self->position = target;
        return target;
    }
};

struct IoDeleter {
    void operator()(AVIOContext* io) const {
        if (!io) return;
        // The buffer is freed through the context, not through the pointer first handed over,
        // because libavformat may have replaced it. avio_context_free does not free it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FormatDeleter {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

using Failure = Result<DecodedAudio>;

// Says what is wrong with a rate or channel count, or nothing when both are usable.
std::optional<std::string> unsupportedShape(int rate, int channels) {
    // Both limits are inclusive, so 8000 Hz and 384000 Hz pass. The rate is tested first, so a
    // file wrong in both respects is reported for its rate.
    if (rate < kMinAudioSampleRate || rate > kMaxAudioSampleRate) {
        return "the file gives a sample rate of " + std::to_string(rate) + " Hz; " +
               std::to_string(kMinAudioSampleRate) + " to " + std::to_string(kMaxAudioSampleRate) +
               " Hz are supported (the file may be damaged)";
    }
    if (channels < 1 || channels > kMaxAudioChannels) {
        return "the file gives " + std::to_string(channels) + " channels; 1 to " + std::to_string(kMaxAudioChannels) +
               " are supported (the file may be damaged)";
    }
    return std::nullopt;
}

// Words a failure of avformat_open_input for the user. Codes without a sentence of their own keep
// FFmpeg's text in brackets.
std::string unreadable(int code) {
    // The demuxer list refuses formats the import does not offer with EINVAL.
    if (code == AVERROR(EINVAL)) return "not a readable audio file: its format is not MP3, WAV, Ogg, M4A, AAC or WebM";
    if (code == AVERROR_INVALIDDATA) return "not a readable audio file: the data is damaged or is not audio";
    return "not a readable audio file (" + avError(code) + ")";
}

// Good for a single run(): the samples are moved out at the end and the counters are not reset.
// The object must also stay at one address after open(), because io_ keeps a pointer to reader_.
class Decode {
public:
    Decode(const QByteArray& bytes, double maxSeconds, std::size_t maxSampleBytes)
        : reader_{bytes}, maxSeconds_(maxSeconds), maxSampleBytes_(maxSampleBytes) {}

    Result<DecodedAudio> run() {
        if (auto opened = open(); !opened) return Failure::failure(opened.error());
        if (auto decoded = decodeAll(); !decoded) return Failure::failure(decoded.error());
        // Has to come before the move below: until then out_ may hold just the last part of the
        // audio.
        gather();
        auto samples = std::make_shared<AudioSamples>(std::move(out_));
        DecodedAudio result;
        // Measured from the frames actually decoded, so it can differ from the length the header
        // gives.
        result.lengthSeconds = samples->lengthSeconds();
        result.peaks = waveformPeaks(samples->interleaved.data(), samples->frameCount(),
                                     static_cast<std::size_t>(samples->channels), kWaveformBuckets);
        // Moved last, since the length and the peaks above are read through this pointer.
        result.samples = std::move(samples);
        return Result<DecodedAudio>::success(std::move(result));
    }

private:
    Result<void> open() {
        // Must come from av_malloc, as libavformat may free or replace this buffer itself.
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        if (!buffer) return Result<void>::failure("out of memory");
        io_.reset(avio_alloc_context(buffer, kIoBufferSize, 0, &reader_, &MemoryReader::read, nullptr,
                                     &MemoryReader::seek));
        if (!io_) {
            // No context exists to own the buffer yet, so it is freed by hand. Once io_ is set,
            // IoDeleter takes care of it.
            av_free(buffer);
            return Result<void>::failure("out of memory");
        }
        // Allocated by hand so that the reader and the whitelist are in place before probing
        // starts. The whitelist is a duplicate because the context frees its options with itself.
        AVFormatContext* format = avformat_alloc_context();
        if (!format) return Result<void>::failure("out of memory");
        format->pb = io_.get();
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Probing still looks at every demuxer; any other format is refused here.
        format->format_whitelist = av_strdup(kDemuxers);
        // On failure this call frees the context it was given, so format_ takes ownership only
        // after success. Taking it earlier would free it twice.
        if (int rc = avformat_open_input(&format, nullptr, nullptr, nullptr); rc < 0) {
            return Result<void>::failure(unreadable(rc));
        }
        format_.reset(format);
        // Reads ahead to fill in what the headers leave out. The packets it reads are kept and
        // still come out of av_read_frame.
        if (int rc = avformat_find_stream_info(format, nullptr); rc < 0) {
            return Result<void>::failure("cannot read the stream information (" + avError(rc) + ")");
        }
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return Result<void>::failure("no audio stream");
        const AVStream* stream = format->streams[stream_];

        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_) return Result<void>::failure("out of memory");
        if (int rc = avcodec_parameters_to_context(codec_.get(), stream->codecpar); rc < 0) {
            return Result<void>::failure(avError(rc));
        }
        // Checked before the decoder sees them; a stream that leaves them
        // open has its first frame checked instead.
        if (codec_->sample_rate != 0 || codec_->ch_layout.nb_channels != 0) {
            // Only a stream with both values at 0 skips this test. One known value with the other
            // at 0 fails, since 0 lies outside both ranges: 44100 Hz with 0 channels is refused.
            if (auto wrong = unsupportedShape(codec_->sample_rate, codec_->ch_layout.nb_channels))
                return Result<void>::failure(*wrong);
        }
        if (int rc = avcodec_open2(codec_.get(), codec, nullptr); rc < 0) {
            return Result<void>::failure("the " + std::string(codec->name) + " audio cannot be decoded; the file may be damaged (" +
                                         avError(rc) + ")");
        }
        // The rate the samples will be stored at: 96000 becomes 48000, and 44100 stays. An unknown
        // rate stays 0, which turns off the budget check below.
        const int rate = std::clamp(codec_->sample_rate, 0, kMaxPreviewSampleRate);

        // A length known up front is checked before any decoding.
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            // The duration counts ticks of the stream's time base: 441,000 ticks of 1/44100 s make
            // 10 s.
            const double seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
            if (seconds > maxSeconds_) return Result<void>::failure(tooLong());
            const int channels = codec_->ch_layout.nb_channels == 1 ? 1 : 2;
            // With the default budget, 48 kHz stereo fits 134,217,728 frames, about 2796 s. A file
            // of 3000 s therefore fails here although it is under the one-hour limit.
            if (rate > 0 && seconds > static_cast<double>(budgetFrames(channels)) / rate)
                return Result<void>::failure(overBudget(seconds, rate, channels));
        }

        // The header's length is a guess: the buffer reserved for it is
        // bounded by the file's size, and grows with what really decodes.
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
            const double seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
            // A longer estimate is ignored rather than refused, as it may be wrong.
            // expectedFrames_ then stays 0 and the buffers grow through startChunk().
            if (seconds <= maxSeconds_) {
                const auto bound = std::max(kMinReservedSamples, static_cast<std::size_t>(reader_.bytes.size()) * kReservedSamplesPerByte);
                // One percent and 4096 frames of headroom let a correct estimate fit in one
                // buffer: 10 s at 44100 Hz gives about 449,500 frames instead of 441,000.
                expectedFrames_ = std::min(static_cast<std::size_t>(seconds * rate * 1.01 + 4096), bound);
            }
        }
        return Result<void>::success();
    }

    Result<void> decodeAll() {
        std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
        if (!packet || !frame) return Result<void>::failure("out of memory");
        while (true) {
            const int rc = av_read_frame(format_.get(), packet.get());
            if (rc == AVERROR_EOF) break;
            if (rc < 0) return Result<void>::failure("cannot read the file (" + avError(rc) + ")");
            if (packet->stream_index == stream_) {
                const int sent = avcodec_send_packet(codec_.get(), packet.get());
                // The decoder holds its own reference to the data by now. The packet has to be
                // released before the next av_read_frame reuses it.
                av_packet_unref(packet.get());
                // A damaged packet is skipped, as players do; the rest still plays.
                if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                    return Result<void>::failure("cannot decode the audio (" + avError(sent) + ")");
                }
                // Taking out every ready frame after each packet leaves the decoder free to accept
                // the next one.
                if (auto r = receive(frame.get()); !r) return r;
            } else {
                av_packet_unref(packet.get());
            }
        }
        // A null packet tells the decoder that the input is over, so the receive() below also gets
        // the frames it was holding back.
        avcodec_send_packet(codec_.get(), nullptr);
        if (auto r = receive(frame.get()); !r) return r;
        // What the converter still holds.
        if (auto r = convert(nullptr, 0); !r) return r;
        // Catches files in which no packet decoded to anything, for instance because all were
        // damaged and skipped.
        if (storedFrames_ == 0) return Result<void>::failure("no audio samples");
        return Result<void>::success();
    }

    Result<void> receive(AVFrame* frame) {
        while (true) {
            const int rc = avcodec_receive_frame(codec_.get(), frame);
            // AGAIN means the decoder wants another packet, EOF that it is fully drained after the
            // null packet. Both end this round normally.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return Result<void>::success();
            if (rc == AVERROR_INVALIDDATA) continue;
            if (rc < 0) return Result<void>::failure("cannot decode the audio (" + avError(rc) + ")");
            // Built from a real frame because the header may leave the format open or differ from
            // what the decoder delivers.
            if (!resampler_) {
                if (auto ready = startConverting(frame); !ready) {
                    av_frame_unref(frame);
                    return ready;
                }
            } else if (frame->sample_rate != inRate_ || frame->format != inFormat_ ||
                       frame->ch_layout.nb_channels != inChannels_) {
                // A stream that changes its format midway is not converted wrongly.
                av_frame_unref(frame);
                return Result<void>::failure("the audio format changes within the file");
            }
            // extended_data has one pointer per channel for planar formats and a single one for
            // packed formats; the converter accepts both. The frame is released only after this
            // call, which reads its memory.
            auto converted = convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame);
            if (!converted) return converted;
        }
    }

    // The converter takes the decoded frames as they come: mono stays mono,
    // anything wider becomes stereo, at the stream's own rate up to 48 kHz.
    Result<void> startConverting(const AVFrame* frame) {
        if (auto wrong = unsupportedShape(frame->sample_rate, frame->ch_layout.nb_channels)) {
            return Result<void>::failure(*wrong);
        }
        inRate_ = frame->sample_rate;
        out_.sampleRate = std::min(inRate_, kMaxPreviewSampleRate);
        out_.channels = frame->ch_layout.nb_channels == 1 ? 1 : 2;
        inFormat_ = frame->format;
        inChannels_ = frame->ch_layout.nb_channels;
        // Both limits count frames at the output rate. For 3600 s of stereo with the default
        // budget, 44100 Hz gives 158,760,000 frames by length against 134,217,728 by budget, so
        // the budget decides; at 32000 Hz the length does, with 115,200,000.
        const auto byLength = static_cast<std::size_t>(maxSeconds_ * out_.sampleRate);
        const std::size_t byBudget = budgetFrames(out_.channels);
        budgetBound_ = byBudget < byLength;
        maxFrames_ = std::min(byLength, byBudget);
        // One frame past the limit is enough to show that the audio is too long, so no more is
        // reserved however long the header says it is.
        out_.interleaved.reserve(std::min(expectedFrames_, maxFrames_ + 1) * static_cast<std::size_t>(out_.channels));
        // Minutes of audio are hundreds of megabytes, written once front to back.
        adviseHugePages(out_.interleaved.data(), out_.interleaved.capacity() * sizeof(float));

        AVChannelLayout inLayout;
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&inLayout, inChannels_);
        } else if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0) {
            return Result<void>::failure("out of memory");
        }
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, out_.channels);
        SwrContext* swr = nullptr;
        int rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLT, out_.sampleRate, &inLayout,
                                     static_cast<AVSampleFormat>(inFormat_), inRate_, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        av_channel_layout_uninit(&inLayout);
        // Ownership is taken before the result is checked, so a failing swr_init still frees the
        // converter. swr_init runs only if the allocation succeeded, and rc holds the code of
        // whichever failed.
        resampler_.reset(swr);
        if (rc < 0 || (rc = swr_init(swr)) < 0) {
            return Result<void>::failure("cannot convert the samples (" + avError(rc) + ")");
        }
        return Result<void>::success();
    }

    // Converts `count` frames and appends them to the current buffer. A null input with count 0
    // drains what the resampler has delayed.
    Result<void> convert(const uint8_t** input, int count) {
        // Reached when the stream ended without a single decoded frame; decodeAll() then reports
        // that there are no samples.
        if (!resampler_) return Result<void>::success();
        // An upper bound per channel that includes samples still held from earlier calls, so the
        // output cannot overrun the space made for it.
        const int room = swr_get_out_samples(resampler_.get(), count);
        if (room < 0) return Result<void>::failure("cannot convert the samples");
        if (room == 0) return Result<void>::success();
        const auto channels = static_cast<std::size_t>(out_.channels);
        const std::size_t needed = static_cast<std::size_t>(room) * channels;
        SampleBuffer& buffer = out_.interleaved;
        if (buffer.capacity() - buffer.size() < needed) startChunk(needed);
        const std::size_t before = buffer.size();
        // Stays within the capacity ensured above, so nothing is copied, and the allocator leaves
        // the new elements unwritten for swr_convert to fill.
        buffer.resize(before + needed);
        uint8_t* target = reinterpret_cast<uint8_t*>(buffer.data() + before);
        const int written = swr_convert(resampler_.get(), &target, room, input, count);
        if (written < 0) {
            buffer.resize(before);
            return Result<void>::failure("cannot convert the samples (" + avError(written) + ")");
        }
        // Cuts off the part of the estimate that was not used: in stereo, room for 1100 frames
        // adds 2200 samples, and 1024 written frames keep 2048 of them.
        buffer.resize(before + static_cast<std::size_t>(written) * channels);
        storedFrames_ += static_cast<std::size_t>(written);
        // Tested after storing, so the buffers may pass the limit by part of one conversion before
        // decoding stops.
        if (storedFrames_ > maxFrames_)
            return Result<void>::failure(budgetBound_ ? overBudget(std::nullopt, out_.sampleRate, out_.channels)
                                                      : tooLong());
        return Result<void>::success();
    }

    // A full buffer is set aside rather than grown: growing copies it and
    // holds both copies, and doubling may reserve far past the limit. The
    // chunks double in size, up to what the limit still allows.
    void startChunk(std::size_t needed) {
        const auto channels = static_cast<std::size_t>(out_.channels);
        // The inner minimum keeps the unsigned subtraction from wrapping around, so at least one
        // frame is always left.
        const std::size_t left = (maxFrames_ + 1 - std::min(storedFrames_, maxFrames_)) * channels;
        // With 1,000,000 stereo frames stored and a distant limit, the next chunk holds 2,000,000
        // samples; with a limit of 1,200,000 frames it holds 400,002. `needed` wins over both, so
        // the pending conversion fits.
        const std::size_t size = std::max(needed, std::min(storedFrames_ * channels, left));
        // A buffer that is still empty is dropped instead of kept, which happens when the first
        // conversion already needs more than was reserved.
        if (!out_.interleaved.empty()) chunks_.push_back(std::move(out_.interleaved));
        out_.interleaved = SampleBuffer();
        out_.interleaved.reserve(size);
        adviseHugePages(out_.interleaved.data(), out_.interleaved.capacity() * sizeof(float));
    }

    // The samples in one buffer of their own size. Each chunk is freed once
    // copied, so the peak stays near one copy of the audio.
    void gather() {
        SampleBuffer& last = out_.interleaved;
        const std::size_t total = storedFrames_ * static_cast<std::size_t>(out_.channels);
        // Allows an eighth of slack plus 131,072 samples: 8,000,000 samples may sit in a buffer of
        // up to 9,131,072 before a copy is worthwhile.
        const bool oversized = last.capacity() > total + total / 8 + kMinReservedSamples / 8;
        if (chunks_.empty() && !oversized) return;
        SampleBuffer whole;
        // The exact size up front, so that none of the inserts below reallocates.
        whole.reserve(total);
        for (SampleBuffer& chunk : chunks_) {
            whole.insert(whole.end(), chunk.begin(), chunk.end());
            // Swapping with an empty buffer gives the memory back, whereas clear() would keep the
            // capacity.
            SampleBuffer().swap(chunk);
        }
        chunks_.clear();
        // The current buffer holds the newest samples, so it goes after all the chunks.
        whole.insert(whole.end(), last.begin(), last.end());
        out_.interleaved = std::move(whole);
    }

    std::string tooLong() const {
        if (maxSeconds_ >= kMaxAudioSeconds) return "the audio is longer than one hour, which is not supported";
        return "the audio is longer than " + std::to_string(static_cast<long long>(maxSeconds_)) + " s, which is not supported";
    }

    // The most frames of `channels` the budget holds.
    std::size_t budgetFrames(int channels) const {
        // Rounds down to whole frames of 4-byte samples: 1 GiB holds 134,217,728 stereo or
        // 268,435,456 mono frames.
        return maxSampleBytes_ / (static_cast<std::size_t>(channels) * sizeof(float));
    }

    static std::string minutesText(double seconds) {
        const auto whole = static_cast<long long>(seconds);
        return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    }

    // `seconds` when the header tells the length, none when decoding found it too long.
    std::string overBudget(std::optional<double> seconds, int rate, int channels) const {
        // Needs a rate above 0. open() tests for that before calling, and convert() passes a rate
        // that startConverting() has checked.
        const double most = static_cast<double>(budgetFrames(channels)) / rate;
        const std::string limit = minutesText(most) + " of " + (channels == 1 ? "mono" : "stereo") + " audio at " +
                                  std::to_string(rate) + " Hz (" +
                                  std::to_string(maxSampleBytes_ / (1024 * 1024)) + " MB of samples)";
        if (seconds) return "the audio is " + minutesText(*seconds) + " long; the preview holds at most " + limit;
        return "the audio is longer than the preview holds: at most " + limit;
    }

    MemoryReader reader_;
    double maxSeconds_;
    std::size_t maxSampleBytes_;
    std::vector<SampleBuffer> chunks_;  // filled buffers before out_.interleaved
    // Frames in chunks_ and out_ together, counted per channel.
    std::size_t storedFrames_ = 0;
    // The declaration order matters: members are destroyed from last to first, so format_ closes
    // while io_ still exists, and io_ goes before reader_.
    std::unique_ptr<AVIOContext, IoDeleter> io_;
    std::unique_ptr<AVFormatContext, FormatDeleter> format_;
    std::unique_ptr<AVCodecContext, CodecDeleter> codec_;
    std::unique_ptr<SwrContext, ResamplerDeleter> resampler_;
    int stream_ = -1;
    std::size_t maxFrames_ = 0;
    // 0 when the header gives no usable length; it steers only the first reservation, not the
    // limit.
    std::size_t expectedFrames_ = 0;
    bool budgetBound_ = false;  // the budget, not the length limit, bounds maxFrames_
    // These three describe the first frame; receive() compares each later frame with them.
    int inRate_ = 0;
    int inFormat_ = -1;
    int inChannels_ = 0;
    AudioSamples out_;
};

}  // namespace

Result<DecodedAudio> decodeAudio(const QByteArray& bytes, double maxSeconds, std::size_t maxSampleBytes) {
    if (bytes.isEmpty()) return Result<DecodedAudio>::failure("the file is empty");
    // Comes before any FFmpeg call; if loading fails, Decode is not created.
    if (auto loaded = loadCodecLibraries(); !loaded) return Result<DecodedAudio>::failure(loaded.error());
    // Buffer reservations can throw. Unwinding destroys the Decode object, whose smart pointers
    // release the FFmpeg objects, and bad_alloc is caught first because it is itself a
    // std::exception.
    try {
        return Decode(bytes, maxSeconds, maxSampleBytes).run();
    } catch (const std::bad_alloc&) {
        return Result<DecodedAudio>::failure("not enough memory to decode the audio");
    } catch (const std::exception& failure) {
        return Result<DecodedAudio>::failure(std::string("cannot decode the audio (") + failure.what() + ")");
    }
}

}  // namespace rigwell
