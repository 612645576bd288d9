#pragma once

#include <QByteArray>
#include <QImage>

#include "base/Result.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace rigwell {

// Writes images as PNG through FFmpeg's encoder: each row filtered by its
// left neighbour ("sub") and deflated at level 4, which on drawn frames
// writes files within a few percent of libpng's adaptive filters at zlib's
// default level in well under half the time. Images with an alpha channel
// give RGBA files, the others RGB; the pixels read back exactly. One encoder
// serves one thread at a time and keeps its buffers from image to image.
class PngEncoder {
public:
    PngEncoder() = default;
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;
    ~PngEncoder();

    // Replaces `png` with the file's bytes.
    Result<void> encode(const QImage& image, QByteArray& png);

private:
    Result<void> openFor(int width, int height, bool alpha);
    void close();

    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    QImage rows_;  // the image in the encoder's byte order
};

}  // namespace rigwell
