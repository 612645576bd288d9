#include "render/ImageHalving.h"

#include <cmath>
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

}  // namespace rigwell
