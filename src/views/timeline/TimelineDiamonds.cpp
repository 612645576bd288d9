/*
 * Draws a diamond once per quarter-pixel phase with QPainter, then blends those stored pixels
 * straight into an image at many centres. The constructor fills shapes_; stamp picks a shape by
 * the fraction of a centre's x, clips it and composites it row by row within that row's non-empty
 * span. Vertical positions snap to whole pixels, as only x has phases.
 */
#include "views/timeline/TimelineDiamonds.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace rigwell {

namespace {

// x * a / 255 on all four channels at once, rounded as the raster engine does.
inline quint32 byteMul(quint32 x, quint32 a) {
    // The mask leaves two channels in 16-bit lanes, so a product of up to 255 * 255 cannot spill
    // into its neighbour. Adding the product's own high byte and 0x80 before the shift stands in
    // for dividing by 255: 200 * 255 = 51000, plus 199 and 128 is 51327, and that >> 8 is 200
    // again.
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    // The other two channels; their results already sit in the high byte of each lane, so they are
    // masked without shifting back.
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// Source over destination, both premultiplied.
inline quint32 sourceOver(quint32 dst, quint32 src) {
    const quint32 alpha = src >> 24;
    if (alpha == 255) return src;
    // In premultiplied pixels no channel exceeds its alpha, so this sum stays within 255 per
    // channel and cannot carry over.
    return src + byteMul(dst, 255 - alpha);
}

}  // namespace

DiamondStamp::DiamondStamp(const QColor& colour, double side) {
    const double reach = side * std::sqrt(2.0) / 2;  // centre to corner
    // For a side of 8 the reach is about 5.66, so half_ is 7 and size_ 16. At the largest phase
    // the centre is at 7.75 and the right corner at about 13.41, still inside.
    half_ = static_cast<int>(std::ceil(reach)) + 1;
    size_ = 2 * half_ + 2;  // room for the largest offset
    for (int phase = 0; phase < kPhases; ++phase) {
        QImage image(size_, size_, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const double cx = half_ + static_cast<double>(phase) / kPhases;
        const double cy = half_;
        const QPointF corners[] = {{cx, cy - reach}, {cx + reach, cy}, {cx, cy + reach}, {cx - reach, cy}};
        p.drawPolygon(corners, 4);
        p.end();

        Shape& shape = shapes_[static_cast<std::size_t>(phase)];
        for (int y = 0; y < size_; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            shape.pixels.insert(shape.pixels.end(), line, line + size_);
            // Trims clear pixels from both ends. A wholly clear row ends with from == to, so stamp
            // draws nothing for it.
            int from = 0;
            int to = size_;
            while (from < to && line[from] == 0) ++from;
            while (to > from && line[to - 1] == 0) --to;
            shape.spans.emplace_back(from, to);
        }
    }
}

namespace {

// floor(v) for the values a strip produces, without a library call.
inline int floorToInt(double v) {
    // The cast truncates towards zero, which is too high for negative fractions: -2.3 becomes -2
    // and is corrected to -3.
    const int i = static_cast<int>(v);
    return i > v ? i - 1 : i;
}

}  // namespace

void DiamondStamp::stamp(QImage& image, const std::vector<QPointF>& centres, const QRect& clip) const {
    Q_ASSERT(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
    const QRect bounds = clip & image.rect();
    if (bounds.isEmpty() || centres.empty()) return;
    // bits() detaches a shared image, so it is called once, ahead of the loop.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const QPointF& centre : centres) {
        // Far-off (or not finite) centres cannot touch the image and must not
        // reach the int conversions below.
        if (!(std::abs(centre.x()) < 1e9 && std::abs(centre.y()) < 1e9)) continue;
        // Whole pixels plus the nearest quarter.
        const int quarters = floorToInt(centre.x() * kPhases + 0.5);
        // An x of 10.3 gives 41 quarters, so whole 10 and phase 1. Flooring keeps the phase in
        // 0..3 for negatives too: -0.3 gives -1 quarter, whole -1 and phase 3.
        const int whole = floorToInt(static_cast<double>(quarters) / kPhases);
        const Shape& shape = shapes_[static_cast<std::size_t>(quarters - whole * kPhases)];
        const int left = whole - half_;
        const int top = floorToInt(centre.y() + 0.5) - half_;
        if (left + size_ <= bounds.left() || left > bounds.right() || top + size_ <= bounds.top() ||
            top > bounds.bottom()) {
            continue;
        }
        // The clip in the stamp's own coordinates. QRect's right and bottom are inclusive, hence
        // the + 1 for half-open limits.
        const int xMin = bounds.left() - left;
        const int xMax = bounds.right() + 1 - left;
        const int yMin = bounds.top() - top;
        const int yMax = bounds.bottom() + 1 - top;
        for (int y = std::max(0, yMin); y < std::min(size_, yMax); ++y) {
            const auto [from, to] = shape.spans[static_cast<std::size_t>(y)];
            const int x0 = std::max(from, xMin);
            const int x1 = std::min(to, xMax);
            const quint32* src = shape.pixels.data() + static_cast<std::size_t>(y * size_);
            auto* dst = reinterpret_cast<quint32*>(bits + (top + y) * stride) + left;
            for (int x = x0; x < x1; ++x) dst[x] = sourceOver(dst[x], src[x]);
        }
    }
}

}  // namespace rigwell
