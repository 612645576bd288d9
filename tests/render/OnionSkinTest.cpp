/*
 * Draws bones as translucent ghosts onto small images and checks single pixels against the colour
 * that one layer of the tint must give. Lines of one ghost may cross without getting darker, while
 * the joints' dots form a second layer on top. The last test compares whole images with a
 * reference drawn by Qt alone. Where a painter is opened in a block of its own, the block's end
 * finishes the drawing before the pixels are read.
 */
#include "render/OnionSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QPainter>

namespace rigwell {
namespace {

// World and logical coordinates are the same here, so the pixels to sample can be read off the
// bones' positions.
const WorldToScreen kIdentity = [](double x, double y) { return Point{x, y}; };
const QColor kGround(8, 8, 16);
const QColor kTint(239, 68, 68, 150);

Bone posed(double x, double y, double rotation, double length) {
    Bone bone;
    bone.length = length;
    bone._wx = x;
    bone._wy = y;
    bone._wrot = rotation;
    return bone;
}

// Width and height are logical. With a ratio of 2, a 100 x 50 surface has 200 x 100 pixels, and
// pixelColor() counts in those.
QImage ground(int width, int height, qreal ratio = 1) {
    QImage surface(QSize(width, height) * ratio, QImage::Format_RGB32);
    surface.setDevicePixelRatio(ratio);
    surface.fill(kGround);
    return surface;
}

// The tint laid once over the ground.
QColor tintOverGround(const QColor& tint) {
    // Normal blending by hand: the tint's alpha of 150 is about 0.59, so its red of 239 over 8
    // gives about 144.
    const double a = tint.alphaF();
    return QColor::fromRgbF(static_cast<float>(tint.redF() * a + kGround.redF() * (1 - a)),
                            static_cast<float>(tint.greenF() * a + kGround.greenF() * (1 - a)),
                            static_cast<float>(tint.blueF() * a + kGround.blueF() * (1 - a)));
}

// The sum over the three channels, so a limit of 6 allows about 2 levels in each.
int difference(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(OnionGhostPainter, CoversEachPixelOnceWhereBonesCrossOrOverlap) {
    // A horizontal bone, a vertical one crossing its middle, and a third lying
    // along the first's right half.
    const std::vector<Bone> bones{posed(20, 50, 0, 100), posed(70, 10, 90, 80), posed(70, 50, 0, 40)};
    QImage surface = ground(150, 100);
    {
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::Antialiasing, true);
        OnionGhostPainter ghosts;
        ghosts.draw(painter, bones, kIdentity, kTint);
    }
    const QColor once = tintOverGround(kTint);
    EXPECT_LE(difference(surface.pixelColor(45, 50), once), 6) << "a line alone";
    EXPECT_LE(difference(surface.pixelColor(70, 30), once), 6) << "the vertical line alone";
    // Laying the tint on twice would raise red from about 144 to about 200, far past the limit.
    EXPECT_LE(difference(surface.pixelColor(90, 50), once), 6) << "where two lines lie on each other";
    EXPECT_LE(difference(surface.pixelColor(70, 70), once), 6) << "below the crossing";
    EXPECT_LE(difference(surface.pixelColor(120, 50), once), 6) << "the round end at the tip";
    EXPECT_EQ(surface.pixelColor(45, 60), kGround) << "beside the line";
    EXPECT_EQ(surface.pixelColor(122, 50), kGround) << "past the round end";
    // A joint shows over its line, a shade stronger.
    const QColor joint = surface.pixelColor(21, 50);
    // This pixel is covered by the line as well as by the dot, so it gets the tint twice.
    EXPECT_GT(joint.red(), once.red() + 20);
    // Three pixels above the line's middle is beyond the line's half width of 1.5 but inside the
    // dot's radius of 3.5.
    EXPECT_LE(difference(surface.pixelColor(20, 47), tintOverGround(kTint)), 6) << "the joint's dot off the line";
}

TEST(OnionGhostPainter, LeavesNothingOfAnEarlierGhostBehind) {
    // One painter draws a large ghost, then a small one: on a fresh surface the
    // small one must look exactly as when drawn alone.
    const std::vector<Bone> large{posed(5, 5, 30, 150), posed(140, 10, 120, 100)};
    const std::vector<Bone> small{posed(60, 60, 0, 20)};
    // Used for both ghosts, so whatever it keeps from the large one could show up in the small
    // one.
    OnionGhostPainter shared;
    {
        QImage scratch = ground(150, 100);
        QPainter painter(&scratch);
        shared.draw(painter, large, kIdentity, kTint);
    }
    const auto drawSmall = [&](OnionGhostPainter& ghosts) {
        QImage surface = ground(150, 100);
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::Antialiasing, true);
        ghosts.draw(painter, small, kIdentity, QColor(34, 197, 94, 90));
        // Ends the painting before the image is handed out, as the painter would otherwise still
        // be active on it.
        painter.end();
        return surface;
    };
    OnionGhostPainter fresh;
    const QImage alone = drawSmall(fresh);
    EXPECT_EQ(drawSmall(shared), alone);
    // Two blank images would be equal as well, so the ghost has to have left something.
    EXPECT_NE(alone, ground(150, 100));
}

TEST(OnionGhostPainter, FollowsTheSurfacesPixelDensityAndSkipsBonesOffIt) {
    // One bone on the surface, one just outside it and one extremely far away; the last two must
    // neither show nor disturb the first.
    const std::vector<Bone> bones{posed(10, 20, 0, 60), posed(-500, -500, 0, 60), posed(1e9, 0, 0, 60)};
    QImage surface = ground(100, 50, 2);
    {
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::Antialiasing, true);
        OnionGhostPainter ghosts;
        ghosts.draw(painter, bones, kIdentity, kTint);
    }
    // Logical (40, 20) is device (80, 40); the line is 3 logical pixels thick.
    EXPECT_LE(difference(surface.pixelColor(80, 40), tintOverGround(kTint)), 6);
    // The line covers 6 device rows, 37 to 42, so this is its outermost row, and row 46 below is
    // clear of it.
    EXPECT_LE(difference(surface.pixelColor(80, 37), tintOverGround(kTint)), 6);
    EXPECT_EQ(surface.pixelColor(80, 46), kGround);
    EXPECT_EQ(surface.pixelColor(160, 40), kGround) << "past the tip at logical x 70";
}

