/*
 * Exports small animations with renderVideo, reads the WebM bytes back through readWebm and checks
 * the container's figures, the decoded pixels or the error returned. Most tests start from
 * shortVideo, add bones and coloured squares and then change the one thing under test; two go
 * through Stores and videoExportInputs instead. Pixels are compared with a tolerance, since VP8 is
 * lossy. Tests that expect a failure, or that steer the export through VideoExportControl, call
 * renderVideo directly, because the render helper reports any error as a test failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include <QImage>

#include "support/StoreAccess.h"
#include "media/VideoExport.h"
#include "media/ExportTestInputs.h"
#include "media/VideoQuality.h"
#include "media/WebmReading.h"
#include "model/PoseMath.h"
#include "model/Stores.h"
#include "model/BoneKeyTables.h"
#include "model/Pose.h"
#include "render/DecodedImages.h"
#include "render/ImageDecoder.h"
#include "render/VideoFrame.h"
#include "render/ImageTestSupport.h"

using namespace rigwell;
using rigwell::testing::rootBone;
using rigwell::testing::pngDataUrl;
using rigwell::testing::shortVideo;
using rigwell::testing::showSquare;
using rigwell::testing::readWebm;
using rigwell::testing::backdropError;
using rigwell::testing::kPictureEdgeReach;
using rigwell::testing::solidImage;

namespace {

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failure the
// caller gets empty bytes, which readWebm reports as unreadable with no frames, so the caller's
// own size checks stop the test.
QByteArray render(const VideoExportInputs& inputs) {
    Result<QByteArray> video = renderVideo(inputs);
    EXPECT_TRUE(video.ok()) << (video.ok() ? "" : video.error());
    return video.ok() ? video.value() : QByteArray();
}

bool looksLike(const QImage& frame, int x, int y, const QColor& expected) {
    return rigwell::testing::near(frame.pixelColor(x, y), expected, 24);
}

// The centre column of the pure-red pixels along row y, or none.
std::optional<double> redCentreX(const QImage& frame, int y) {
    // -1 marks that no red pixel has been met yet. Only the outermost red pixels count, so a gap
    // between them does not move the centre, but a second red shape on the same row would.
    int first = -1, last = -1;
    for (int x = 0; x < frame.width(); ++x) {
        if (looksLike(frame, x, y, Qt::red)) {
            if (first < 0) first = x;
            last = x;
        }
    }
    if (first < 0) return std::nullopt;
    // Dividing by 2.0 keeps the half pixel: red from 950 to 969 gives 959.5.
    return (first + last) / 2.0;
}

// What an uncovered pixel must show when the inputs have no background image.
const QColor kBackdrop(0x0f, 0x17, 0x2a);

}  // namespace

TEST(VideoExport, WritesDurationFramesOfVp8AtTheFrameRateWithoutSound) {
    Stores stores;
    rigwell::StoreAccess::assign(stores.animation, [](AnimationFields& a) {
        // The duration counts frames, not seconds: 60 frames at 24 fps play for 2.5 seconds.
        a.duration = 60;
        a.fps = 24;
        // Preview audio never reaches the video.
        a.audioData = makeSharedText("data:audio/wav;base64,UklGRg==");
    });
    const QByteArray bytes = render(videoExportInputs(stores));
    const auto video = readWebm(bytes);
    // Checked first because after a failed read the other fields still hold their defaults.
    ASSERT_EQ(video.error, "");
    EXPECT_NE(video.container.find("webm"), std::string::npos);
    EXPECT_EQ(video.codec, AV_CODEC_ID_VP8);
    EXPECT_EQ(video.width, 1920);
    EXPECT_EQ(video.height, 1080);
    // Compares the value of the fraction, so an unreduced form such as 48/2 would pass too.
    EXPECT_EQ(av_cmp_q(video.frameRate, AVRational{24, 1}), 0);
    EXPECT_EQ(video.videoStreams, 1);
    EXPECT_EQ(video.audioStreams, 0);
    EXPECT_EQ(video.frameCount, 60);
    ASSERT_EQ(video.timestamps.size(), 60u);
    // readWebm rescales the timestamps to frame units, so a dropped, doubled or shifted frame
    // shows up as a wrong number. Container times rounded to the millisecond do no harm: frame 1
    // stored as 42 ms is 1.008 frames and rounds to 1.
    for (int k = 0; k < 60; ++k) EXPECT_EQ(video.timestamps[static_cast<std::size_t>(k)], k);
}

TEST(VideoExport, BonesFollowTheVideoPoseRule) {
    // Row 200: a bone keyed only at 10 (x -400) and 20 (x 400).
    // Row 540: a single key at frame 5 (x 300). Row 880: no keys (x -200).
    VideoExportInputs inputs = shortVideo(26);
    // With the start-up camera the world's origin is at (960, 540), so y of -340, 0 and 340 puts
    // the squares on rows 200, 540 and 880, far enough apart to be measured separately.
    inputs.bones = {rootBone(0, 0, -340), rootBone(1, 0, 0), rootBone(2, -200, 340)};
    for (BoneId id : {0, 1, 2}) showSquare(inputs, id, Qt::red);
    Keyframe at10, at20, single;
    at10.x = -400;
    // The keys repeat the bone's own y, so that the square stays on row 200, where it is looked
    // for.
    at10.y = -340;
    at20.x = 400;
    at20.y = -340;
    single.x = 300;
    KeyframeTable keys;
    keys.set(0, {{10, at10}, {20, at20}});
    keys.set(1, {{5, single}});
    inputs.tracks = tracksFromTables(keys);

    // Well before the first key, just before it, on it, halfway, on the last key and after it. The
    // set iterates in ascending order, which is also the order in which readWebm keeps the frames.
    const std::set<int> frames = {0, 9, 10, 15, 20, 25};
    const auto video = readWebm(render(inputs), frames);
    ASSERT_EQ(video.frames.size(), frames.size());
    struct Expect {
        int frame;
        double keyedX;
    };
    // Matched to the decoded frames by position, so the rows must stay in the order of `frames`.
    // Before the first key and after the last the nearest key holds; frame 15 is half of the way
    // from -400 to 400, which is 0.
    const Expect expected[] = {{0, -400}, {9, -400}, {10, -400}, {15, 0}, {20, 400}, {25, 400}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QImage& frame = video.frames[i];
        SCOPED_TRACE("frame " + std::to_string(expected[i].frame));
        const auto keyed = redCentreX(frame, 200);
        ASSERT_TRUE(keyed);
        EXPECT_NEAR(*keyed, 960 + expected[i].keyedX, 2);
        const auto single = redCentreX(frame, 540);
        ASSERT_TRUE(single);
        EXPECT_NEAR(*single, 960 + 300, 2);
        const auto still = redCentreX(frame, 880);
        ASSERT_TRUE(still);
        EXPECT_NEAR(*still, 960 - 200, 2);
    }
}

TEST(VideoExport, CameraMapsTheWorldIntoTheFrame) {
    struct Case {
        const char* name;
        VideoCamera camera;
        int originX, originY;
    };
    // The camera's point lands in the middle of the frame and distances from it are scaled by the
    // zoom: for {100, 50, 2} the origin is at 960 - 100 * 2 = 760 and 540 - 50 * 2 = 440.
    const Case cases[] = {
        {"start-up camera", {0, 0, 1}, 960, 540},
        {"panned and zoomed", {100, 50, 2}, 760, 440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoExportInputs inputs = shortVideo(1);
        inputs.camera = c.camera;
        inputs.bones = {rootBone(0, 0, 0)};
        showSquare(inputs, 0, Qt::red, 40);  // 20 x 20 at zoom 1
        const auto video = readWebm(render(inputs), {0});
        ASSERT_EQ(video.frames.size(), 1u);
        const QImage& frame = video.frames[0];
        const int half = static_cast<int>(10 * c.camera.zoom);
        EXPECT_TRUE(looksLike(frame, c.originX, c.originY, Qt::red));
        // Probes a few pixels to either side of the expected edges, because compression blurs the
        // edge itself. The inner corner catches a square that is too small, the two outer points
        // one that is too large, and together they catch a shift.
        EXPECT_TRUE(looksLike(frame, c.originX - half + 3, c.originY - half + 3, Qt::red));
        EXPECT_TRUE(looksLike(frame, c.originX + half + 4, c.originY, kBackdrop));
        EXPECT_TRUE(looksLike(frame, c.originX, c.originY - half - 4, kBackdrop));
    }
}

TEST(VideoExport, BackgroundCoversTheFrameFixedToIt) {
    // 1000 x 1000: drawn 1920 x 1920 at (0, -420), so its rows 0..499 (blue)
    // end at video row 540 and the green half fills the rest.
    QImage background(1000, 1000, QImage::Format_ARGB32);
    background.fill(Qt::green);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) background.setPixelColor(x, y, Qt::blue);
    VideoExportInputs inputs = shortVideo(1);
    inputs.background = pngDataUrl(background);
    inputs.camera = {500, 500, 3};  // the camera does not move it
    const auto video = readWebm(render(inputs), {0});
    ASSERT_EQ(video.frames.size(), 1u);
    const QImage& frame = video.frames[0];
    // The probes sit near the left and right borders to show that the full width is covered, and
    // at rows 530 and 550, ten pixels to each side of the colour change, to keep clear of its
    // blur.
    EXPECT_TRUE(looksLike(frame, 2, 2, Qt::blue));
    EXPECT_TRUE(looksLike(frame, 1917, 530, Qt::blue));
    EXPECT_TRUE(looksLike(frame, 2, 550, Qt::green));
    EXPECT_TRUE(looksLike(frame, 1917, 1077, Qt::green));
}

TEST(VideoExport, WithoutBackgroundTheBackdropFillsTheFrame) {
    const auto video = readWebm(render(shortVideo(1)), {0});
    ASSERT_EQ(video.frames.size(), 1u);
    for (const auto& [x, y] : {std::pair{0, 0}, {960, 540}, {1919, 1079}})
        EXPECT_TRUE(looksLike(video.frames[0], x, y, kBackdrop)) << x << "," << y;
}

TEST(VideoExport, FailuresNameTheirCause) {
    struct Case {
        const char* name;
        // Runs last on inputs that would otherwise export, so the one thing it changes is the
        // cause of the failure.
        std::function<void(VideoExportInputs&)> spoil;
        std::string message;
    };
    const Case cases[] = {
        {"background does not decode",
         [](VideoExportInputs& in) { in.background = makeSharedText("data:image/png;base64,AAAA"); },
         "Failed to load background image (not a PNG, JPEG, WebP, GIF or SVG image)"},
        {"inactive attachment does not decode",
         [](VideoExportInputs& in) {
             // Nothing here makes this attachment the one its slot shows, yet the export must
             // still fail and name it: images are checked whether or not a frame would draw them.
             Attachment broken;
             broken.slotId = 1;
             broken.name = "broken";
             broken.imageData = makeSharedText("data:image/png;base64,bm90IGFuIGltYWdl");
             in.attachments.push_back(broken);
         },
         "Failed to load attachment image: broken (not a PNG, JPEG, WebP, GIF or SVG image)"},
        {"no frames", [](VideoExportInputs& in) { in.duration = 0; },
         "The animation must be at least one frame long to export a video"},
        {"no frame rate", [](VideoExportInputs& in) { in.fps = 0; },
         "The frame rate must be at least 1 fps to export a video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoExportInputs inputs = shortVideo(3);
        inputs.bones = {rootBone(0, 0, 0)};
        showSquare(inputs, 0, Qt::red);
        c.spoil(inputs);
        int framesReported = 0;
        VideoExportControl control;
        // Counts the reports, to show that bad inputs are refused before any frame is reported and
        // not partway through.
        control.progress = [&](int, int) { ++framesReported; };
        Result<QByteArray> video = renderVideo(inputs, control);
        ASSERT_FALSE(video.ok());
        EXPECT_EQ(video.error(), c.message);
        EXPECT_EQ(framesReported, 0) << "failed before the first frame";
    }
}

TEST(VideoExport, CancelStopsBetweenFrames) {
    // Atomic because the export may read it from another thread; control keeps only a pointer, so
    // the flag must outlive the call.
    std::atomic<bool> cancel{false};
    VideoExportControl control;
    control.cancel = &cancel;
    int lastReported = 0;
    control.progress = [&](int done, int) {
        lastReported = done;
        if (done == 2) cancel = true;
    };
    Result<QByteArray> video = renderVideo(shortVideo(40), control);
    ASSERT_FALSE(video.ok());
    EXPECT_EQ(video.error(), kVideoCancelled);
    // Only an upper bound: frames already under way when the flag is set may still be reported, so
    // the exact count after 2 is left open.
    EXPECT_LT(lastReported, 40);
}

// Not yet met: at 5 Mbit/s, realtime, speed step 16, the backdrop still comes
// back up to 10 levels off a macroblock away from the picture without a
// static threshold (12 with a threshold of 1000); the encoder settings that
// reach three levels are still to be found by measurement (the export
// benchmark reports the same figure as uncovered_max_levels).
TEST(VideoExport, WhereNoPictureStandsTheBackdropLeavesNoTrail) {
    // A picture crosses the frame and then stands still. Wherever no picture
    // covers a frame or the one before it, the decoded frame shows the
    // backdrop as drawn, within three levels: no shadow of where the picture
    // was is left behind. The pictures' own edges (kPictureEdgeReach) are not
    // a trail.
    VideoExportInputs inputs = shortVideo(24);
    inputs.bones = {rootBone(0, -500, 0)};
    showSquare(inputs, 0, QColor(250, 240, 40), 300);
    BoneKeys keys;
    // Both keys start from the bone's own pose, so that x is the one value that changes. The
    // square travels from -500 to 500 in 8 frames and then stands still for the remaining frames
    // up to 23.
    Keyframe start(inputs.bones[0].pose()), stop(inputs.bones[0].pose());
    stop.x = 500;
    keys[0] = start;
    keys[8] = stop;
    KeyframeTable table;
    table.set(0, keys);
    inputs.tracks = tracksFromTables(table);
    std::set<int> all;
    // Every frame is needed, since each one is judged together with the one drawn before it.
    for (int k = 0; k < inputs.duration; ++k) all.insert(k);

    DecodedImages images;
    for (const Attachment& attachment : inputs.attachments)
        images.insert(attachment.imageData, decodeImageDataUrl(*attachment.imageData).image);
    const QImage base = videoFrameBase(nullptr);
    Pose pose;
    QImage previous, drawn;
    int worst = 0, compared = 0;
    // The sink receives the frames in order and one at a time, so the decoded video need not be
    // held in memory and `previous` is the frame just before. Each frame is drawn again here
    // without compression, as the reference for the decoded one.
    const auto video = readWebm(render(inputs), all, nullptr, [&](int k, const QImage& decoded) {
        computePose(inputs.bones, inputs.slots, &inputs.tracks, k, pose);
        drawVideoFrame(drawn, base, pose.bones, pose.slots, inputs.attachments, inputs.camera, images);
        if (k > 0) {
            // A pixel is measured only if nothing in the 33 x 33 window around it differs from the
            // backdrop, either in this drawn frame or in the previous one.
            worst = std::max(worst, backdropError(base, previous, drawn, decoded, kPictureEdgeReach));
            ++compared;
        }
        // A deep copy, because `drawn` is reused as the target for the next frame.
        previous = drawn.copy();
    });
    EXPECT_EQ(video.frameCount, inputs.duration);
    // Guards against an empty success: if the sink were not called, `worst` would stay 0 and pass.
    EXPECT_EQ(compared, inputs.duration - 1);
    EXPECT_LE(worst, 3) << "levels off in uncovered regions";
}

TEST(VideoExport, AFailureThrownMidExportLeavesThroughTheCallerWithTheDrawersJoined) {
    // The progress report is the caller's code; what it throws at frame 10
    // must reach the caller, not end the program with drawers still running.
    VideoExportInputs inputs = shortVideo(40);
    inputs.bones = {rootBone(0, 0, 0)};
    showSquare(inputs, 0, Qt::red);
    // Run with one drawing thread and with several, as the exception has to get past both
    // arrangements.
    for (const int drawers : {1, 3}) {
        SCOPED_TRACE(drawers);
        VideoExportControl control;
        control.drawingThreads = drawers;
        int lastReported = 0;
        control.progress = [&](int done, int) {
            lastReported = done;
            if (done == 10) throw std::runtime_error("disk full at frame 10");
        };
        try {
            (void)renderVideo(inputs, control);
            // Reached only if renderVideo returns normally, whether with a video or with an error
            // result; the exception itself must come out.
            ADD_FAILURE() << "the failure was swallowed";
        } catch (const std::runtime_error& failure) {
            EXPECT_STREQ(failure.what(), "disk full at frame 10");
        }
        // No report may follow the one that threw.
        EXPECT_EQ(lastReported, 10);
    }
    // And the export works again afterwards.
    EXPECT_FALSE(render(inputs).isEmpty());
}

TEST(VideoExport, InputsAreCopiesTheStoresNeverSee) {
    Stores stores;
    Bone hip;
    hip.name = "hip";
    stores.skeleton.addBone(hip);
    BoneKeys keys;
    Keyframe moved;
    moved.x = 250;
    // A key at x 250 makes posing visible: if the export posed the store's bone in place, its x
    // would become 250.
    keys[0] = moved;
    rigwell::StoreAccess::assign(stores.animation, [&](AnimationFields& a) {
        KeyframeTable table;
        table.set(0, keys);
        a.tracks = tracksFromTables(table);
        a.duration = 2;
    });
    VideoExportInputs inputs = videoExportInputs(stores);
    // An edit after the start does not reach the export's copy.
    rigwell::StoreAccess::assign(stores.skeleton, [](SkeletonFields& s) { s.bones[0].x = 99; });
    // Neither the later edit's 99 nor the key's 250: the copy holds the bone as it was when the
    // inputs were taken.
    EXPECT_EQ(inputs.bones[0].x, 0);
    ASSERT_TRUE(renderVideo(inputs).ok());
    EXPECT_EQ(stores.skeleton.state().bones[0].x, 99) << "the export poses its own copy";
}
