#pragma once

#include <QColor>
#include <QImage>
#include <QtGlobal>
#include <QPointF>
#include <QRect>
#include <array>
#include <utility>
#include <vector>

namespace rigwell {

// Stamps keyframe diamonds (a square turned 45°) straight into an image's
// pixels. A strip holds thousands of them; one painter call each costs more
// than the rest of the strip together. The shape is drawn once, antialiased,
// for each quarter-pixel offset, and stamps land within an eighth of a pixel.
class DiamondStamp {
public:
    DiamondStamp(const QColor& colour, double side);

    // Blends a diamond centred at each of `centres` (image pixels) over the
    // image, inside `clip` only. The image is Format_RGB32 or
    // Format_ARGB32_Premultiplied.
    void stamp(QImage& image, const std::vector<QPointF>& centres, const QRect& clip) const;

private:
    // One rendering of the shape: premultiplied pixels, size x size, and per
    // row the columns [first, second) that are not empty.
    struct Shape {
        std::vector<quint32> pixels;
        std::vector<std::pair<int, int>> spans;
    };
    static constexpr int kPhases = 4;
    std::array<Shape, kPhases> shapes_;  // centred at (half_ + phase / 4, half_)
    int half_ = 0;
    int size_ = 0;
};

}  // namespace rigwell
