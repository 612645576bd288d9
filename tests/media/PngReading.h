/*
 * Decodes one PNG held in memory with libavcodec and hands its pixels back as tightly packed rows.
 * The function opens a decoder, sends it the whole file as one packet, checks the layout of the
 * picture it gets and copies the rows out. The first step that fails leaves its words in one
 * string, and the later steps run while that string is empty, so the FFmpeg objects are freed on
 * one shared path.
 */
#pragma once

#include <QByteArray>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace rigwell::testing {

// The pixels FFmpeg's own PNG decoder reads from a file, as rows of RGBA
// (bytesPerPixel 4) or RGB (3) with no padding; the answer says why it read
// none, empty when it did.
inline std::string decodePngWithFfmpeg(const QByteArray& png, int bytesPerPixel, std::vector<unsigned char>& pixels,
                                       int* width = nullptr, int* height = nullptr) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PNG);
    if (!codec) return "no PNG decoder";
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::string problem;
    if (!context || !packet || !frame || avcodec_open2(context, codec, nullptr) < 0) problem = "the decoder did not open";
    // libavcodec may read a little past the end of its input, so the file is copied into a buffer
    // with the zeroed padding it requires.
    std::vector<uint8_t> padded(static_cast<std::size_t>(png.size()) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(padded.data(), png.constData(), static_cast<std::size_t>(png.size()));
    if (problem.empty()) {
        packet->data = padded.data();
        packet->size = static_cast<int>(png.size());
        if (avcodec_send_packet(context, packet) < 0) problem = "the decoder refused the file";
        else if (avcodec_receive_frame(context, frame) < 0) problem = "the decoder gave no picture";
        // The packet only borrowed the vector's bytes, so it lets go of them before it is freed.
        packet->data = nullptr;
        packet->size = 0;
    }
    if (problem.empty()) {
        const AVPixelFormat expected = bytesPerPixel == 4 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
        // Another layout is reported, not converted, so the caller also learns what kind of PNG
        // was written.
        if (frame->format != expected) {
            problem = "decoded as pixel format " + std::to_string(frame->format);
        } else {
            const std::size_t rowBytes = static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(bytesPerPixel);
            pixels.resize(rowBytes * static_cast<std::size_t>(frame->height));
            // FFmpeg may pad its rows, so linesize steps through the source and rowBytes through
            // the result.
            for (int y = 0; y < frame->height; ++y)
                std::memcpy(pixels.data() + rowBytes * static_cast<std::size_t>(y),
                            frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0], rowBytes);
            if (width) *width = frame->width;
            if (height) *height = frame->height;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return problem;
}

}  // namespace rigwell::testing
