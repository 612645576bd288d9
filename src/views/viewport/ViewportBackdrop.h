#pragma once

#include <QImage>
#include <QSize>

namespace rigwell {

// The fixed backdrop behind the viewport's transparent surface: dark fill,
// 40-pixel tiles and a faint violet glow. It ignores the camera, so it is
// drawn once per size and reused.
class ViewportBackdrop {
public:
    const QImage& imageFor(QSize size, qreal devicePixelRatio = 1);

    // Drawn in `bands` bands of rows side by side (0: as many as the
    // processors take, see parallelBandCount); every split gives the same
    // pixels.
    static QImage render(QSize size, qreal devicePixelRatio = 1, int bands = 0);

private:
    QImage image_;
};

}  // namespace rigwell
