// The choices an export is drawn at: its frame rate (the animation keeping
// its length in seconds), the video's width, and a transparent background
// for the GIF and the frames too. Read back with FFmpeg's own decoders.

#include <gtest/gtest.h>

#include <QImage>

#include "media/ExportTestInputs.h"
#include "media/FrameSequenceExport.h"
#include "media/GifExport.h"
#include "media/ScaledExport.h"
#include "media/VideoExport.h"
#include "media/WebmReading.h"
#include "model/BoneKeyTables.h"

using namespace rigwell;
using rigwell::testing::pngDataUrl;
using rigwell::testing::readWebm;
using rigwell::testing::rootBone;
using rigwell::testing::shortVideo;
using rigwell::testing::showSquare;
using rigwell::testing::solidImage;

namespace {

// A red square stepping right by 30 units a frame over a green background picture.
VideoExportInputs steppingSquare(int duration, int fps) {
    // The two keys lie on the first and last frame, so duration must be at least 2 or both would
    // fall on frame 0. With 8 frames the last key is x = 210 on frame 7, which gives 30 units for
    // each step between them.
    VideoExportInputs inputs = shortVideo(duration, fps);
    inputs.bones.push_back(rootBone(0, 0, 0));
    showSquare(inputs, 0, Qt::red, 80);
    Keyframe last;
    last.x = 30.0 * (duration - 1);
    KeyframeTable keys;
    keys.set(0, {{0, Keyframe()}, {duration - 1, last}});
    inputs.tracks = tracksFromTables(keys);
    inputs.background = pngDataUrl(solidImage(64, 36, QColor(20, 120, 40)));
    return inputs;
}

TEST(ExportChoices, AFrameRateKeepsTheLengthInSecondsAndShowsTheNearestFrame) {
    struct Case {
        int duration, fps, outputFps;
        int frames;                  // the export's
        std::vector<int> shownFrame;  // the animation frame of export frames 0, 1, 2, ...
    };
    // The frame count is duration * outputFps / fps, rounded: 10 frames from 24 to 30 fps give
    // 12.5, so 13, and 1 frame from 24 to 5 gives 0.2, raised to 1. Export frame k shows k * fps /
    // outputFps, rounded: at 24 to 30, frame 2 is 1.6, so 2, and frame 3 is 2.4, so 2 again.
    const Case cases[] = {
        {12, 24, 12, 6, {0, 2, 4, 6, 8, 10}},
        {6, 12, 24, 12, {0, 1, 1, 2, 2, 3}},   // doubled (k / 2 to the nearest, halves up)
        {10, 24, 30, 13, {0, 1, 2, 2, 3, 4}},
        {10, 24, 0, 10, {0, 1, 2, 3, 4, 5}},   // 0 keeps the project's rate
        {10, 24, 24, 10, {0, 1, 2, 3, 4, 5}},
        {1, 24, 5, 1, {0}},                     // never less than one frame
    };
    for (const Case& c : cases) {
        VideoExportInputs inputs = shortVideo(c.duration, c.fps);
        inputs.outputFps = c.outputFps;
        EXPECT_EQ(exportFrameCount(inputs), c.frames) << c.duration << "@" << c.fps << " -> " << c.outputFps;
        EXPECT_EQ(exportFps(inputs), c.outputFps ? c.outputFps : c.fps);
        // The lists hold at most the first six frames, so the loop runs over the list and not over
        // the whole export.
        for (std::size_t k = 0; k < c.shownFrame.size(); ++k)
            EXPECT_EQ(animationFrameOf(inputs, static_cast<int>(k)), c.shownFrame[k]) << "frame " << k;
        // Doubling 6 frames from 12 to 24 fps puts export frame 11 at 5.5, which rounds up to 6,
        // one past the last animation frame; the result has to be held at 5.
        EXPECT_LT(animationFrameOf(inputs, c.frames - 1), c.duration) << "the last frame stays inside";
    }
}

TEST(ExportChoices, TheVideoHasTheChosenRateWidthAndFrames) {
    VideoExportInputs inputs = steppingSquare(8, 24);
    inputs.outputFps = 12;
    inputs.width = 640;
    const auto video = renderVideo(inputs);
    ASSERT_TRUE(video.ok()) << video.error();
    // These are export frames: 8 frames at 24 fps become 4 at 12, so 3 is the last one and shows
    // animation frame 6.
    const auto read = readWebm(video.value(), {0, 1, 3});
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 360);
    EXPECT_EQ(av_cmp_q(read.frameRate, AVRational{12, 1}), 0);
    EXPECT_EQ(read.frameCount, 4);
    // Export frame k shows animation frame 2k: the square 60 units (20 pixels at 640) further each frame.
    ASSERT_EQ(read.frames.size(), 3u);
    // Row 180 is the middle of the 360 rows, and the square moves only sideways, so it stays on
    // that row. The thresholds leave room for compression while keeping out the green background.
    // A frame without red gives -1.
    const auto redCentre = [](const QImage& frame) {
        int first = -1, last = -1;
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, 180);
            if (c.red() > 200 && c.green() < 60) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return (first + last) / 2.0;
    };
    EXPECT_NEAR(redCentre(read.frames[1]) - redCentre(read.frames[0]), 20, 1.5);
    // The third picture read is export frame 3, so it lies three steps of 20 pixels from the
    // first, not two.
    EXPECT_NEAR(redCentre(read.frames[2]) - redCentre(read.frames[0]), 60, 1.5);
    // The lambda changes the width on a copy, so the inputs that just rendered differ from the
    // refused ones in nothing but the width of 8.
    EXPECT_FALSE(renderVideo([&] {
                     VideoExportInputs bad = inputs;
                     bad.width = 8;
                     return bad;
                 }())
                     .ok());
}

