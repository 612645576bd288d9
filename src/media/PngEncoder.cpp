/*
 * Encodes one image at a time to PNG through FFmpeg, reusing the encoder, frame and packet between
 * calls. encode() brings the image into a layout FFmpeg takes, has openFor() make or keep an
 * encoder for that size and format, and copies the packet into the caller's array. rows_, codec_,
 * frame_ and packet_ carry over from call to call, so one object serves one thread at a time.
 */
#include "media/PngEncoder.h"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

#include "media/CodecLibraries.h"
#include "media/VideoEncoder.h"

namespace rigwell {

namespace {

Result<void> failure(const std::string& what, int code) {
    return Result<void>::failure("Could not encode a frame as PNG: " + what + " (" + ffmpegErrorText(code) + ")");
}

}  // namespace

// These are the values FFmpeg's PNG encoder takes for its "pred" option, so the spelling must
// stay.
const char* pngRowFilterName(PngRowFilter filter) {
    switch (filter) {
    case PngRowFilter::None: return "none";
    case PngRowFilter::Sub: return "sub";
    case PngRowFilter::Up: return "up";
    case PngRowFilter::Average: return "avg";
    case PngRowFilter::Paeth: return "paeth";
    case PngRowFilter::Mixed: return "mixed";
    }
    return "none";
}

PngEncoder::~PngEncoder() { close(); }

// FFmpeg's free functions also null the pointers, so closing twice does nothing more and openFor()
// sees that no encoder is there.
void PngEncoder::close() {
    // Nothing of FFmpeg is touched when it was never opened (nor perhaps loaded).
    if (codec_) avcodec_free_context(&codec_);
    if (frame_) av_frame_free(&frame_);
    if (packet_) av_packet_free(&packet_);
}

Result<void> PngEncoder::openFor(int width, int height, bool alpha) {
    const AVPixelFormat format = alpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    if (codec_ && codec_->width == width && codec_->height == height && codec_->pix_fmt == format)
        return Result<void>::success();
    close();
    if (auto loaded = loadCodecLibraries(); !loaded) return loaded;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec) return Result<void>::failure("Could not encode a frame as PNG: no PNG encoder is available");
    codec_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!codec_ || !frame_ || !packet_) return failure("out of memory", AVERROR(ENOMEM));
    codec_->width = width;
    codec_->height = height;
    codec_->pix_fmt = format;
    codec_->time_base = AVRational{1, 1};
    codec_->compression_level = std::clamp(settings_.deflateLevel, 0, 9);
    // Frames are already encoded side by side, one per drawing thread.
    codec_->thread_count = 1;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "pred", pngRowFilterName(settings_.filter), 0);
    const int opened = avcodec_open2(codec_, codec, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // Without this, a codec context that failed to open would pass the reuse test on the next
        // call with the same size and format.
        close();
        return failure("the encoder did not open", opened);
    }
    frame_->width = width;
    frame_->height = height;
    frame_->format = format;
    return Result<void>::success();
}

Result<void> PngEncoder::encode(const QImage& image, QByteArray& png) {
    if (image.isNull()) return Result<void>::failure("Could not encode a frame as PNG: the frame is empty");
    const bool alpha = image.hasAlphaChannel();
    // Straight (not premultiplied) alpha, as PNG stores it.
    const QImage::Format layout = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    if (image.format() == layout) {
        rows_ = image;
    } else {
        rows_ = image.convertToFormat(layout);
    }
    // Comes before frame_ is filled, as a change of size or alpha replaces frame_.
    if (auto opened = openFor(rows_.width(), rows_.height(), alpha); !opened) return opened;
    frame_->data[0] = const_cast<uint8_t*>(rows_.constBits());
    // Rows may be padded: 101 RGB pixels take 303 bytes, and QImage starts the next row after 304.
    frame_->linesize[0] = static_cast<int>(rows_.bytesPerLine());
    const int sent = avcodec_send_frame(codec_, frame_);
    // The frame only borrowed the pixels; rows_ is replaced on the next call, so no pointer into
    // it is left behind.
    frame_->data[0] = nullptr;
    if (sent < 0) return failure("the encoder refused the frame", sent);
    // A PNG is a whole file in one packet, so a single fetch per frame is enough.
    const int received = avcodec_receive_packet(codec_, packet_);
    if (received < 0) return failure("the encoder gave no file", received);
    png.resize(packet_->size);  // keeps the buffer of the last file
    std::memcpy(png.data(), packet_->data, static_cast<std::size_t>(packet_->size));
    av_packet_unref(packet_);
    return Result<void>::success();
}

}  // namespace rigwell
