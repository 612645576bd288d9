/*
 * Turns drawn images into a VP8 video in a WebM container held in memory. Opening an encoder sets
 * up the codec, the muxer and the byte buffer, and writes the header. Each picture owns a frame in
 * the encoder's layout and a converter; filling it converts an image, and encoding it sends the
 * frame to the codec and drains finished packets into the muxer. The muxer's output arrives
 * through two callbacks that share the encoder's byte buffer and write position. Finishing comes
 * last and works once: it flushes the codec, writes the trailer and hands the bytes over.
 */
#include "media/VideoEncoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include "base/Processors.h"
#include "media/CodecLibraries.h"

namespace rigwell {

std::string ffmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

namespace {

// FFmpeg reports errors as negative codes; zero and positive results both count as success, which
// matters for avformat_write_header, whose success may be 1.
Result<void> check(int code, const char* what) {
    if (code >= 0) return Result<void>::success();
    return Result<void>::failure(std::string(what) + ": " + ffmpegErrorText(code));
}

}  // namespace

// Both calls accept null, so a picture that makePicture gave up on halfway is released the same
// way as a complete one.
VideoPicture::~VideoPicture() {
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
}

// The image is checked against the source size the converter was built for, which can differ from
// the frame's own size. A premultiplied image for a transparent video is converted to straight
// alpha and passed through here once more; the second pass goes on to the conversion.
Result<void> VideoPicture::fill(const QImage& image) {
    if (image.width() != sourceWidth_ || image.height() != sourceHeight_)
        return Result<void>::failure("frame size does not match the video");
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        return Result<void>::failure("frame is not 32-bit RGB");
    // The converter reads straight alpha; only a transparent video keeps it.
    if (frame_->format == AV_PIX_FMT_YUVA420P && image.format() == QImage::Format_ARGB32_Premultiplied)
        return fill(image.convertToFormat(QImage::Format_ARGB32));
    // The encoder may still hold the previous contents.
    if (auto made = check(av_frame_make_writable(frame_), "Could not prepare a video frame"); !made) return made;
    const uint8_t* source[] = {image.constBits()};
    const int stride[] = {static_cast<int>(image.bytesPerLine())};
    sws_scale(scaler_, source, stride, 0, image.height(), frame_->data, frame_->linesize);
    return Result<void>::success();
}

// The muxer's output: writes and seeks within the encoder's byte buffer.
struct VideoOutput {
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    using Bytes = const std::uint8_t*;
#else
    using Bytes = std::uint8_t*;
#endif
    static int writeBytes(void* opaque, Bytes data, int size);
    static std::int64_t seekTo(void* opaque, std::int64_t offset, int whence);
};

// Overwrites in place and grows the buffer only when the write ends past it: with 1000 bytes held
// and the position at 40, 8 bytes replace 40 to 47 and the size stays 1000. Returning the full
// size tells FFmpeg that everything was taken.
int VideoOutput::writeBytes(void* opaque, Bytes data, int size) {
    auto* self = static_cast<VideoEncoder*>(opaque);
    const std::int64_t end = self->position_ + size;
    if (end > self->bytes_.size()) self->bytes_.resize(static_cast<qsizetype>(end));
    std::memcpy(self->bytes_.data() + self->position_, data, static_cast<std::size_t>(size));
    self->position_ = end;
    return size;
}

std::int64_t VideoOutput::seekTo(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<VideoEncoder*>(opaque);
    const std::int64_t size = self->bytes_.size();
    std::int64_t target = 0;
    // AVSEEK_FORCE is only a flag on top of the mode, so it is masked off first. AVSEEK_SIZE asks
    // for the length and must not move the position.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = self->position_ + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return AVERROR(EINVAL);
    }
    // A target before the start is refused with the position unchanged. With 1000 bytes held,
    // SEEK_END with -100 gives 900.
    if (target < 0) return AVERROR(EINVAL);
    self->position_ = target;  // a write past the end grows the buffer
    return target;
}

