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
