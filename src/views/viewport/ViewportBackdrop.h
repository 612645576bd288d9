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

    static QImage render(QSize size, qreal devicePixelRatio = 1);

private:
    QImage image_;
};

}  // namespace rigwell