// The ghost drawn the plain way: the line with its round tip, then the joint's
// dot, each sheet drawn opaque by Qt and laid on with the colour's opacity.
QImage plainGhost(const Bone& bone, const QColor& tint, QSize size, qreal ratio) {
    QImage surface = ground(size.width(), size.height(), ratio);
    // The marks are drawn opaque and the alpha is applied to the finished sheet, so a line and its
    // round tip that overlap are not blended twice.
    QColor opaque = tint;
    opaque.setAlpha(255);
    const QPointF joint(bone._wx, bone._wy);
    const Point tipPoint = boneTip(bone);
    const QPointF tip(tipPoint.x, tipPoint.y);
    const auto sheet = [&](const auto& marks) {
        QImage layer(surface.size(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing, true);
        marks(painter);
        painter.end();
        QPainter onto(&surface);
        onto.setOpacity(tint.alphaF());
        onto.drawImage(QPointF(0, 0), layer);
    };
    sheet([&](QPainter& painter) {
        // A flat cap keeps the line from reaching past the joint. The round end is wanted at the
        // tip alone and is added as a circle of half the pen's width.
        painter.setPen(QPen(opaque, 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(joint, tip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(opaque);
        painter.drawEllipse(tip, 1.5, 1.5);
    });
    // A sheet of its own, laid on after the first, which makes the joint stronger where it covers
    // the line.
    sheet([&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(opaque);
        painter.drawEllipse(joint, 3.5, 3.5);
    });
    return surface;
}

TEST(OnionGhostPainter, DotsAnywhereBetweenPixelsLookAsQtDrawsThem) {
    // The dots are stamped from masks drawn at a few positions between pixels;
    // wherever a joint or tip falls, every pixel must stay within a few levels
    // of Qt's own drawing, at either pixel density.
    struct Case {
        double x, y, rotation;
        qreal ratio;
    };
    const Case cases[] = {{20, 20, 0, 1},       {20.5, 20.5, 90, 1},  {20.3, 19.85, 33, 1},
                          {21.07, 20.61, -140, 1}, {20.26, 20.71, 215, 2}, {19.9, 21.4, 61, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " at " << c.ratio << "x");
        // The odd length puts the tip between pixels too, even where the joint is on whole
        // numbers: from (20, 20) at 0 degrees it falls at 29.3.
        const Bone bone = posed(c.x, c.y, c.rotation, 9.3);
        QImage surface = ground(40, 40, c.ratio);
        {
            QPainter painter(&surface);
            painter.setRenderHint(QPainter::Antialiasing, true);
            OnionGhostPainter ghosts;
            ghosts.draw(painter, {bone}, kIdentity, kTint);
        }
        const QImage expected = plainGhost(bone, kTint, QSize(40, 40), c.ratio);
        int worst = 0, touched = 0;
        for (int y = 0; y < surface.height(); ++y) {
            for (int x = 0; x < surface.width(); ++x) {
                const QColor got = surface.pixelColor(x, y), want = expected.pixelColor(x, y);
                worst = std::max({worst, std::abs(got.red() - want.red()), std::abs(got.green() - want.green()),
                                  std::abs(got.blue() - want.blue())});
                // Counted on the reference image, and compared below with 40 pixels at ratio 1 or
                // 160 at ratio 2, as the area grows with the square of the ratio.
                touched += want != kGround;
            }
        }
        EXPECT_LE(worst, 3);
        EXPECT_GT(touched, 40 * c.ratio * c.ratio) << "the ghost is drawn at all";
    }
}

}  // namespace
}  // namespace rigwell
