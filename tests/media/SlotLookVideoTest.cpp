// How slots look in the written video, read back with FFmpeg: the colour,
// alpha, two-colour tint and blend arithmetic, and draw-order keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include <QImage>

#include "media/ExportTestInputs.h"
#include "media/FrameSequenceExport.h"
#include "media/VideoExport.h"
#include "media/WebmReading.h"
#include "model/TrackKinds.h"

using namespace rigwell;
using rigwell::testing::readWebm;
using rigwell::testing::rootBone;
using rigwell::testing::shortVideo;
using rigwell::testing::showSquare;

namespace {

struct Channels {
    double r, g, b;
};

// The colour of the frame's pixel, as 0 ... 255 channels.
Channels at(const QImage& frame, int x, int y) {
    const QRgb p = frame.pixel(x, y);
    return {double(qRed(p)), double(qGreen(p)), double(qBlue(p))};
}

QImage firstFrame(const VideoExportInputs& inputs, std::set<int> keep = {0}) {
    Result<QByteArray> video = renderVideo(inputs);
    EXPECT_TRUE(video.ok()) << (video.ok() ? "" : video.error());
    if (!video.ok()) return {};
    const auto read = readWebm(video.value(), keep);
    EXPECT_EQ(read.frames.size(), keep.size()) << read.error;
    return read.frames.empty() ? QImage() : read.frames.front();
}

constexpr int kLevels = 2;

}  // namespace

// A 200-unit square of colour `under` and over it a square of `picture` in
// the slot's colour, dark colour and blend mode, against the arithmetic of
// premultiplied blending with the tint applied to the picture's straight
// colour.
TEST(SlotLookVideo, TintAlphaTwoColourAndBlendModesFollowTheirArithmetic) {
    struct Case {
        const char* name;
        BlendMode blend;
        Rgba tint;
        std::optional<Rgba> dark;
        QColor picture;
    };
    const Rgba halfRed{1, 0.2, 0.2, 0.5};
    const Case cases[] = {
        {"normal, red and half transparent", BlendMode::Normal, halfRed, std::nullopt, Qt::white},
        {"additive", BlendMode::Additive, halfRed, std::nullopt, Qt::white},
        {"multiply", BlendMode::Multiply, halfRed, std::nullopt, Qt::white},
        {"screen", BlendMode::Screen, halfRed, std::nullopt, Qt::white},
        {"two-colour: dark added where the picture is dark", BlendMode::Normal, Rgba{1, 0.6, 0, 1}, Rgba{0, 0.2, 1, 1},
         QColor(128, 128, 128)},
        {"two-colour, additive, a quarter alpha", BlendMode::Additive, Rgba{0.8, 1, 0.4, 0.25}, Rgba{0.5, 0, 0.5, 1},
         QColor(64, 192, 255)},
    };
    const Channels under{40, 120, 200};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoExportInputs inputs = shortVideo(1);
        inputs.bones = {rootBone(0, 0, 0), rootBone(1, 100, 0)};
        showSquare(inputs, 0, QColor(40, 120, 200),
                   800);                        // 400 units, from -200 to 200
        showSquare(inputs, 1, c.picture, 400);  // 200 units, from 0 to 200
        inputs.slots[1].tint = c.tint;
        inputs.slots[1].dark = c.dark;
        inputs.slots[1].blend = c.blend;
        const QImage frame = firstFrame(inputs);
        ASSERT_FALSE(frame.isNull());

        // The tint on the picture's straight colour, then premultiplied.
        const auto byte = [](double v) { return std::round(std::clamp(v, 0.0, 1.0) * 255) / 255; };
        const Rgba dark = c.dark.value_or(Rgba{0, 0, 0, 1});
        const double s[3] = {c.picture.redF(), c.picture.greenF(), c.picture.blueF()};
        const double light[3] = {byte(c.tint.r), byte(c.tint.g), byte(c.tint.b)};
        const double darkened[3] = {byte(dark.r), byte(dark.g), byte(dark.b)};
        const double sa = byte(c.tint.a);
        const double d[3] = {under.r / 255, under.g / 255, under.b / 255};
        double expected[3];
        for (int i = 0; i < 3; ++i) {
            const double sc = sa * (s[i] * light[i] + (1 - s[i]) * darkened[i]);
            switch (c.blend) {
                case BlendMode::Normal:
                    expected[i] = sc + d[i] * (1 - sa);
                    break;
                case BlendMode::Additive:
                    expected[i] = std::min(1.0, sc + d[i]);
                    break;
                case BlendMode::Multiply:
                    expected[i] = sc * d[i] + d[i] * (1 - sa);
                    break;
                case BlendMode::Screen:
                    expected[i] = sc + d[i] - sc * d[i];
                    break;
            }
        }
        // Inside both squares, away from every edge; and the lower square alone.
        const Channels both = at(frame, 960 + 100, 540);
        EXPECT_NEAR(both.r, expected[0] * 255, kLevels);
        EXPECT_NEAR(both.g, expected[1] * 255, kLevels);
        EXPECT_NEAR(both.b, expected[2] * 255, kLevels);
        const Channels alone = at(frame, 960 - 150, 540);
        EXPECT_NEAR(alone.r, under.r, kLevels);
        EXPECT_NEAR(alone.g, under.g, kLevels);
        EXPECT_NEAR(alone.b, under.b, kLevels);
    }
}

