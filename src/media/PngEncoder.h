#pragma once

#include <QByteArray>
#include <QImage>

#include "base/Result.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace rigwell {

// How each row is predicted before it is deflated (FFmpeg's "pred"): from
// nothing, its left neighbour, the row above, their average, Paeth's
// choice of the three, or the best of these chosen row by row.
enum class PngRowFilter { None, Sub, Up, Average, Paeth, Mixed };

struct PngSettings {
    PngRowFilter filter = PngRowFilter::Sub;
    int deflateLevel = 4;  // zlib's 0 (stored) .. 9
};

// FFmpeg's name of the filter: "none", "sub", "up", "avg", "paeth", "mixed".
const char* pngRowFilterName(PngRowFilter filter);

// Writes images as PNG through FFmpeg's encoder, by default each row
// filtered by its left neighbour ("sub") and deflated at level 4, which on
// drawn frames writes files within a few percent of libpng's adaptive
// filters at zlib's default level in well under half the time. Images with
// an alpha channel give RGBA files, the others RGB; the pixels read back
// exactly whatever the settings. One encoder serves one thread at a time and
// keeps its buffers from image to image.
class PngEncoder {
public:
    explicit PngEncoder(PngSettings settings = {}) : settings_(settings) {}
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;
    ~PngEncoder();

    // Replaces `png` with the file's bytes.
    Result<void> encode(const QImage& image, QByteArray& png);

private:
    Result<void> openFor(int width, int height, bool alpha);
    void close();

    PngSettings settings_;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    QImage rows_;  // the image in the encoder's byte order
};

}  // namespace rigwell