Result<std::unique_ptr<VideoEncoder>> VideoEncoder::open(const VideoEncoderSettings& settings) {
    using Answer = Result<std::unique_ptr<VideoEncoder>>;
    if (settings.width < 2 || settings.height < 2 || settings.fps < 1)
        return Answer::failure("invalid video size or frame rate");
    if (auto loaded = loadCodecLibraries(); !loaded) return Answer::failure(loaded.error());
    // start() registers the encoder's address with the output callbacks, so the object has to stay
    // where it is; moving the unique_ptr does not move it. If start() fails, the destructor
    // releases whatever was made so far.
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder(settings));
    if (auto started = encoder->start(); !started) return Answer::failure(started.error());
    return Answer::success(std::move(encoder));
}

int defaultVideoEncoderThreads() {
    // libvpx's VP8 threads wait for each other's rows by spinning. Beside the
    // threads that draw the frames that spinning costs more than it gives: on
    // two processors one encoder thread exports a third faster than two. Larger
    // machines give the encoder half their processors.
    const int processors = usableProcessors();
    // The halving rounds down: three processors give 1 thread, eight give 4.
    return processors <= 2 ? 1 : processors / 2;
}

Result<void> VideoEncoder::start() {
    if (auto made = check(avformat_alloc_output_context2(&format_, nullptr, "webm", nullptr),
                          "Could not create the WebM muxer");
        !made)
        return made;
    // The options set below are libvpx's own, so that encoder is preferred by name over another
    // VP8 encoder.
    const AVCodec* codec = avcodec_find_encoder_by_name("libvpx");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_VP8);
    if (!codec) return Result<void>::failure("No VP8 encoder is available");

    stream_ = avformat_new_stream(format_, nullptr);
    codec_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    if (!stream_ || !codec_ || !packet_) return Result<void>::failure(ffmpegErrorText(AVERROR(ENOMEM)));

    codec_->width = settings_.width;
    codec_->height = settings_.height;
    // One tick is one frame, so a frame's index serves directly as its timestamp: at 24 fps, index
    // 48 is at two seconds.
    codec_->time_base = AVRational{1, settings_.fps};
    codec_->framerate = AVRational{settings_.fps, 1};
    codec_->pix_fmt = settings_.alpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
    codec_->bit_rate = settings_.bitRate;
    codec_->qmax = std::clamp(settings_.maxQuantizer, 0, 63);
    codec_->thread_count = settings_.threads > 0 ? settings_.threads : defaultVideoEncoderThreads();
    // VP8 encodes token partitions side by side; one per thread.
    codec_->slices = codec_->thread_count;
    // Has to be set before the codec is opened, because that is when it decides where its headers
    // go.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "deadline", "realtime", 0);
    av_dict_set_int(&options, "cpu-used", settings_.cpuUsed, 0);
    av_dict_set_int(&options, "static-thresh", settings_.staticThreshold, 0);
    // Every frame is at hand at once; no look-ahead buffer is needed.
    av_dict_set_int(&options, "lag-in-frames", 0, 0);
    // libvpx encodes alpha only without alternate reference frames.
    if (settings_.alpha) av_dict_set_int(&options, "auto-alt-ref", 0, 0);
    const int opened = avcodec_open2(codec_, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed whether
    // opening worked or not.
    av_dict_free(&options);
    if (auto ok = check(opened, "Could not open the VP8 encoder"); !ok) return ok;

    if (auto ok = check(avcodec_parameters_from_context(stream_->codecpar, codec_), "Could not set up the video stream");
        !ok)
        return ok;
    // Only a request: writing the header may replace the stream's time base, which is why drain()
    // rescales each packet.
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = codec_->framerate;
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) return Result<void>::failure(ffmpegErrorText(AVERROR(ENOMEM)));
    output_ = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &VideoOutput::writeBytes, &VideoOutput::seekTo);
    if (!output_) {
        // Without a context nothing owns the buffer yet, so the destructor would not find it.
        av_free(buffer);
        return Result<void>::failure(ffmpegErrorText(AVERROR(ENOMEM)));
    }
    format_->pb = output_;
    if (auto ok = check(avformat_write_header(format_, nullptr), "Could not write the WebM header"); !ok) return ok;
    headerWritten_ = true;
    return Result<void>::success();
}

