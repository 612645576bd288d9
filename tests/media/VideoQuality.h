#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QImage>

namespace rigwell::testing {

// How far a picture's own edge reaches into its surroundings in a decoded
// frame: one macroblock, the reach of shared colour samples, block transforms
// and the loop filter.
inline constexpr int kPictureEdgeReach = 16;

// Peak signal-to-noise ratio over RGB of a decoded frame against the drawn
// one, both 32-bit and of the same size; 99 dB when they are equal.
inline double rgbPsnr(const QImage& drawn, const QImage& decoded) {
    double squared = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(decoded.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            const double dr = qRed(a[x]) - qRed(b[x]), dg = qGreen(a[x]) - qGreen(b[x]),
                         db = qBlue(a[x]) - qBlue(b[x]);
            squared += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = squared / (3.0 * drawn.width() * drawn.height());
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

// Whether two pixels differ by more than `levels` in any colour channel.
inline bool differs(QRgb a, QRgb b, int levels) {
    return std::abs(qRed(a) - qRed(b)) > levels || std::abs(qGreen(a) - qGreen(b)) > levels ||
           std::abs(qBlue(a) - qBlue(b)) > levels;
}

// The largest channel error of a decoded frame where no picture stands in the
// drawn frame nor in the one drawn before it: where both show `base`, at least
// `margin` pixels away from any pixel that differs from it. The margin leaves
// out the pictures' own edges, which share colour samples and block filtering
// with their surroundings; what remains is what a moved picture left behind.
// With `baseEdgeLevels` above zero, the same margin is kept around the base's
// own sharp edges (neighbours more than that many levels apart), which 4:2:0
// colour cannot carry exactly whatever the encoder does.
inline int backdropError(const QImage& base, const QImage& before, const QImage& drawn, const QImage& decoded,
                         int margin, int baseEdgeLevels = 0) {
    const int width = base.width(), height = base.height();
    // Summed-area table of excluded pixels: a window's count in four look-ups.
    std::vector<std::int32_t> sums(static_cast<std::size_t>((width + 1) * (height + 1)), 0);
    auto at = [&](int x, int y) -> std::int32_t& { return sums[static_cast<std::size_t>(y * (width + 1) + x)]; };
    for (int y = 0; y < height; ++y) {
        const auto* b = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        const auto* below = reinterpret_cast<const QRgb*>(base.constScanLine(std::min(y + 1, height - 1)));
        const auto* p = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* d = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        std::int32_t row = 0;
        for (int x = 0; x < width; ++x) {
            bool excluded = ((b[x] ^ p[x]) | (b[x] ^ d[x])) & 0xffffff;
            if (baseEdgeLevels > 0 && !excluded)
                excluded = differs(b[x], b[std::min(x + 1, width - 1)], baseEdgeLevels) ||
                           differs(b[x], below[x], baseEdgeLevels);
            row += excluded ? 1 : 0;
            at(x + 1, y + 1) = at(x + 1, y) + row;
        }
    }
    int largest = 0;
    for (int y = 0; y < height; ++y) {
        const int top = std::max(0, y - margin), bottom = std::min(height, y + margin + 1);
        const auto* d = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        const auto* g = reinterpret_cast<const QRgb*>(decoded.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int left = std::max(0, x - margin), right = std::min(width, x + margin + 1);
            if (at(right, bottom) - at(left, bottom) - at(right, top) + at(left, top) > 0) continue;
            largest = std::max({largest, std::abs(qRed(g[x]) - qRed(d[x])), std::abs(qGreen(g[x]) - qGreen(d[x])),
                                std::abs(qBlue(g[x]) - qBlue(d[x]))});
        }
    }
    return largest;
}

}  // namespace rigwell::testing
