#include "render/ImageHalving.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace rigwell {

namespace {
constexpr int kMostHalvings = 31;
}  // namespace

const QImage* halvedForScale(const QImage& full, std::vector<QImage>& halves, double scale) {
    if (!(scale > 0) || scale > 0.5) return &full;
    // Sampling a picture at a fraction of its size reads the whole of it for a
    // few pixels and flickers as it moves; a halved copy is drawn near 1:1.
    // A vanishing scale (a denormal size drawn) asks for endless halvings;
    // no picture has more than its 31 size bits allow.
    const double levels = std::floor(std::log2(1 / scale));
    const int wanted = levels < kMostHalvings ? static_cast<int>(levels) : kMostHalvings;
    const QImage* level = &full;
    for (int k = 1; k <= wanted; ++k) {
        if (level->width() < 2 || level->height() < 2) break;
        if (halves.size() < static_cast<std::size_t>(k)) {
            // Room for every level at once: a level handed out never moves.
            if (halves.capacity() < kMostHalvings) halves.reserve(kMostHalvings);
            QImage half = level->scaled(level->width() / 2, level->height() / 2, Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation);
            if (half.isNull()) break;
            if (half.format() != QImage::Format_ARGB32_Premultiplied)
                half.convertTo(QImage::Format_ARGB32_Premultiplied);
            halves.push_back(std::move(half));
        }
        level = &halves[static_cast<std::size_t>(k - 1)];
    }
    return level;
}

QImage framedCopy(const QImage& picture) {
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage framed(source.width() + 2, source.height() + 2, QImage::Format_ARGB32_Premultiplied);
    if (framed.isNull() || source.isNull()) return {};
    framed.fill(Qt::transparent);
    const auto rowBytes = static_cast<std::size_t>(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(framed.scanLine(y + 1) + 4, source.constScanLine(y), rowBytes);
    return framed;
}

namespace {

// Whether every pixel on the picture's outer ring is fully transparent, as
// the margins of most cut-out art are: sampled smoothly, such a picture
// fades out at its edges by itself.
bool transparentRing(const QImage& picture) {
    if (!picture.hasAlphaChannel() || picture.width() < 1 || picture.height() < 1) return false;
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    for (int x = 0; x <= right; ++x)
        if (qAlpha(picture.pixel(x, 0)) != 0 || qAlpha(picture.pixel(x, bottom)) != 0) return false;
    for (int y = 0; y <= bottom; ++y)
        if (qAlpha(picture.pixel(0, y)) != 0 || qAlpha(picture.pixel(right, y)) != 0) return false;
    return true;
}

}  // namespace

const QImage* framedForScale(const QImage& full, std::vector<QImage>& halves, std::vector<QImage>& framed,
                             double scale) {
    const QImage* level = halvedForScale(full, halves, scale);
    std::size_t index = 0;
    for (std::size_t k = 0; k < halves.size(); ++k) {
        if (&halves[k] == level) index = k + 1;
    }
    // Room for every level at once, as for the halves.
    if (framed.capacity() < kMostHalvings + 1) framed.reserve(kMostHalvings + 1);
    if (framed.size() <= index) framed.resize(index + 1);
    QImage& copy = framed[index];
    if (copy.isNull()) {
        // A level already ringed by transparency is its own framed copy: an
        // empty one-pixel stand-in remembers that without a copy.
        copy = transparentRing(*level) ? QImage(1, 1, QImage::Format_Alpha8) : framedCopy(*level);
    }
    if (copy.format() == QImage::Format_Alpha8) return level;
    return copy.isNull() ? nullptr : &copy;
}

}  // namespace rigwell