VideoEncoder::~VideoEncoder() {
    if (output_) {
        // avio_context_free does not free the buffer. It is reached through the context because
        // FFmpeg may have replaced the one first allocated.
        av_freep(&output_->buffer);
        avio_context_free(&output_);
    }
    if (format_) format_->pb = nullptr;
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    // Frees the stream too, so stream_ needs no release of its own.
    avformat_free_context(format_);
}

Result<std::unique_ptr<VideoPicture>> VideoEncoder::makePicture() const {
    using Answer = Result<std::unique_ptr<VideoPicture>>;
    std::unique_ptr<VideoPicture> picture(new VideoPicture());
    picture->frame_ = av_frame_alloc();
    if (!picture->frame_) return Answer::failure(ffmpegErrorText(AVERROR(ENOMEM)));
    picture->frame_->format = codec_->pix_fmt;
    picture->frame_->width = codec_->width;
    picture->frame_->height = codec_->height;
    // The format and size must be set before this call, which derives the planes from them; 0 lets
    // FFmpeg choose the alignment.
    if (auto ok = check(av_frame_get_buffer(picture->frame_, 0), "Could not allocate a video frame"); !ok)
        return Answer::failure(ok.error());
    // Same size both sides: only the colour conversion runs. Each colour
    // sample averages the pixels it stands for, rounded exactly; picking one
    // of them instead costs a decibel and fringes every sharp edge.
    const int sourceWidth = settings_.sourceWidth > 0 ? settings_.sourceWidth : codec_->width;
    const int sourceHeight = settings_.sourceHeight > 0 ? settings_.sourceHeight : codec_->height;
    picture->sourceWidth_ = sourceWidth;
    picture->sourceHeight_ = sourceHeight;
    // With differing sizes this also scales: from 1920x1080 to 1280x720 each output pixel averages
    // an area 1.5 pixels wide and high.
    picture->scaler_ = sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_RGB32, codec_->width, codec_->height,
                                      codec_->pix_fmt, SWS_AREA | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!picture->scaler_) return Answer::failure("Could not create the colour converter");
    return Answer::success(std::move(picture));
}

Result<void> VideoEncoder::encode(VideoPicture& picture, std::int64_t frameIndex) {
    if (finished_) return Result<void>::failure("the video is already finished");
    picture.frame_->pts = frameIndex;
    // The codec may keep a reference to the frame after this returns, which is why fill() first
    // makes it writable. Draining after each send leaves room for the next frame.
    if (auto sent = check(avcodec_send_frame(codec_, picture.frame_), "Video encoding failed"); !sent) return sent;
    return drain();
}

Result<void> VideoEncoder::drain() {
    for (;;) {
        const int received = avcodec_receive_packet(codec_, packet_);
        // EAGAIN means the codec wants another frame, EOF that it is fully flushed; both are
        // normal ends here.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return Result<void>::success();
        if (auto ok = check(received, "Video encoding failed"); !ok) return ok;
        // From frame ticks to the stream's units: at 25 fps, tick 10 becomes 400 if the stream
        // counts milliseconds.
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        const int written = av_write_frame(format_, packet_);
        // av_write_frame leaves the packet with the caller, so it is released before the result is
        // checked.
        av_packet_unref(packet_);
        if (auto ok = check(written, "Could not write the video"); !ok) return ok;
    }
}

Result<QByteArray> VideoEncoder::finish() {
    using Answer = Result<QByteArray>;
    if (finished_) return Answer::failure("the video is already finished");
    // Set before the work, so after a failure neither finish() nor encode() can run again.
    finished_ = true;
    // A null frame starts the flush; drain() then collects packets until EOF.
    if (auto ok = check(avcodec_send_frame(codec_, nullptr), "Video encoding failed"); !ok)
        return Answer::failure(ok.error());
    if (auto ok = drain(); !ok) return Answer::failure(ok.error());
    if (auto ok = check(av_write_trailer(format_), "Could not finish the WebM file"); !ok)
        return Answer::failure(ok.error());
    // Pushes what is still in the output buffer into bytes_; a failed write shows up in the
    // context's error field.
    avio_flush(output_);
    if (output_->error < 0) return Answer::failure("Could not write the video: " + ffmpegErrorText(output_->error));
    return Answer::success(std::exchange(bytes_, QByteArray()));
}

}  // namespace rigwell
