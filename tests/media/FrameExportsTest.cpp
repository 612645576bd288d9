/*
 * Exports a short animation of a red square sliding over a green picture as PNG frames, a GIF and
 * a transparent video, then decodes the results and checks them. PNG keeps every pixel, so its
 * frames are compared exactly with a reference that is posed and drawn here, outside the exporter.
 * The GIF's palette and the video's compression may shift colours, so those are sampled at a few
 * points with a tolerance. The remaining tests check output sizes and that a failing frame
 * callback or a set cancel flag ends an export with the matching error.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

#include <QImage>

#include "media/ExportTestInputs.h"
#include "media/FrameSequenceExport.h"
#include "media/GifExport.h"
#include "media/ScaledExport.h"
#include "media/WebmReading.h"
#include "model/PoseMath.h"
#include "model/BoneKeyTables.h"
#include "model/Pose.h"
#include "render/DecodedImages.h"
#include "render/ImageDecoder.h"

using namespace rigwell;
using rigwell::testing::pngDataUrl;
using rigwell::testing::readWebm;
using rigwell::testing::rootBone;
using rigwell::testing::shortVideo;
using rigwell::testing::showSquare;
using rigwell::testing::solidImage;

namespace {

// A red square that moves right by 30 world units a frame over a background picture.
VideoExportInputs movingSquare(int duration, int fps = 24) {
    // The duration must be at least 2, or the first and last key would share frame 0. With 5
    // frames the last key is x = 120 on frame 4, far enough from the start for frames to be told
    // apart.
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

// The video renderer's own drawing of frame k, as the video export draws it.
QImage videoDrawing(const VideoExportInputs& inputs, int k) {
    // The pose is taken at animation frame k, so this matches export frame k only while the inputs
    // keep the project's own frame rate.
    const Pose pose = computePose(inputs.bones, inputs.slots, &inputs.tracks, k);
    QImage base(kVideoWidth, kVideoHeight, QImage::Format_ARGB32_Premultiplied);
    if (inputs.transparent) {
        base.fill(Qt::transparent);  // as a transparent export starts each frame
    } else {
        // An opaque drawing dereferences the background, so the inputs must have one; movingSquare
        // sets it.
        const ImageLoadResult background = decodeImageDataUrl(*inputs.background);
        base = videoFrameBase(&background.image);
    }
    // Pictures are stored under the attachment's own image text, which links each decoded image to
    // its attachment during drawing.
    DecodedImages images;
    for (const Attachment& attachment : inputs.attachments)
        images.insert(attachment.imageData, decodeImageDataUrl(*attachment.imageData).image);
    QImage frame;
    drawVideoFrame(frame, base, pose.bones, pose.slots, inputs.attachments, inputs.camera, images);
    return frame;
}

std::map<int, QImage> pngFrames(const VideoExportInputs& inputs, int width) {
    std::map<int, QImage> frames;
    // Frames are filed by index, so a missing or repeated one leaves the map short and the
    // callers' size checks catch it. Data that does not load as PNG fails the callback, which ends
    // the export and trips the check below.
    auto rendered = renderPngFrames(inputs, width, [&frames](int k, const QByteArray& png) {
        QImage image;
        if (!image.loadFromData(png, "PNG")) return Result<void>::failure("not a PNG");
        frames[k] = image;
        return Result<void>::success();
    });
    EXPECT_TRUE(rendered.ok()) << (rendered.ok() ? "" : rendered.error());
    return frames;
}

}  // namespace

TEST(FrameSequenceExport, EveryFrameIsTheVideoDrawingPixelForPixel) {
    const VideoExportInputs inputs = movingSquare(5);
    const std::map<int, QImage> frames = pngFrames(inputs, kVideoWidth);
    ASSERT_EQ(frames.size(), 5u);
    for (const auto& [k, png] : frames) {
        const QImage drawn = videoDrawing(inputs, k);
        ASSERT_EQ(png.size(), QSize(1920, 1080));
        // QImage equality also depends on the pixel format, and the reference is premultiplied
        // while the PNG loads in a format of its own. Both are brought to RGB32, which ignores
        // alpha; that loses nothing for opaque frames.
        EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32))
            << "frame " << k;
    }
    // The square really moves, so equal frames are not all the same frame.
    EXPECT_NE(frames.at(0), frames.at(4));
}

TEST(FrameSequenceExport, TransparentFramesKeepTheirAlphaPixelForPixel) {
    // A half-transparent picture over nothing: clear, partly covered and
    // covered pixels must all read back as drawn, colour and alpha.
    VideoExportInputs inputs = movingSquare(3);
    inputs.transparent = true;
    showSquare(inputs, 0, QColor(40, 90, 220, 128), 200);
    const std::map<int, QImage> frames = pngFrames(inputs, kVideoWidth);
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& [k, png] : frames) {
        ASSERT_TRUE(png.hasAlphaChannel()) << "frame " << k;
        QImage drawn = videoDrawing(inputs, k);
        // PNG stores straight alpha and the reference is premultiplied, so both are converted to
        // straight ARGB32 and compared with alpha included.
        EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32))
            << "frame " << k;
        EXPECT_EQ(qAlpha(png.pixel(10, 10)), 0) << "frame " << k;
    }
    // The half-transparent picture's pixels are there to compare.
    int partial = 0;
    const QImage first = frames.at(0).convertToFormat(QImage::Format_ARGB32);
    // Every fourth pixel in both directions is one in sixteen, so more than 100 hits stand for
    // roughly 1600 half-transparent pixels; without them the comparison above could pass on clear
    // and opaque pixels alone.
    for (int y = 0; y < first.height(); y += 4)
        for (int x = 0; x < first.width(); x += 4) partial += qAlpha(first.pixel(x, y)) == 128;
    EXPECT_GT(partial, 100);
}

TEST(FrameSequenceExport, WidthScalesTheFrameAndKeeps16By9) {
    // The height is width * 9 / 16, rounded: 101 gives 56.8, so 57.
    for (const auto& [width, height] : std::map<int, int>{{480, 270}, {1280, 720}, {101, 57}}) {
        const std::map<int, QImage> frames = pngFrames(movingSquare(2), width);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames.at(1).size(), QSize(width, height));
    }
    // A width of 15 is refused even though the callback would accept every frame.
    EXPECT_FALSE(renderPngFrames(movingSquare(2), 15, [](int, const QByteArray&) { return Result<void>::success(); }));
}

// Frames 0 and 1 are counted and frame 2 fails. Any later call would raise the count again, so a
// total of 2 shows that no further frame was handed over. The callback's message must come back
// unchanged.
TEST(FrameSequenceExport, AWriteFailureStopsTheExportWithItsReason) {
    int written = 0;
    auto rendered = renderPngFrames(movingSquare(6), 480, [&written](int k, const QByteArray&) {
        if (k == 2) return Result<void>::failure("disk full");
        ++written;
        return Result<void>::success();
    });
    ASSERT_FALSE(rendered.ok());
    EXPECT_EQ(rendered.error(), "disk full");
    EXPECT_EQ(written, 2);
}

TEST(GifExport, DecodesToEveryFrameAtTheProjectRateAndSize) {
    // GIF delays are whole hundredths of a second; 10 and 25 fps need 10 and 4 of them, so both
    // rates can be stored exactly. The tolerance below allows about one hundredth.
    for (const int fps : {10, 25}) {
        Result<QByteArray> gif = renderGif(movingSquare(7, fps), kDefaultGifWidth);
        ASSERT_TRUE(gif.ok()) << gif.error();
        EXPECT_TRUE(gif.value().startsWith("GIF89a"));
        EXPECT_TRUE(gif.value().contains("NETSCAPE2.0")) << "no loop block";
        const auto read = readWebm(gif.value(), {0, 6});
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.codec, AV_CODEC_ID_GIF);
        EXPECT_EQ(read.frameCount, 7);
        EXPECT_EQ(read.width, 480);
        EXPECT_EQ(read.height, 270);
        ASSERT_EQ(read.packetSeconds.size(), 7u);
        for (const double seconds : read.packetSeconds) EXPECT_NEAR(seconds, 1.0 / fps, 0.011) << fps << " fps";
        // The palette holds the animation's colours: the square and the background.
        ASSERT_EQ(read.frames.size(), 2u);
        EXPECT_TRUE(rigwell::testing::near(read.frames[0].pixelColor(240, 135), Qt::red, 24));
        EXPECT_TRUE(rigwell::testing::near(read.frames[0].pixelColor(20, 20), QColor(20, 120, 40), 24));
    }
}

TEST(TransparentVideo, AlphaIsClearOutsideTheImagesAndOpaqueInside) {
    VideoExportInputs inputs = movingSquare(3);
    inputs.transparent = true;
    Result<QByteArray> video = renderVideo(inputs);
    ASSERT_TRUE(video.ok()) << video.error();
    // The libvpx decoder is named because it can return the alpha that WebM carries beside the
    // colour picture; without it the clear areas could not be checked.
    const auto read = readWebm(video.value(), {0, 2}, "libvpx");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.frameCount, 3);
    ASSERT_EQ(read.frames.size(), 2u);
    for (const QImage& frame : read.frames) {
        ASSERT_TRUE(frame.hasAlphaChannel()) << "decoded without an alpha plane";
        // Neither the backdrop nor the background picture is drawn.
        EXPECT_EQ(qAlpha(frame.pixel(10, 10)), 0);
        EXPECT_EQ(qAlpha(frame.pixel(1900, 1060)), 0);
    }
    EXPECT_EQ(qAlpha(read.frames[0].pixel(960, 540)), 255);
    EXPECT_TRUE(rigwell::testing::near(read.frames[0].pixelColor(960, 540), Qt::red, 24));
    // The second picture read is animation frame 2, where the square is 60 units, or 60 pixels at
    // full width, to the right. It must cover its new centre at 1020 and have left 945, so a
    // square that stayed at the start fails.
    EXPECT_EQ(qAlpha(read.frames[1].pixel(960 + 60, 540)), 255);
    EXPECT_EQ(qAlpha(read.frames[1].pixel(960 - 15, 540)), 0);
}

TEST(FrameExports, CancelStopsEveryKind) {
    // The flag is set before either export starts, so no timing is involved. The control holds
    // only a pointer to it, so the flag must outlive both calls.
    std::atomic<bool> cancel{true};
    VideoExportControl control;
    control.cancel = &cancel;
    EXPECT_EQ(renderGif(movingSquare(4), 480, control).error(), kVideoCancelled);
    EXPECT_EQ(renderPngFrames(movingSquare(4), 480, [](int, const QByteArray&) { return Result<void>::success(); },
                              control)
                  .error(),
              kVideoCancelled);
}