TEST(SlotLookVideo, AlphaZeroDrawsNothingAndAColourKeyTintsItsFrames) {
    VideoExportInputs inputs = shortVideo(11);
    inputs.bones = {rootBone(0, 0, 0)};
    showSquare(inputs, 0, Qt::white, 400);
    inputs.slots[0].tint = Rgba{1, 1, 1, 0};
    // Keyed from invisible at 0 to opaque green at 10: halfway is half green.
    Key clear, green;
    clear.value.numbers = {1, 1, 1, 0};
    green.value.numbers = {0, 1, 0, 1};
    inputs.tracks.set({TrackKind::SlotColor, inputs.slots[0].id}, {{2, clear}, {10, green}});
    Result<QByteArray> video = renderVideo(inputs);
    ASSERT_TRUE(video.ok()) << video.error();
    const auto read = readWebm(video.value(), {0, 6, 10});
    ASSERT_EQ(read.frames.size(), 3u);
    const QColor backdrop(0x0f, 0x17, 0x2a);
    // Frame 0: the setup colour, alpha 0: only the backdrop.
    const Channels none = at(read.frames[0], 960, 540);
    EXPECT_NEAR(none.r, backdrop.red(), kLevels);
    EXPECT_NEAR(none.g, backdrop.green(), kLevels);
    EXPECT_NEAR(none.b, backdrop.blue(), kLevels);
    // Frame 6: halfway, (0.5, 1, 0.5) at alpha 0.5 over the backdrop.
    const auto over = [](double sc, double sa, int d) {
        return (std::round(sc * 255) / 255 * std::round(sa * 255) / 255 +
                d / 255.0 * (1 - std::round(sa * 255) / 255)) *
               255;
    };
    const Channels half = at(read.frames[1], 960, 540);
    EXPECT_NEAR(half.r, over(0.5, 0.5, backdrop.red()), kLevels);
    EXPECT_NEAR(half.g, over(1, 0.5, backdrop.green()), kLevels);
    EXPECT_NEAR(half.b, over(0.5, 0.5, backdrop.blue()), kLevels);
    const Channels full = at(read.frames[2], 960, 540);
    EXPECT_NEAR(full.r, 0, kLevels);
    EXPECT_NEAR(full.g, 255, kLevels);
    EXPECT_NEAR(full.b, 0, kLevels);
}

// Two overlapping squares; a draw-order key at frame 5 brings the back one to
// the front there, and not before.
TEST(SlotLookVideo, ADrawOrderKeySwapsWhichPictureIsInFrontAtItsFrame) {
    VideoExportInputs inputs = shortVideo(8);
    inputs.bones = {rootBone(0, 0, 0), rootBone(1, 40, 0)};
    showSquare(inputs, 0, Qt::red, 200);
    showSquare(inputs, 1, Qt::blue, 200);
    Key swapped;
    auto list = std::make_shared<KeyMore>();
    list->numbers = {double(inputs.slots[1].id), double(inputs.slots[0].id)};
    swapped.value.more = list;
    inputs.tracks.set({TrackKind::DrawOrder, 0}, {{5, swapped}});
    Result<QByteArray> video = renderVideo(inputs);
    ASSERT_TRUE(video.ok()) << video.error();
    const auto read = readWebm(video.value(), {0, 4, 5, 7});
    ASSERT_EQ(read.frames.size(), 4u);
    const int frames[] = {0, 4, 5, 7};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("frame " + std::to_string(frames[i]));
        // The overlap, 40 units right of the first square's centre.
        const Channels overlap = at(read.frames[i], 960 + 20, 540);
        const bool redInFront = frames[i] >= 5;
        EXPECT_NEAR(overlap.r, redInFront ? 255 : 0, 24);
        EXPECT_NEAR(overlap.b, redInFront ? 0 : 255, 24);
    }
}

// Transparent frames keep the alpha of each blend: over nothing a half-alpha
// slot leaves alpha one half in every mode, over an opaque picture the frame
// stays opaque; read from the written PNG frames.
TEST(SlotLookVideo, TransparentFramesKeepTheAlphaOfEachBlend) {
    for (const BlendMode blend : {BlendMode::Normal, BlendMode::Additive, BlendMode::Multiply, BlendMode::Screen}) {
        SCOPED_TRACE(std::string(blendWord(blend)));
        VideoExportInputs inputs = shortVideo(1);
        inputs.transparent = true;
        inputs.bones = {rootBone(0, -100, 0), rootBone(1, 0, 0)};
        showSquare(inputs, 0, QColor(0, 0, 255),
                   200);                        // 100 units, from -150 to -50
        showSquare(inputs, 1, Qt::white, 600);  // 300 units, from -150 to 150
        inputs.slots[1].tint = Rgba{1, 0.2, 0.2, 0.5};
        inputs.slots[1].blend = blend;
        QImage frame;
        const auto written = renderPngFrames(inputs, kVideoWidth, [&](int, const QByteArray& png) {
            frame = QImage::fromData(png).convertToFormat(QImage::Format_ARGB32);
            return Result<void>::success();
        });
        ASSERT_TRUE(written) << written.error();
        ASSERT_FALSE(frame.isNull());
        const QRgb alone = frame.pixel(960 + 100, 540);
        EXPECT_NEAR(qAlpha(alone), 128, 1);
        // Over nothing every mode shows the tinted picture itself.
        EXPECT_NEAR(qRed(alone), 255, 2);
        EXPECT_NEAR(qGreen(alone), 51, 2);
        EXPECT_NEAR(qBlue(alone), 51, 2);
        EXPECT_EQ(qAlpha(frame.pixel(960 - 100, 540)), 255);
        EXPECT_EQ(qAlpha(frame.pixel(960 + 300, 540)), 0);
    }
}
