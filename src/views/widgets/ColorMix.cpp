/*
 * Blends two colours by weighting each channel with its own colour's alpha, then dividing by the
 * mixed alpha.
 */
#include "views/widgets/ColorMix.h"

#include <algorithm>

namespace rigwell {

QColor mixColor(const QColor& from, const QColor& to, qreal t) {
    t = std::clamp<qreal>(t, 0, 1);
    const qreal alpha = from.alphaF() * (1 - t) + to.alphaF() * t;
    // Nothing is visible here, and the division in channel would be by zero.
    if (alpha <= 0) return QColor(0, 0, 0, 0);
    // From transparent black to opaque white at t 0.5, alpha is 0.5 and red (0 + 0.5) / 0.5 = 1:
    // half-opaque white.
    const auto channel = [&](qreal a, qreal b) {
        return std::clamp((a * from.alphaF() * (1 - t) + b * to.alphaF() * t) / alpha, 0.0, 1.0);
    };
    return QColor::fromRgbF(static_cast<float>(channel(from.redF(), to.redF())),
                            static_cast<float>(channel(from.greenF(), to.greenF())),
                            static_cast<float>(channel(from.blueF(), to.blueF())), static_cast<float>(alpha));
}

}  // namespace rigwell
