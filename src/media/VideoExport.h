#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <QByteArray>

class QImage;

#include "base/Result.h"
#include "base/SharedText.h"
#include "model/Bone.h"
#include "model/IkConstraint.h"
#include "model/Keyframes.h"
#include "model/Slot.h"
#include "render/VideoFrame.h"

namespace rigwell {

struct Stores;

// Everything a video export reads, copied when it starts, so that edits made
// while it runs do not reach it. Images are shared immutable texts.
struct VideoExportInputs {
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Attachment> attachments;
    std::vector<IkConstraint> constraints;
    // The current animation's tracks and length.
    Tracks tracks;
    int duration = 0;
    int fps = 0;
    VideoCamera camera;
    SharedText background;
    // No backdrop and no background picture: only the images are opaque.
    bool transparent = false;
    // The frame rate of the export; 0 keeps the animation's. The animation
    // keeps its length in seconds: each frame of the export shows the
    // animation's frame nearest its time.
    int outputFps = 0;
    // The video's width (16:9 kept); 0 keeps 1920.
    int width = 0;
};

// The frames an export of `inputs` holds, its frame rate, and which frame of
// the animation its frame `k` shows.
int exportFrameCount(const VideoExportInputs& inputs);
int exportFps(const VideoExportInputs& inputs);
int animationFrameOf(const VideoExportInputs& inputs, int k);
// Fails, naming the limits, for an export frame rate outside 1 .. 120.
Result<void> checkExportFps(int fps);

VideoExportInputs videoExportInputs(const Stores& stores);

struct VideoExportControl {
    // Called from the export's thread after each encoded frame.
    std::function<void(int framesDone, int frameCount)> progress;
    // Checked between frames; when set the export stops and fails.
    const std::atomic<bool>* cancel = nullptr;
    // libvpx speed step; the default was chosen by measurement.
    int cpuUsed = 16;
    // Threads inside the encoder and threads drawing frames; 0 picks by the
    // number of processors.
    int encoderThreads = 0;
    int drawingThreads = 0;
    // libvpx's static threshold; -1 keeps the export's own, chosen by measurement.
    int staticThreshold = -1;
    // libvpx's coarsest quantizer (0 .. 63); -1 keeps the export's own.
    int maxQuantizer = -1;
};

inline constexpr const char* kVideoCancelled = "Video export cancelled";

// Where the frames of an export go. Frames are drawn side by side on several
// threads, each into one of the ring places reserved first: `prepare` turns a
// drawn frame into the output's own form on its drawing thread, each call with
// its own place; `deliver` takes the prepared frames on the exporting thread
// in frame order.
class FrameConsumer {
public:
    virtual ~FrameConsumer() = default;
    virtual Result<void> reserve(int places) = 0;
    virtual Result<void> prepare(int place, const QImage& frame) = 0;
    virtual Result<void> deliver(int place, int frameIndex) = 0;
};

// Draws the exportFrameCount frames of 1920 x 1080 the video shows and hands them to
// `consumer`, reporting progress after every frame but the last, which the
// output reports once it is complete. Blocks; may run on any thread. Every
// picture is decoded before the first frame. Fails with the message of the
// first failure, or kVideoCancelled.
Result<void> renderFrames(const VideoExportInputs& inputs, const VideoExportControl& control, FrameConsumer& consumer);

// Renders the frames and encodes them as a VP8 WebM at 5 Mbit/s, as fast as
// the machine allows: later frames are drawn on every processor while earlier
// ones are encoded. A transparent export carries an alpha channel.
Result<QByteArray> renderVideo(VideoExportInputs inputs, const VideoExportControl& control = {});

}  // namespace rigwell
