#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QImage>

#include "render/DecodedImages.h"

namespace {

using namespace rigwell;

QImage filled(QRgb colour) {
    QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(DecodedImages, FindsPicturesByTextWhicheverCopyOfTheTextAsks) {
    const SharedText red = makeSharedText("data:image/png;base64,cmVk");
    const SharedText sameAsRed = makeSharedText(*red);  // equal text, another address
    const SharedText blue = makeSharedText("data:image/png;base64,Ymx1ZQ==");

    DecodedImages images;
    images.insert(red, filled(qRgb(255, 0, 0)));
    ASSERT_NE(images.full(red), nullptr);
    EXPECT_EQ(images.full(sameAsRed), images.full(red));
    EXPECT_EQ(images.full(blue), nullptr);
    EXPECT_EQ(images.forScale(blue, 1), nullptr);
    // A text asked for before its picture arrived is found once it has.
    images.insert(blue, filled(qRgb(0, 0, 255)));
    ASSERT_NE(images.full(blue), nullptr);
    EXPECT_EQ(images.full(blue)->pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(images.full(nullptr), nullptr);

    // A copy answers from its own pictures, not the original's, which may
    // go first: drawing threads each work on a copy.
    const QImage* inOriginal = images.full(red);
    std::optional<DecodedImages> copy(images);
    EXPECT_NE(copy->full(red), inOriginal);
    EXPECT_NE(copy->forScale(sameAsRed, 1), images.forScale(sameAsRed, 1));
    DecodedImages moved(std::move(*copy));
    const QImage* inMoved = moved.full(red);
    copy.reset();
    ASSERT_NE(inMoved, nullptr);
    EXPECT_EQ(moved.full(sameAsRed), inMoved);
    EXPECT_EQ(inMoved->pixel(1, 1), qRgb(255, 0, 0));
}

}  // namespace

namespace {

// The drawers of an export each hold a copy: a picture is halved once for
// all of them, from as many threads as draw, and a level handed out stays
// where it is while more are made.
TEST(DecodedImages, CopiesShareOneSetOfHalvedLevels) {
    const SharedText text = makeSharedText("data:image/png;base64,bGFyZ2U=");
    DecodedImages images;
    QImage large(256, 128, QImage::Format_ARGB32_Premultiplied);
    large.fill(qRgb(0, 200, 0));
    images.insert(text, large);
    DecodedImages copy(images);
    const QImage* half = images.forScale(text, 0.5);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->size(), QSize(128, 64));
    EXPECT_EQ(copy.forScale(text, 0.5), half);
    const QImage* eighth = copy.forScale(text, 0.125);
    ASSERT_NE(eighth, nullptr);
    EXPECT_EQ(eighth->size(), QSize(32, 16));
    EXPECT_EQ(images.forScale(text, 0.5), half) << "the first level stayed in place";
    EXPECT_EQ(images.forScale(text, 0.125), eighth);
    EXPECT_EQ(images.forScale(text, 1), images.full(text));
}

}  // namespace
