#include "render/RasterBands.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTransform>

namespace rigwell {
namespace {

// A picture with detail in every pixel, half transparent, so that a seam, a
// row blended twice or a shifted sample shows as a changed pixel.
QImage patternImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256, 128 + (x ^ y) % 100));
    return image;
}

QImage backdrop(int width, int height) {
    QImage surface(width, height, QImage::Format_ARGB32_Premultiplied);
    surface.fill(QColor(20, 30, 40));
    return surface;
}

struct Placement {
    const char* name;
    double x, y, rotation, scale;
    bool clipped;  // the caller has its own clip, which must still hold
};

class DrawImageInBands : public ::testing::TestWithParam<Placement> {};

TEST_P(DrawImageInBands, MatchesOneDrawPixelForPixel) {
    const Placement& p = GetParam();
    const QImage image = patternImage(160, 230);
    auto draw = [&](bool banded) {
        QImage surface = backdrop(400, 420);
        QPainter painter(&surface);
        if (p.clipped) painter.setClipRect(QRect(30, 50, 300, 200));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.translate(p.x, p.y);
        painter.rotate(p.rotation);
        painter.scale(p.scale, p.scale);
        const QRectF target(-80, -115, 160, 230);
        if (banded) {
            drawImageInBands(painter, target, image);
        } else {
            painter.drawImage(target, image);
        }
        // The caller's clip and frame are as they were.
        EXPECT_EQ(painter.hasClipping(), p.clipped);
        EXPECT_NEAR(painter.worldTransform().dx(), QTransform().translate(p.x, p.y).rotate(p.rotation).dx(), 1e-9);
        painter.end();
        return surface;
    };
    const QImage once = draw(false);
    const QImage banded = draw(true);
    // Inside the picture every pixel must match: a seam or a row blended
    // twice changes it. Along the slanted edges the clipped rasteriser may
    // take or leave a single corner pixel differently.
    const QRgb plain = backdrop(1, 1).pixel(0, 0);
    int inside = 0;
    int edge = 0;
    for (int y = 0; y < once.height(); ++y) {
        for (int x = 0; x < once.width(); ++x) {
            if (once.pixel(x, y) == banded.pixel(x, y)) continue;
            ++(once.pixel(x, y) == plain || banded.pixel(x, y) == plain ? edge : inside);
        }
    }
    EXPECT_EQ(inside, 0);
    EXPECT_LE(edge, 4);
}

INSTANTIATE_TEST_SUITE_P(Placements, DrawImageInBands,
                         ::testing::Values(Placement{"upright", 200, 210, 0, 1, false},
                                           Placement{"rotated", 200.3, 207.6, 33, 1.2, false},
                                           Placement{"halfTurn", 190, 215, 180, 1.5, false},
                                           Placement{"pastTheEdges", 200, 200, 71, 2.5, false},
                                           Placement{"insideCallerClip", 201.5, 190.25, -20, 1.4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FillRectInBands, MatchesOneFillOnFractionalEdges) {
    const QColor colour(255, 255, 255, 8);  // faint: a row filled twice would show
    for (const QRectF rect : {QRectF(10.5, 3.25, 1, 700.5), QRectF(0, -20, 3, 900), QRectF(5, 5, 40, 60)}) {
        QImage once = backdrop(60, 800);
        QImage banded = once;
        {
            QPainter painter(&once);
            painter.fillRect(rect, colour);
        }
        {
            QPainter painter(&banded);
            fillRectInBands(painter, rect, colour);
        }
        EXPECT_EQ(once, banded) << rect.top() << " " << rect.height();
    }
}

}  // namespace
}  // namespace rigwell
