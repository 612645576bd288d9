/*
 * Draws grid, bone markers, background pictures and attachments onto small images and checks
 * single pixels for colour and alpha. The surfaces start transparent, so alpha 0 means that
 * nothing was drawn there. Most tests map world to screen one to one, which lets positions and
 * sizes be worked out by hand from the drawing rules. Pictures for attachments come from the
 * shared ImageCache, either inserted beforehand or decoded while the test waits. Painters are
 * ended, mostly by closing a block, before the pixels are examined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include "render/AttachmentDrawing.h"
#include "render/BoneIndicator.h"
#include "render/CoverImage.h"
#include "render/Grid.h"
#include "render/ImageCache.h"
#include "render/ImageTestSupport.h"

namespace rigwell {
namespace {

using testing::freshColor;
using testing::near;
using testing::pixelAt;
using testing::transparentSurface;

// World and screen coincide, so expectations read as plain pixel positions.
const WorldToScreen kIdentity = [](double x, double y) { return Point{x, y}; };

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// ---- grid and origin cross ----

struct GridCase {
    double cameraX, cameraY, zoom;
    std::vector<int> columns;  // expected vertical lines on a 200 x 100 surface
    std::vector<int> rows;     // expected horizontal lines
};

class GridLines : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridLines, FallOnWorldMultiplesOf40) {
    const GridCase& c = GetParam();
    QImage surface = transparentSurface(200, 100);
    {
        // The block ends the painter before the pixels are read below.
        QPainter painter(&surface);
        drawGrid(painter, c.cameraX, c.cameraY, c.zoom, 200, 100);
    }
    // Probe along a row and a column that no line of the other direction crosses.
    auto isRow = [&](int y) { return std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end(); };
    auto isColumn = [&](int x) { return std::find(c.columns.begin(), c.columns.end(), x) != c.columns.end(); };
    // Looks for a row free of horizontal lines and a column free of vertical ones, so the scans
    // meet lines of one direction and no crossings. With rows 10, 50 and 90, row 0 serves; at zoom
    // 0.1 column 0 is a line, so column 1 is used.
    int probeRow = 0;
    while (isRow(probeRow)) ++probeRow;
    int probeColumn = 0;
    while (isColumn(probeColumn)) ++probeColumn;

    for (int x = 0; x < 200; ++x) {
        const int alpha = alphaAt(surface, x, probeRow);
        if (isColumn(x)) {
            // 3% of 255 is 7.65, hence 8 with a little room for rounding.
            EXPECT_NEAR(alpha, 8, 2) << "column " << x;  // white at 3%
        } else {
            EXPECT_EQ(alpha, 0) << "column " << x;
        }
    }
    for (int y = 0; y < 100; ++y) {
        const int alpha = alphaAt(surface, probeColumn, y);
        if (isRow(y)) {
            EXPECT_NEAR(alpha, 8, 2) << "row " << y;
        } else {
            EXPECT_EQ(alpha, 0) << "row " << y;
        }
    }
}

// A line passes through the world origin, which lies at half the surface size minus camera times
// zoom, and others follow every 40 times zoom pixels. With the camera at 0 and zoom 1 the first
// column is 100 rem 40 = 20 and the first row 50 rem 40 = 10.
INSTANTIATE_TEST_SUITE_P(
    Cameras, GridLines,
    ::testing::Values(
        GridCase{0, 0, 1, {20, 60, 100, 140, 180}, {10, 50, 90}},
        // Step 80: x0 = (100 - 30) rem 80 = 70, y0 = (50 + 14) rem 80 = 64.
        GridCase{15, -7, 2, {70, 150}, {64}},
        // A negative start lies off the surface: (100 - 310) rem 40 = -10.
        GridCase{310, 0, 1, {30, 70, 110, 150, 190}, {10, 50, 90}},
        // Zoom 0.1: lines 4 pixels apart.
        GridCase{0, 0, 0.1, [] { std::vector<int> v; for (int x = 0; x < 200; x += 4) v.push_back(x); return v; }(),
                 [] { std::vector<int> v; for (int y = 2; y < 100; y += 4) v.push_back(y); return v; }()},
        // Zoom 10: 400 pixels apart, only the one through the centre shows.
        GridCase{0, 0, 10, {100}, {50}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(OriginCross, ArmsAre20PixelsAtEveryZoom) {
    for (double zoom : {0.1, 1.0, 10.0}) {
        QImage surface = transparentSurface(100, 100);
        {
            QPainter painter(&surface);
            // The origin lands on (50, 40) whatever the zoom.
            drawOriginCross(painter, [zoom](double x, double y) { return Point{x * zoom + 50, y * zoom + 40}; });
        }
        // Where the two strokes cross they blend twice.
        EXPECT_NEAR(alphaAt(surface, 50, 40), 58, 3);
        // One stroke leaves an alpha of about 31, and a second over it adds 31 * (1 - 31/255),
        // which gives the 58 above. The offsets end at -20 and 19 because a pixel is named by its
        // left or top edge: the arm covers 30 to 70, and pixel 69 is the last one inside.
        for (int d : {-20, -10, -1, 1, 10, 19}) {
            EXPECT_NEAR(alphaAt(surface, 50 + d, 40), 31, 2) << "zoom " << zoom << " x " << d;
            EXPECT_NEAR(alphaAt(surface, 50, 40 + d), 31, 2) << "zoom " << zoom << " y " << d;
        }
        // Two pixels past the end of the arm, which leaves room for a softened edge.
        EXPECT_EQ(alphaAt(surface, 50 + 22, 40), 0);
        EXPECT_EQ(alphaAt(surface, 50 - 22, 40), 0);
        EXPECT_EQ(alphaAt(surface, 50, 40 + 22), 0);
    }
}

// ---- joint markers ----

Bone boneAt(double x, double y, double rotation = 0, const char* name = "hip") {
    Bone bone;
    bone.id = 1;
    bone.name = name;
    // Writes the world position and rotation directly. The drawing code is tested without first
    // computing a pose, so the local x, y and rotation keep their defaults.
    bone._wx = x;
    bone._wy = y;
    bone._wrot = rotation;
    return bone;
}

// The defaults describe an unkeyed bone in setup mode under the Pose tool, so each test names just
// the state it is about.
QImage drawMarker(const Bone& bone, const Skin* skin, bool selected, bool hovered, Tool tool = Tool::Pose,
                  EditorMode mode = EditorMode::Setup, bool keyed = false) {
    QImage surface = transparentSurface(120, 100);
    QPainter painter(&surface);
    drawBoneIndicator(painter, bone, skin, selected, hovered, tool, mode, keyed, kIdentity);
    return surface;
}

struct MarkerCase {
    const char* name;
    bool selected, hovered;
    // Empty means a bone without a skin, which is passed to the drawing code as a null pointer.
    std::optional<Skin> skin;
    QColor color;
    int radius;
};

class MarkerLook : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerLook, ColourAndRadius) {
    const MarkerCase& c = GetParam();
    const QImage surface = drawMarker(boneAt(50, 50), c.skin ? &*c.skin : nullptr, c.selected, c.hovered);
    // The disc at 70%, the ring (radius +-1) solid, nothing beyond it.
    QColor fill = c.color;
    fill.setAlpha(qRound(0.7 * 255));
    EXPECT_TRUE(near(pixelAt(surface, 50, 50), fill)) << pixelAt(surface, 50, 50).name(QColor::HexArgb).toStdString();
    // For radius 6 the ring covers 55 to 57 to the right of the centre, so pixel 56 is solid and
    // pixel 58 clear. Upwards and to the left a pixel's number is its far edge, so the offsets are
    // one larger: row 43 is still ring and column 41 is clear.
    EXPECT_TRUE(near(pixelAt(surface, 50 + c.radius, 50), c.color))
        << pixelAt(surface, 50 + c.radius, 50).name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(near(pixelAt(surface, 50, 50 - c.radius - 1), c.color));
    EXPECT_EQ(alphaAt(surface, 50 + c.radius + 2, 50), 0);
    EXPECT_EQ(alphaAt(surface, 50 - c.radius - 3, 50), 0);
}

// Selection outranks hovering, and hovering outranks the skin colour. A skin whose colour is empty
// or cannot be read falls back to the same amber as no skin. Selection alone enlarges the disc,
// from 6 to 8.
INSTANTIATE_TEST_SUITE_P(
    States, MarkerLook,
    ::testing::Values(MarkerCase{"skinColour", false, false, Skin{3, "blue", "#1e40af"}, QColor("#1e40af"), 6},
                      MarkerCase{"noSkin", false, false, std::nullopt, QColor("#f59e0b"), 6},
                      MarkerCase{"emptySkinColour", false, false, Skin{3, "blank", ""}, QColor("#f59e0b"), 6},
                      MarkerCase{"unreadableSkinColour", false, false, Skin{3, "odd", "banana"}, QColor("#f59e0b"), 6},
                      MarkerCase{"hovered", false, true, Skin{3, "blue", "#1e40af"}, QColor("#06b6d4"), 6},
                      MarkerCase{"selected", true, false, Skin{3, "blue", "#1e40af"}, QColor("#7c3aed"), 8},
                      MarkerCase{"selectedWinsOverHovered", true, true, std::nullopt, QColor("#7c3aed"), 8}),
    [](const auto& info) { return std::string(info.param.name); });

bool anyInk(const QImage& image, const QRect& area) {
    // QRect's bottom() and right() name the last row and column inside the rectangle, so the loops
    // include them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (alphaAt(image, x, y) > 0) return true;
    return false;
}

TEST(MarkerLabel, OnlySelectedOrHoveredBonesShowTheirName) {
    // The label's baseline starts at (c.x + 10, c.y - 10).
    const QRect labelArea(60, 32, 40, 8);
    // The area covers columns 60 to 99 and rows 32 to 39, just above the baseline. It starts
    // beyond the ring of a selected bone, which ends at 50 + 8 + 1 = 59, so ink found here belongs
    // to the name.
    EXPECT_TRUE(anyInk(drawMarker(boneAt(50, 50), nullptr, true, false), labelArea));
    EXPECT_TRUE(anyInk(drawMarker(boneAt(50, 50), nullptr, false, true), labelArea));
    EXPECT_FALSE(anyInk(drawMarker(boneAt(50, 50), nullptr, false, false), labelArea));
    // Nothing of the text hangs below its baseline for a name without descenders.
    EXPECT_FALSE(anyInk(drawMarker(boneAt(50, 50), nullptr, true, false), QRect(60, 42, 40, 4)));
}

TEST(MarkerKeyRings, RingAt12AndDotRingAt5InAnimateMode) {
    const QColor amber("#f59e0b");
    const QImage animate = drawMarker(boneAt(50, 50), nullptr, false, false, Tool::Pose, EditorMode::Animate, true);
    // 62 and 38 are the centre plus and minus 12, where the outer ring runs, well outside the
    // normal disc of radius 6.
    EXPECT_TRUE(near(pixelAt(animate, 62, 50), amber));
    EXPECT_TRUE(near(pixelAt(animate, 50, 38), amber));
    // The inner circle of radius 5 covers the disc's centre ring area.
    EXPECT_TRUE(near(pixelAt(animate, 50, 45), amber));

    const QImage unkeyed = drawMarker(boneAt(50, 50), nullptr, false, false, Tool::Pose, EditorMode::Animate, false);
    // The mode is still Animate, so it takes a key on the bone, not the mode alone, to bring up
    // the outer ring.
    EXPECT_EQ(alphaAt(unkeyed, 62, 50), 0);
}

TEST(MarkerRotateArc, CentredOnTheBoneDirectionClockwise) {
    const QColor amber("#f59e0b");
    // World rotation 90 points down the screen.
    const QImage down = drawMarker(boneAt(50, 50, 90), nullptr, true, false, Tool::Rotate);
    // The arc is probed 28 pixels from the bone: (50, 78) lies straight below it, in the bone's
    // direction, and (50, 22) on the opposite side must be empty.
    EXPECT_TRUE(near(pixelAt(down, 50, 78), amber)) << pixelAt(down, 50, 78).name(QColor::HexArgb).toStdString();
    EXPECT_EQ(alphaAt(down, 50, 22), 0);
    EXPECT_EQ(alphaAt(down, 78, 50), 0);  // one radian of arc does not reach the +x axis

    // Not selected, or another tool: no arc.
    EXPECT_EQ(alphaAt(drawMarker(boneAt(50, 50, 90), nullptr, false, false, Tool::Rotate), 50, 78), 0);
    EXPECT_EQ(alphaAt(drawMarker(boneAt(50, 50, 90), nullptr, true, false, Tool::Move), 50, 78), 0);
}

TEST(MarkerPlacement, FractionalPositionsMatchADirectDrawing) {
    // A rotated painter cannot reuse pre-drawn markers and draws each one
    // itself; a translating painter copies them. Both must land alike.
    for (const QPointF at : {QPointF(50.5, 50.25), QPointF(50.9, 49.95), QPointF(50.1, 50.6)}) {
        // The fractions place the marker between whole pixels, where copying a finished picture
        // and drawing directly are likeliest to differ.
        const Bone bone = boneAt(at.x(), at.y(), 0, "knee");
        const Skin skin{2, "s", "#22c55e"};
        QImage copied = transparentSurface(120, 100);
        QImage drawn = transparentSurface(120, 100);
        {
            QPainter painter(&copied);
            drawBoneIndicator(painter, bone, &skin, false, true, Tool::Pose, EditorMode::Animate, true, kIdentity);
        }
        {
            QPainter painter(&drawn);
            painter.rotate(360);  // the same place, but not a plain translation
            drawBoneIndicator(painter, bone, &skin, false, true, Tool::Pose, EditorMode::Animate, true, kIdentity);
        }
        long total = 0;
        int worst = 0;
        for (int y = 30; y < 70; ++y) {
            for (int x = 30; x < 70; ++x) {
                const QRgb a = copied.pixel(x, y), b = drawn.pixel(x, y);
                // A pixel's difference is the largest gap in any of its four channels, so a shift
                // in one channel cannot be averaged away by the others.
                const int d = std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                        std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                total += d;
            }
        }
        // Soft edges may differ clearly in single pixels, so one pixel may be off by up to 48. The
        // mean over the 40 x 40 window, 1600 pixels, must stay within 2, which rules out a shift
        // of the whole marker.
        EXPECT_LE(worst, 48) << at.x() << "," << at.y();
        EXPECT_LE(total / 1600.0, 2.0) << at.x() << "," << at.y();
    }
}

TEST(MarkerNonFinite, DrawsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One bad coordinate is enough, even though the bone is both selected and hovered and would
    // otherwise get a name as well.
    const QImage surface = drawMarker(boneAt(nan, 50), nullptr, true, true);
    EXPECT_FALSE(anyInk(surface, surface.rect()));
}

// ---- background cover ----

TEST(CoverRect, FillsTheSurfaceCentredAndCropped) {
    // The larger of the two ratios wins, so no part stays uncovered: 1920/1000 = 1.92 beats 1.08,
    // giving 1920 x 1920, and centring puts the top at (1080 - 1920) / 2 = -420.
    EXPECT_EQ(coverRect(QSizeF(1000, 1000), QSizeF(1920, 1080)), QRectF(0, -420, 1920, 1920));
    EXPECT_EQ(coverRect(QSizeF(200, 100), QSizeF(100, 100)), QRectF(-50, 0, 200, 100));
    EXPECT_EQ(coverRect(QSizeF(50, 200), QSizeF(100, 100)), QRectF(0, -150, 100, 400));
    // A picture without width has no usable ratio, so the result is a null rectangle.
    EXPECT_TRUE(coverRect(QSizeF(0, 10), QSizeF(100, 100)).isNull());
}

TEST(CoverImage, DrawsAtOpacityOverTheWholeSurface) {
    // Left half red, right half blue; a 200 x 100 picture on a 100 x 100
    // surface shows the middle half of it.
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The temporary painter ends with this statement, so the picture is complete before it is
    // drawn.
    QPainter(&picture).fillRect(100, 0, 100, 100, Qt::blue);
    QImage surface = transparentSurface(100, 100);
    {
        QPainter painter(&surface);
        drawCoverImage(painter, picture, QSizeF(100, 100), 0.3);
        // The opacity must be put back, or whatever the caller paints next would be faint too.
        EXPECT_EQ(painter.opacity(), 1.0);
    }
    // 0.3 * 255 is 76.5, hence alpha 77. The picture is shifted left by 50, so surface column 10
    // shows picture column 60, which is red, and column 90 shows column 140, which is blue.
    EXPECT_TRUE(near(pixelAt(surface, 10, 50), QColor(255, 0, 0, 77)));
    EXPECT_TRUE(near(pixelAt(surface, 90, 50), QColor(0, 0, 255, 77)));
    EXPECT_TRUE(near(pixelAt(surface, 0, 0), QColor(255, 0, 0, 77)));
    EXPECT_TRUE(near(pixelAt(surface, 99, 99), QColor(0, 0, 255, 77)));
}

// ---- attachments ----

// An attachment whose picture is already decoded: a solid block.
Attachment cachedAttachment(int width, int height, const QColor& color) {
    Attachment attachment;
    attachment.slotId = 1;
    attachment.name = "arm";
    // The text encodes freshColor() and not the wanted colour, because it merely serves as the
    // cache key. The cache is one shared instance, so attachments of equal size need different
    // texts to keep their pictures apart.
    attachment.imageData = testing::pngDataUrl(testing::solidImage(width, height, freshColor()));
    attachment.width = width;
    attachment.height = height;
    // Storing the picture up front makes the first draw find it, with no decoding to wait for.
    ImageCache::instance().insert(attachment.imageData, testing::solidImage(width, height, color));
    return attachment;
}

struct MirrorCase {
    const char* name;
    double boneScaleX, attachmentScaleX, boneRotation;
    QPoint expectedCentre;   // where the image's centre lands
    QPoint expectedEmpty;    // the unmirrored position, left empty
};

class AttachmentPlacement : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(AttachmentPlacement, OffsetFollowsMirrorAndRotation) {
    const MirrorCase& c = GetParam();
    Attachment attachment = cachedAttachment(40, 20, Qt::red);  // drawn 20 x 10 at scale +-1
    // An offset along x alone, so its direction on screen shows how mirroring and rotation act on
    // it.
    attachment.x = 30;
    attachment.scaleX = c.attachmentScaleX;
    Bone bone = boneAt(100, 100, c.boneRotation);
    bone.scaleX = c.boneScaleX;

    QImage surface = transparentSurface(200, 200);
    {
        QPainter painter(&surface);
        drawAttachment(painter, attachment, bone, kIdentity, 1);
    }
    EXPECT_TRUE(near(pixelAt(surface, c.expectedCentre.x(), c.expectedCentre.y()), Qt::red));
    EXPECT_EQ(alphaAt(surface, c.expectedEmpty.x(), c.expectedEmpty.y()), 0);
}

// The offset of 30 from the bone at (100, 100) gives 130, or 70 when one side is mirrored; two
// mirrors cancel. A rotation of 90 turns the offset down the screen to (100, 130), and with a
// mirror it points up to (100, 70).
INSTANTIATE_TEST_SUITE_P(
    Mirrors, AttachmentPlacement,
    ::testing::Values(MirrorCase{"plain", 1, 1, 0, {130, 100}, {70, 100}},
                      MirrorCase{"attachmentMirrored", 1, -1, 0, {70, 100}, {130, 100}},
                      MirrorCase{"boneMirrored", -1, 1, 0, {70, 100}, {130, 100}},
                      MirrorCase{"bothMirroredCancel", -1, -1, 0, {130, 100}, {70, 100}},
                      MirrorCase{"rotatedDown", 1, 1, 90, {100, 130}, {130, 100}},
                      MirrorCase{"mirroredAndRotated", 1, -1, 90, {100, 70}, {100, 130}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttachmentDrawing, SizeIsHalfThePixelsTimesScaleTimesZoom) {
    Attachment attachment = cachedAttachment(40, 20, Qt::green);
    attachment.scaleX = 2;  // 40 px * 2 * 0.5 * zoom 2 = 80 px wide; 20 * 1 * 0.5 * 2 = 20 px high
    QImage surface = transparentSurface(200, 200);
    {
        QPainter painter(&surface);
        drawAttachment(painter, attachment, boneAt(100, 100), kIdentity, 2);
    }
    // The picture covers 60 to 140 across and 90 to 110 down. The probes sit just inside those
    // edges and, below, just outside them, so a wrong factor in either direction shows.
    EXPECT_TRUE(near(pixelAt(surface, 61, 100), Qt::green));
    EXPECT_TRUE(near(pixelAt(surface, 138, 100), Qt::green));
    EXPECT_TRUE(near(pixelAt(surface, 100, 91), Qt::green));
    EXPECT_EQ(alphaAt(surface, 58, 100), 0);
    EXPECT_EQ(alphaAt(surface, 141, 100), 0);
    EXPECT_EQ(alphaAt(surface, 100, 88), 0);
}

TEST(AttachmentDrawing, NonFiniteValuesDrawNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each round spoils a single value, on the attachment or on the bone, and leaves the rest
    // drawable.
    for (int field = 0; field < 4; ++field) {
        Attachment attachment = cachedAttachment(40, 40, Qt::red);
        Bone bone = boneAt(100, 100);
        if (field == 0) attachment.scaleX = inf;
        if (field == 1) attachment.x = nan;
        if (field == 2) bone._wrot = nan;
        if (field == 3) bone.scaleY = -inf;
        QImage surface = transparentSurface(200, 200);
        {
            QPainter painter(&surface);
            drawAttachment(painter, attachment, bone, kIdentity, 1);
            // Picture and outline share the surface, so ink from either one fails the check.
            drawAttachmentOutline(painter, attachment, bone, kIdentity, 1);
        }
        EXPECT_FALSE(anyInk(surface, surface.rect())) << "field " << field;
    }
}

TEST(AttachmentDrawing, MissingImageIsDecodedAndRequestsOneRedraw) {
    Attachment attachment;
    // This text is not put into the cache, so the first draw has to start a decode.
    attachment.imageData = testing::pngDataUrl(testing::solidImage(20, 20, QColor(0, 0, 255)));
    attachment.width = attachment.height = 20;
    int ready = 0;
    auto draw = [&] {
        QImage surface = transparentSurface(60, 60);
        QPainter painter(&surface);
        drawAttachment(painter, attachment, boneAt(30, 30), kIdentity, 1, [&] { ++ready; });
        // Ends the painter before the surface is returned and read.
        painter.end();
        return surface;
    };
    EXPECT_EQ(alphaAt(draw(), 30, 30), 0);  // not decoded yet
    EXPECT_EQ(alphaAt(draw(), 30, 30), 0);  // a redraw meanwhile joins the running decode
    // The callback is the signal that the picture has arrived; drawing again afterwards must find
    // it in the cache.
    ASSERT_TRUE(testing::waitUntil([&] { return ready > 0; }));
    EXPECT_TRUE(near(pixelAt(draw(), 30, 30), QColor(0, 0, 255)));
}

TEST(AttachmentDrawing, BrokenImageNeverRequestsARedraw) {
    Attachment attachment;
    // Valid as a data URL, but the bytes inside are no image. The number from freshColor() varies
    // the text, so that an earlier result in the shared cache does not answer for it.
    attachment.imageData = makeSharedText(testing::encodeDataUrl("broken " + QByteArray::number(freshColor().rgb()),
                                                                 "image/png"));
    attachment.width = attachment.height = 20;
    int ready = 0;
    QImage surface = transparentSurface(60, 60);
    {
        QPainter painter(&surface);
        drawAttachment(painter, attachment, boneAt(30, 30), kIdentity, 1, [&] { ++ready; });
    }
    // No callback is expected here, so the test waits for the decode to finish instead. Checking
    // ready any earlier would prove nothing.
    ASSERT_TRUE(testing::waitUntil([&] { return !ImageCache::instance().isDecoding(*attachment.imageData); }));
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(ImageCache::instance().find(attachment.imageData), nullptr);
}

TEST(AttachmentOutline, DashedViolet2PixelBox) {
    const Attachment attachment = cachedAttachment(80, 40, Qt::red);  // a 40 x 20 box around (100, 100)
    QImage surface = transparentSurface(200, 200);
    {
        QPainter painter(&surface);
        drawAttachmentOutline(painter, attachment, boneAt(100, 100), kIdentity, 1);
    }
    const QColor violet(124, 58, 237, 242);
    // The top edge lies on y = 90, stroked from 89 to 91: dashes with gaps.
    int inked = 0, blank = 0;
    // The box spans 80 to 120 across, so this range of 36 columns stays clear of the corners,
    // where the side edges would add ink.
    for (int x = 82; x < 118; ++x) {
        const QColor pixel = pixelAt(surface, x, 90);
        if (pixel.alpha() == 0) {
            ++blank;
        } else {
            ++inked;
            // A wider tolerance than elsewhere, because the ends of dashes may be partly covered
            // pixels.
            EXPECT_TRUE(near(pixel, violet, 40)) << x;
        }
    }
    // The limits are loose on purpose: they prove that there are both dashes and gaps without
    // fixing where the pattern starts.
    EXPECT_GT(inked, 12);
    EXPECT_GT(blank, 6);
    EXPECT_EQ(alphaAt(surface, 100, 100), 0);  // the outline is not filled
}

// ---- slots ----

TEST(SlotAttachments, LaterBonesDrawOverEarlierOnesWhateverTheSlotOrder) {
    Attachment under = cachedAttachment(40, 40, Qt::blue);
    under.slotId = 2;
    under.name = "under";
    Attachment over = cachedAttachment(40, 40, Qt::red);
    over.slotId = 1;
    over.name = "over";
    // An inactive attachment of slot 1 with a different picture, listed first.
    Attachment inactive = cachedAttachment(40, 40, Qt::green);
    // Shares slot 1 with "over", so picking an attachment by slot alone could draw this green one.
    inactive.slotId = 1;
    inactive.name = "spare";

    Bone first = boneAt(100, 100);
    first.id = 10;
    Bone second = boneAt(100, 100);
    second.id = 11;

    std::vector<Slot> slots(3);
    // The slots are listed against the bone order: slot 1 belongs to bone 11, which comes second
    // in the list of bones.
    slots[0].id = 1;
    slots[0].boneId = 11;
    slots[0].attachmentName = "over";
    slots[1].id = 2;
    slots[1].boneId = 10;
    slots[1].attachmentName = "under";
    slots[2].id = 3;
    slots[2].boneId = 10;
    slots[2].attachmentName = "missing";  // names nothing: skipped

    QImage surface = transparentSurface(200, 200);
    {
        QPainter painter(&surface);
        // Going by bones, blue on bone 10 is drawn first and red on bone 11 covers it. Going by
        // the slot list would leave blue on top.
        drawSlotAttachments(painter, slots, {inactive, under, over}, {first, second}, kIdentity, 1);
    }
    EXPECT_TRUE(near(pixelAt(surface, 100, 100), Qt::red));
}

}  // namespace
}  // namespace rigwell