TEST(ExportChoices, ATransparentGifIsClearOutsideTheImagesAndOpaqueInside) {
    VideoExportInputs inputs = steppingSquare(3, 10);
    for (const bool transparent : {false, true}) {
        inputs.transparent = transparent;
        // The same animation is exported both ways, so only the flag can account for a different
        // corner. Pixel (240, 135) is the centre of a 480 x 270 frame, where the square starts.
        const auto gif = renderGif(inputs, kDefaultGifWidth);
        ASSERT_TRUE(gif.ok()) << gif.error();
        const auto read = readWebm(gif.value(), {0});
        ASSERT_EQ(read.error, "");
        ASSERT_EQ(read.frames.size(), 1u);
        const QImage& frame = read.frames[0];
        const QColor corner = frame.pixelColor(10, 10);
        const QColor middle = frame.pixelColor(240, 135);
        EXPECT_EQ(middle.alpha(), 255) << transparent;
        EXPECT_TRUE(rigwell::testing::near(middle, Qt::red, 24)) << transparent;
        if (transparent) {
            EXPECT_EQ(corner.alpha(), 0) << "neither the backdrop nor the background picture";
        } else {
            EXPECT_EQ(corner.alpha(), 255);
            EXPECT_TRUE(rigwell::testing::near(corner, QColor(20, 120, 40), 24));
        }
    }
}

TEST(ExportChoices, FramesAtAChosenRateAndTransparent) {
    VideoExportInputs inputs = steppingSquare(6, 24);
    inputs.outputFps = 8;
    inputs.transparent = true;
    std::vector<QImage> frames;
    // The frames must arrive in order and without gaps: each index has to equal the number of
    // frames already received.
    const auto rendered = renderPngFrames(inputs, 480, [&](int k, const QByteArray& png) {
        EXPECT_EQ(k, static_cast<int>(frames.size()));
        frames.push_back(QImage::fromData(png, "PNG"));
        return Result<void>::success();
    });
    ASSERT_TRUE(rendered.ok()) << rendered.error();
    ASSERT_EQ(frames.size(), 2u) << "6 frames at 24 fps are 2 at 8";
    for (const QImage& frame : frames) {
        ASSERT_TRUE(frame.hasAlphaChannel());
        EXPECT_EQ(qAlpha(frame.pixel(5, 5)), 0);
    }
    // Only the first frame is checked at the centre. The second shows animation frame 3, where the
    // square has moved 90 units, or 22.5 pixels at this width.
    EXPECT_EQ(qAlpha(frames[0].pixel(240, 135)), 255);
}

}  // namespace
