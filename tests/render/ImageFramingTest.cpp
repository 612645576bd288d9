/*
 * Checks the copies of a picture that carry a one-pixel transparent border, made for a drawing
 * scale. The caller owns the two vectors that hold the halved and the framed levels, and passes
 * the same pair again to get back the copies already made. The tests compare addresses as well as
 * pixels, because callers hold on to the returned pointers.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QImage>

#include "render/ImageHalving.h"

namespace rigwell {
namespace {

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(ImageFraming, AnOpaquePictureGetsATransparentRingAndKeepsItsPixels) {
    QImage picture = filled(6, 4, QColor(200, 30, 40));
    picture.setPixelColor(2, 1, QColor(0, 255, 0));
    std::vector<QImage> halves, framed;
    // The border adds one pixel on each side, so 6 x 4 becomes 8 x 6 and the green pixel at (2, 1)
    // moves to (3, 2).
    const QImage* copy = framedForScale(picture, halves, framed, 1.0);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->size(), QSize(8, 6));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool ring = x == 0 || y == 0 || x == 7 || y == 5;
            EXPECT_EQ(copy->pixel(x, y), ring ? 0u : picture.pixel(x - 1, y - 1)) << x << ", " << y;
        }
    }
    // Asked again, the same copy.
    EXPECT_EQ(framedForScale(picture, halves, framed, 0.9), copy);
}

TEST(ImageFraming, EachLevelIsFramedOnceAndStaysWhereItIs) {
    const QImage picture = filled(64, 32, QColor(10, 20, 200));
    std::vector<QImage> halves, framed;
    const QImage* whole = framedForScale(picture, halves, framed, 1.0);
    // Asked for before the half size on purpose, so that a level in between is framed after a
    // smaller one was handed out.
    const QImage* quarter = framedForScale(picture, halves, framed, 0.25);  // halved twice: 16 x 8
    const QImage* half = framedForScale(picture, halves, framed, 0.5);
    ASSERT_TRUE(whole && quarter && half);
    EXPECT_EQ(whole->size(), QSize(66, 34));
    EXPECT_EQ(half->size(), QSize(34, 18));
    EXPECT_EQ(quarter->size(), QSize(18, 10));
    // Levels made later moved none of those handed out earlier.
    EXPECT_EQ(framedForScale(picture, halves, framed, 1.0), whole);
    EXPECT_EQ(framedForScale(picture, halves, framed, 0.25), quarter);
    EXPECT_EQ(quarter->pixelColor(5, 5).rgb(), QColor(10, 20, 200).rgb());
}

TEST(ImageFraming, APictureRingedByTransparencyIsItsOwnFrame) {
    QImage picture = filled(10, 10, Qt::transparent);
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 9; ++x) picture.setPixelColor(x, y, QColor(255, 0, 0));
    std::vector<QImage> halves, framed;
    EXPECT_EQ(framedForScale(picture, halves, framed, 1.0), &picture);
    // One opaque pixel on the ring is enough to need a frame.
    picture.setPixelColor(9, 4, QColor(255, 0, 0));
    // The picture has changed, so it gets empty vectors; the first pair belongs to its old pixels.
    std::vector<QImage> otherHalves, otherFramed;
    const QImage* copy = framedForScale(picture, otherHalves, otherFramed, 1.0);
    ASSERT_NE(copy, &picture);
    EXPECT_EQ(copy->size(), QSize(12, 12));
}

}  // namespace
}  // namespace rigwell
