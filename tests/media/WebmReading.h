#pragma once

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QTemporaryFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace rigwell::testing {

// What a written video holds, read back with FFmpeg's own demuxer and decoder.
struct ReadVideo {
    std::string error;  // empty when the file was read through
    std::string container;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    AVRational frameRate{0, 1};
    int videoStreams = 0;
    int audioStreams = 0;
    int frameCount = 0;
    std::vector<std::int64_t> timestamps;  // in frames
    std::vector<QImage> frames;            // only those asked for, RGB32 (ARGB32 with alpha), in order
    std::vector<double> packetSeconds;     // each packet's duration
};

// Colour as a player shows it: chroma interpolated between its samples and
// rounded exactly, so a measured error is the encoder's, not the reader's.
inline constexpr int kDecodedColour = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;

// Called with each kept frame in order instead of storing it, for videos too
// long to hold decoded.
using DecodedFrameSink = std::function<void(int index, const QImage& frame)>;

// Decodes the whole video; keeps the frames whose index is in `keep`, or hands
// them to `sink` when one is given. A decoder named by `decoderName` replaces
// FFmpeg's choice (libvpx, for instance, reads VP8's alpha channel where
// FFmpeg's own decoder drops it).
inline ReadVideo readWebm(const QByteArray& bytes, const std::set<int>& keep = {},
                          const char* decoderName = nullptr, const DecodedFrameSink& sink = {}) {
    ReadVideo video;
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size()) {
        video.error = "cannot write temporary file";
        return video;
    }
    file.flush();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.fileName().toLocal8Bit().constData(), nullptr, nullptr) < 0) {
        video.error = "not a readable container";
        return video;
    }
    avformat_find_stream_info(format, nullptr);
    video.container = format->iformat->name;
    int videoIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* par = format->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++video.videoStreams;
            if (videoIndex < 0) videoIndex = static_cast<int>(i);
        }
        if (par->codec_type == AVMEDIA_TYPE_AUDIO) ++video.audioStreams;
    }
    if (videoIndex < 0) {
        video.error = "no video stream";
        avformat_close_input(&format);
        return video;
    }
    AVStream* stream = format->streams[videoIndex];
    video.codec = stream->codecpar->codec_id;
    video.width = stream->codecpar->width;
    video.height = stream->codecpar->height;
    video.frameRate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;

    const AVCodec* decoder = decoderName ? avcodec_find_decoder_by_name(decoderName) : avcodec_find_decoder(video.codec);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    if (!decoder || avcodec_open2(codec, decoder, nullptr) < 0) {
        video.error = "no decoder";
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        return video;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* toRgb = nullptr;
    const AVRational perFrame = av_inv_q(video.frameRate);
    auto takeFrames = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            const int index = video.frameCount++;
            video.timestamps.push_back(av_rescale_q(frame->best_effort_timestamp, stream->time_base, perFrame));
            if (keep.contains(index)) {
                // VP8's alpha plane (through libvpx), or a GIF's clear colour.
                const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
                const bool alpha = described && (described->flags & AV_PIX_FMT_FLAG_ALPHA);
                QImage image(frame->width, frame->height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
                toRgb = sws_getCachedContext(toRgb, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                             frame->width, frame->height, AV_PIX_FMT_RGB32, kDecodedColour, nullptr, nullptr,
                                             nullptr);
                uint8_t* planes[] = {image.bits()};
                const int strides[] = {static_cast<int>(image.bytesPerLine())};
                sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
                if (sink) sink(index, image);
                else video.frames.push_back(std::move(image));
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == videoIndex) {
            video.packetSeconds.push_back(static_cast<double>(packet->duration) * av_q2d(stream->time_base));
            avcodec_send_packet(codec, packet);
            takeFrames();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(codec, nullptr);
    takeFrames();
    sws_freeContext(toRgb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return video;
}

}  // namespace rigwell::testing
