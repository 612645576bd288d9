#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "views/timeline/TimelineDiamonds.h"

namespace rigwell {
namespace {

const QColor kKey(0xf5, 0x9e, 0x0b);
const QColor kGround(0x13, 0x13, 0x1a);

QImage ground() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(kGround);
    return image;
}

// What the painter itself draws for the same diamond.
QImage painted(QPointF centre) {
    QImage image = ground();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kKey);
    const double r = 8 * std::sqrt(2.0) / 2;
    const QPointF corners[] = {centre + QPointF(0, -r), centre + QPointF(r, 0), centre + QPointF(0, r),
                               centre + QPointF(-r, 0)};
    p.drawPolygon(corners, 4);
    return image;
}

int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue())});
        }
    }
    return largest;
}

TEST(DiamondStamp, MatchesThePaintedShapeAtEveryOffset) {
    const DiamondStamp stamp(kKey, 8);
    // On a quarter pixel the stamp is exactly what the painter draws.
    for (const double x : {20.0, 20.25, 20.5, 20.75, 3.75}) {
        QImage image = ground();
        stamp.stamp(image, {QPointF(x, 15)}, image.rect());
        EXPECT_EQ(largestDifference(image, painted(QPointF(x, 15))), 0) << x;
    }
    // In between it lands on the nearest quarter: an eighth of a pixel at
    // most, a slight change of edge coverage. The wrong quarter, or a whole
    // pixel off, would differ by far more.
    for (const double x : {20.1, 20.9, 19.62, 21.38}) {
        QImage image = ground();
        stamp.stamp(image, {QPointF(x, 15)}, image.rect());
        EXPECT_LE(largestDifference(image, painted(QPointF(x, 15))), 30) << x;
        EXPECT_EQ(image.pixelColor(static_cast<int>(x), 15), kKey) << x;
    }
}

TEST(DiamondStamp, StaysInsideTheClipAndTheImage) {
    const DiamondStamp stamp(kKey, 8);
    QImage image = ground();
    const QRect clip(10, 5, 20, 20);
    // Centres on the clip's corners, and ones hanging off the image.
    stamp.stamp(image, {QPointF(10, 5), QPointF(30, 25), QPointF(-3, 2), QPointF(41, 29), QPointF(1e12, 5)}, clip);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!clip.contains(x, y)) {
                ASSERT_EQ(image.pixelColor(x, y), kGround) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(image.pixelColor(11, 6), kKey);
    EXPECT_EQ(image.pixelColor(28, 23), kKey);
}

}  // namespace
}  // namespace rigwell
