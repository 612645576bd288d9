/*
 * Times two things on generated rigs: drawing one video frame full of pictures, and exporting a
 * whole ten-second video. Both build their bones and PNG pictures in memory, so no input files are
 * needed. Once the export's timed loop has ended, the same function decodes the video, draws its
 * frames again with the calls the frame benchmark times, and reports the differences as counters
 * beside the time. Two environment variables make it also write the project and the video to disk.
 * The registrations at the end run that one function under different settings.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "support/StoreAccess.h"
#include "io/ProjectFile.h"
#include "media/VideoExport.h"
#include "media/VideoQuality.h"
#include "media/WebmReading.h"
#include "model/BoneKeyTables.h"
#include "model/Pose.h"
#include "model/Stores.h"
#include "render/DecodedImages.h"
#include "render/ImageDecoder.h"
#include "render/VideoFrame.h"

namespace {

using namespace rigwell;

// Encodes in memory: the buffer writes into png, which holds the whole file once save returns. PNG
// keeps the alpha channel, so the transparent margins survive.
SharedText pngDataUrl(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return makeSharedText("data:image/png;base64," + png.toBase64().toStdString());
}

// A 256 x 256 picture with a soft round figure on a transparent margin, the
// kind of cut-out a rig is made of.
QImage figure(int index) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(128, 128, 120);
    // Hues step by 37 degrees and wrap at 360, as fromHsv takes hues below 360: picture 10 gets
    // 370 % 360 = 10 in the middle and 50 at the rim. 37 and 360 share no factor, so the first 360
    // pictures all differ in hue.
    gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 250));
    gradient.setColorAt(1, QColor::fromHsv((index * 37 + 40) % 360, 200, 140));
    painter.setBrush(gradient);
    painter.setPen(QPen(Qt::black, 4));
    // The ellipse spans 12 to 244 and the 4 px pen adds 2 on each side, which leaves about 10 px
    // clear all round.
    painter.drawEllipse(QRectF(12, 12, 232, 232));
    painter.drawLine(60, 128, 196, 128);
    return image;
}

// Chains of 20 bones spread over the frame; `attachments` slots on evenly
// spaced bones, each with its own picture.
VideoExportInputs rig(int bones, int attachments) {
    VideoExportInputs inputs;
    for (int i = 0; i < bones; ++i) {
        Bone bone;
        bone.id = i;
        bone.name = "bone_" + std::to_string(i);
        const int chain = i / 20;
        if (i % 20 == 0) {
            // Chain roots stand in rows of ten. Bone 260 starts chain 13, so it lands at x = -800
            // + 3 * 170 = -290, y = -400 + 1 * 160 = -240, turned by 91 degrees.
            bone.x = -800 + (chain % 10) * 170;
            bone.y = -400 + (chain / 10) * 160;
            bone.rotation = chain * 7;
        } else {
            // The parent is the bone just before, so parents precede their children in the list.
            // Only the roots, every 20th bone, keep parentId unset.
            bone.parentId = i - 1;
            bone.x = 30;
            bone.rotation = 8;
        }
        inputs.bones.push_back(bone);
    }
    for (int i = 0; i < attachments; ++i) {
        Slot slot;
        slot.id = i + 1;
        // Multiplying before dividing keeps the spacing even in whole numbers: with 1000 bones and
        // 300 attachments, slots 0, 1, 2 and 299 go to bones 0, 3, 6 and 996.
        slot.boneId = (i * bones) / attachments;
        slot.attachmentName = "image_" + std::to_string(i);
        inputs.slots.push_back(slot);
        Attachment attachment;
        attachment.slotId = slot.id;
        attachment.name = *slot.attachmentName;
        attachment.imageData = pngDataUrl(figure(i));
        attachment.width = 256;
        attachment.height = 256;
        inputs.attachments.push_back(attachment);
    }
    return inputs;
}

// Decodes each picture up front, keyed by its shared data URL, so that drawing needs no PNG
// decoding. Every attachment must have image data.
DecodedImages decodeAll(const std::vector<Attachment>& attachments) {
    DecodedImages images;
    for (const Attachment& a : attachments) images.insert(a.imageData, decodeImageDataUrl(*a.imageData).image);
    return images;
}

// One frame of 1000 bones and 300 pictures, posed and drawn at frame 0. Decoding and the empty
// base are done before the loop and stay out of the time; the frame, pose and cache live outside
// it, so later rounds can reuse them.
void BM_RenderVideoFrame(benchmark::State& state) {
    VideoExportInputs inputs = rig(1000, 300);
    DecodedImages images = decodeAll(inputs.attachments);
    const QImage base = videoFrameBase(nullptr);
    QImage frame;
    Pose pose;
    PoseCache cache;
    for (auto _ : state) {
        computePose(inputs.bones, inputs.slots, &inputs.tracks, 0, pose, &cache);
        drawVideoFrame(frame, base, pose, inputs.attachments, inputs.camera, images);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_RenderVideoFrame)->Unit(benchmark::kMillisecond);

// The 10-second video: 240 frames at 24 fps, 50 bones each with a
// keyed 256 x 256 attachment, over a 1920 x 1080 background picture.
VideoExportInputs tenSecondAnimation() {
    VideoExportInputs inputs = rig(50, 50);
    inputs.duration = 240;
    inputs.fps = 24;
    KeyframeTable table;
    for (Bone& bone : inputs.bones) {
        BoneKeys keys;
        Keyframe start(bone.pose()), middle(bone.pose()), end(bone.pose());
        // Adding the id gives each bone its own turn, from 40 degrees for bone 0 to 89 for bone
        // 49.
        middle.rotation += 40 + bone.id;
        middle.x += 25;
        end.rotation -= 30;
        end.scaleX = 1.3;
        keys[0] = start;
        keys[120] = middle;
        // Frames count from 0, so 239 is the last of the 240.
        keys[239] = end;
        table.set(bone.id, keys);
    }
    inputs.tracks = tracksFromTables(table);
    QImage background(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&background);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0, QColor(40, 80, 160));
    sky.setColorAt(1, QColor(200, 170, 120));
    painter.fillRect(background.rect(), sky);
    painter.setBrush(QColor(60, 110, 60));
    painter.drawEllipse(QRectF(-200, 700, 2400, 800));
    painter.end();
    inputs.background = pngDataUrl(background);
    return inputs;
}

// Only the loop around renderVideo is timed; the checks and files after it are not. A failed
// export marks the run as skipped and returns before any of them.
void BM_ExportVideo(benchmark::State& state) {
    const VideoExportInputs inputs = tenSecondAnimation();
    VideoExportControl control;
    // The "leave it alone" value differs by argument: 0 is a real speed step, threshold and
    // quantizer, so those need -1, while for the thread counts 0 already means unset.
    if (state.range(0) >= 0) control.cpuUsed = static_cast<int>(state.range(0));
    if (state.range(1) > 0) control.encoderThreads = static_cast<int>(state.range(1));
    if (state.range(2) > 0) control.drawingThreads = static_cast<int>(state.range(2));
    if (state.range(3) >= 0) control.staticThreshold = static_cast<int>(state.range(3));
    if (state.range(4) >= 0) control.maxQuantizer = static_cast<int>(state.range(4));
    QByteArray video;
    for (auto _ : state) {
        Result<QByteArray> result = renderVideo(inputs, control);
        if (!result) {
            state.SkipWithError(result.error().c_str());
            return;
        }
        video = std::move(result).value();
    }
    state.counters["video_s"] = 10;
    state.counters["bytes"] = static_cast<double>(video.size());
    state.counters["cpu_used"] = control.cpuUsed;
    // The counters from here to max_quantizer repeat the arguments, so 0 or -1 shows that the
    // export chose for itself; cpu_used above shows the value held in control.
    state.counters["encoder_threads"] = static_cast<double>(state.range(1));
    state.counters["drawing_threads"] = static_cast<double>(state.range(2));
    state.counters["static_threshold"] = static_cast<double>(state.range(3));
    state.counters["max_quantizer"] = static_cast<double>(state.range(4));

    // Quality: every decoded frame against the frame as drawn, and where no
    // picture stands in a frame nor in the one before it, what a moved picture
    // left behind: everywhere there, and away from the background's own sharp
    // edges (the hill's outline), which 4:2:0 colour cannot carry exactly.
    VideoExportInputs drawnInputs = inputs;
    DecodedImages images = decodeAll(drawnInputs.attachments);
    const QImage background = decodeImageDataUrl(*drawnInputs.background).image;
    const QImage base = videoFrameBase(&background);
    // Starting at 99 caps the reported minimum: if every frame scores higher, psnr_min_db still
    // reads 99.
    double worst = 99, sum = 0;
    int trail = 0, trailAwayFromEdges = 0, frames = 0;
    QImage drawn, previous;
    Pose pose;
    std::set<int> all;
    for (int k = 0; k < inputs.duration; ++k) all.insert(k);
    rigwell::testing::readWebm(video, all, nullptr, [&](int k, const QImage& got) {
        computePose(drawnInputs.bones, drawnInputs.slots, &drawnInputs.tracks, k, pose);
        drawVideoFrame(drawn, base, pose, drawnInputs.attachments, drawnInputs.camera, images);
        const double p = rigwell::testing::rgbPsnr(drawn, got);
        worst = std::min(worst, p);
        sum += p;
        ++frames;
        // Frame 0 has no frame before it to compare with. Later ones take the last frame handed
        // over as their predecessor, so the frames must arrive in ascending order without gaps.
        if (k > 0) {
            using rigwell::testing::backdropError, rigwell::testing::kPictureEdgeReach;
            trail = std::max(trail, backdropError(base, previous, drawn, got, kPictureEdgeReach));
            trailAwayFromEdges =
                std::max(trailAwayFromEdges, backdropError(base, previous, drawn, got, kPictureEdgeReach, 8));
        }
        // A deep copy, because drawn is handed back to drawVideoFrame for the next frame while
        // previous must keep this one's pixels.
        previous = drawn.copy();
    });
    state.counters["psnr_min_db"] = worst;
    state.counters["uncovered_max_levels"] = trail;
    state.counters["uncovered_smooth_max_levels"] = trailAwayFromEdges;
    state.counters["psnr_mean_db"] = frames ? sum / frames : 0;
    // The same animation as a project file, for timing the command-line tool.
    if (const char* project = std::getenv("RIGWELL_BENCH_PROJECT_OUT")) {
        Stores stores;
        rigwell::StoreAccess::assign(stores.skeleton, [&](SkeletonFields& s) {
            s.bones = inputs.bones;
            // The ids run from 0 to 49, so the count, 50, is the first one free.
            s.boneIdCounter = static_cast<int>(inputs.bones.size());
        });
        rigwell::StoreAccess::assign(stores.slots, [&](SlotFields& s) {
            s.slots = inputs.slots;
            s.attachments = inputs.attachments;
        });
        rigwell::StoreAccess::assign(stores.animation, [&](AnimationFields& a) {
            a.tracks = inputs.tracks;
            a.duration = inputs.duration;
            a.fps = inputs.fps;
        });
        rigwell::StoreAccess::assign(stores.editor, [&](EditorFields& e) { e.backgroundImage = inputs.background; });
        QFile out(QString::fromLocal8Bit(project));
        if (out.open(QIODevice::WriteOnly)) out.write(QByteArray::fromStdString(projectText(stores)));
    }
    if (const char* keep = std::getenv("RIGWELL_BENCH_VIDEO_OUT")) {
        // Every run that gets this far writes the same path again, so the file ends up holding the
        // last run's video. Select a single benchmark to keep a particular one.
        QFile out(QString::fromLocal8Bit(keep));
        if (out.open(QIODevice::WriteOnly)) out.write(video);
    }
}
// Arguments: libvpx speed step, encoder threads, drawing threads, static
// threshold, coarsest quantizer; -1 and 0 leave the export's own choice.
BENCHMARK(BM_ExportVideo)->Args({-1, 0, 0, -1, -1})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Each sweep varies one argument and holds the others at their unset value, under its own name
// since all share one function. One iteration is one full export, and real time is measured
// because work on other threads would not show in the main thread's CPU time.
BENCHMARK(BM_ExportVideo)
    ->Name("BM_ExportVideoSpeedStep")
    ->ArgsProduct({{4, 8, 12, 16}, {0}, {0}, {-1}, {-1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_ExportVideo)
    ->Name("BM_ExportVideoStaticThreshold")
    ->ArgsProduct({{-1}, {0}, {0}, {0, 100, 500, 1000, 2000}, {-1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_ExportVideo)
    ->Name("BM_ExportVideoMaxQuantizer")
    ->ArgsProduct({{-1}, {0}, {0}, {-1}, {12, 20, 30, 63}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
// The product of two lists of two gives four runs: 1 or 2 encoder threads, each with 1 or 2
// drawing threads.
BENCHMARK(BM_ExportVideo)
    ->Name("BM_ExportVideoThreads")
    ->ArgsProduct({{-1}, {1, 2}, {1, 2}, {-1}, {-1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
