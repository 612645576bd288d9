#include "media/VideoExport.h"

#include "media/ScaledExport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <QImage>

#include "base/Processors.h"
#include "media/VideoEncoder.h"
#include "model/MeshPose.h"
#include "model/PoseMath.h"
#include "model/Stores.h"
#include "model/Pose.h"
#include "media/ExportPictures.h"
#include "render/DecodedImages.h"

namespace rigwell {

namespace {

constexpr std::int64_t kVideoBitRate = 5'000'000;
// No static threshold: libvpx would keep blocks that changed only a little as
// they were, which leaves a faint copy of a picture where it stood before.
constexpr int kStaticThreshold = 0;
// With alpha, unchanged blocks are skipped, so the alpha plane keeps exact 0
// and 255 where nothing moves instead of drifting a level either way.
constexpr int kAlphaStaticThreshold = 1000;
// The coarsest quantizer the rate control may reach for. Uncapped, it starts
// the video and meets sudden motion with frames far below the rest (32 dB),
// and where a picture left a block the error stays below what a coarse step
// corrects: up to 10 levels of the picture's colour remain on the backdrop.
// At 20 every frame keeps above 38 dB and a backdrop comes back within three
// levels, for about 5 % more bytes at 5 Mbit/s.
constexpr int kMaxQuantizer = 20;

bool cancelled(const VideoExportControl& control) {
    return control.cancel && control.cancel->load(std::memory_order_relaxed);
}

}  // namespace

VideoExportInputs videoExportInputs(const Stores& stores) {
    VideoExportInputs inputs;
    const auto& animation = stores.animation.state();
    // The document as the project file holds it: setup-mode edits recorded
    // into the setup pose and carried into the keys.
    AnimateModeEntry entry = animateModeEntry(stores.skeleton.state(), animation);
    inputs.bones = stores.skeleton.state().bones;
    inputs.slots = stores.slots.state().slots;
    // Each slot's attachments as the shown skin resolves them.
    inputs.attachments = attachmentsShownIn(stores.slots.state().attachments, stores.slots.state().shownSkin);
    inputs.constraints = stores.skeleton.state().ikConstraints;
    const auto current = static_cast<std::size_t>(std::max(animation.current, 0));
    if (current < entry.animations.size()) inputs.tracks = std::move(entry.animations[current].tracks);
    inputs.duration = animation.duration;
    inputs.fps = animation.fps;
    const auto& camera = stores.camera.state();
    inputs.camera = {camera.x, camera.y, camera.zoom};
    inputs.background = stores.editor.state().backgroundImage;
    return inputs;
}

int exportFps(const VideoExportInputs& inputs) { return inputs.outputFps > 0 ? inputs.outputFps : inputs.fps; }

int exportFrameCount(const VideoExportInputs& inputs) {
    if (inputs.outputFps <= 0 || inputs.fps <= 0 || inputs.outputFps == inputs.fps) return inputs.duration;
    // The same length in seconds, to the nearest frame, and at least one.
    const std::int64_t scaled = (std::int64_t{inputs.duration} * inputs.outputFps * 2 + inputs.fps) / (2 * inputs.fps);
    return static_cast<int>(std::clamp<std::int64_t>(scaled, 1, std::int64_t{kMaxDuration} * 120));
}

int animationFrameOf(const VideoExportInputs& inputs, int k) {
    if (inputs.outputFps <= 0 || inputs.fps <= 0 || inputs.outputFps == inputs.fps) return k;
    const std::int64_t nearest = (std::int64_t{k} * inputs.fps * 2 + inputs.outputFps) / (2 * inputs.outputFps);
    return static_cast<int>(std::min<std::int64_t>(nearest, inputs.duration - 1));
}

Result<void> checkExportFps(int fps) {
    if (fps >= 1 && fps <= 120) return Result<void>::success();
    return Result<void>::failure("The frame rate must be from 1 to 120 fps, not " + std::to_string(fps));
}

Result<void> renderFrames(const VideoExportInputs& inputs, const VideoExportControl& control, FrameConsumer& consumer) {
    using Answer = Result<void>;
    if (inputs.fps < 1) return Answer::failure("The frame rate must be at least 1 fps to export a video");
    if (inputs.duration < 1) return Answer::failure("The animation must be at least one frame long to export a video");
    if (inputs.outputFps != 0)
        if (auto allowed = checkExportFps(inputs.outputFps); !allowed) return allowed;
    const int count = exportFrameCount(inputs);

    QImage base;
    DecodedImages images;
    {
        Result<ExportPictures> decoded =
            decodeExportPictures(inputs.attachments, inputs.transparent ? SharedText() : inputs.background);
        if (!decoded) return Answer::failure(decoded.error());
        if (inputs.transparent) {
            base = QImage(kVideoWidth, kVideoHeight, QImage::Format_ARGB32_Premultiplied);
            if (!base.isNull()) base.fill(Qt::transparent);
        } else {
            const QImage& background = decoded.value().background;
            base = videoFrameBase(background.isNull() ? nullptr : &background);
        }
        if (base.isNull()) return Answer::failure("Could not get canvas context");
        images = std::move(decoded.value().images);
    }  // the background lives on only in the base
    if (cancelled(control)) return Answer::failure(kVideoCancelled);

    // Frames are drawn and prepared side by side on every processor, each in
    // its own place of a small ring, while this thread delivers the finished
    // ones in order. A drawer waits while its ring place still holds a frame
    // that has not been delivered.
    const int drawers = control.drawingThreads > 0
                            ? control.drawingThreads
                            : std::clamp(usableProcessors(), 1, 8);
    const int ringSize = drawers + 2;
    struct RingPlace {
        int frame = -1;  // the frame it holds, ready to deliver
        std::string error;
    };
    std::vector<RingPlace> ring(static_cast<std::size_t>(ringSize));
    if (auto reserved = consumer.reserve(ringSize); !reserved) return reserved;

    std::mutex mutex;
    std::condition_variable changed;
    int deliveredFrames = 0;  // frames below this have left the ring
    bool stopping = false;
    std::atomic<int> nextFrame{0};

    auto draw = [&, images]() mutable {
        Pose pose;
        PoseCache cache;
        QImage frame;
        for (int k = nextFrame++; k < count; k = nextFrame++) {
            const int place = k % ringSize;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || deliveredFrames > k - ringSize; });
                if (stopping) return;
            }
            std::string error;
            // A failure, thrown or not, becomes the frame's error: the encoding
            // loop reports it and stops the drawers.
            try {
                computePose(inputs.bones, inputs.slots, &inputs.tracks, animationFrameOf(inputs, k), pose, &cache, &inputs.constraints);
                applyMeshDeforms(pose, inputs.attachments, &inputs.tracks, animationFrameOf(inputs, k));
                drawVideoFrame(frame, base, pose, inputs.attachments, inputs.camera, images);
                if (frame.isNull()) {
                    error = "Could not get canvas context";
                } else if (auto prepared = consumer.prepare(place, frame); !prepared) {
                    error = prepared.error();
                }
            } catch (const std::exception& failure) {
                error = failure.what();
            }
            {
                std::lock_guard lock(mutex);
                ring[static_cast<std::size_t>(place)].error = std::move(error);
                ring[static_cast<std::size_t>(place)].frame = k;
            }
            changed.notify_all();
        }
    };

    auto stopDrawing = [&] {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
    };
    // Whichever way this function ends, a return or an exception from the
    // encoder or the progress report, the drawers are told to stop first
    // (the guard is destroyed before the threads) and then joined.
    std::vector<std::jthread> threads;
    struct StopOnExit {
        decltype(stopDrawing)& stop;
        ~StopOnExit() { stop(); }
    } stopOnExit{stopDrawing};
    threads.reserve(static_cast<std::size_t>(drawers));
    for (int i = 0; i < drawers; ++i) threads.emplace_back(draw);

    for (int k = 0; k < count; ++k) {
        const int place = k % ringSize;
        RingPlace& held = ring[static_cast<std::size_t>(place)];
        std::string error;
        {
            std::unique_lock lock(mutex);
            // Cancelling comes from outside without a signal here, so it is polled.
            while (!changed.wait_for(lock, std::chrono::milliseconds(20),
                                     [&] { return held.frame == k || cancelled(control); })) {
            }
            if (held.frame != k) error = kVideoCancelled;
            else error = held.error;
        }
        if (error.empty()) {
            if (auto delivered = consumer.deliver(place, k); !delivered) error = delivered.error();
        }
        if (!error.empty() || cancelled(control)) {
            return Answer::failure(error.empty() ? std::string(kVideoCancelled) : error);
        }
        {
            std::lock_guard lock(mutex);
            held.frame = -1;
            deliveredFrames = k + 1;
        }
        changed.notify_all();
        if (control.progress && k + 1 < count) control.progress(k + 1, count);
    }
    stopDrawing();
    return Answer::success();
}

namespace {

// Fills one encoder picture per ring place and encodes them in order. The
// encoder is opened beside the work before the first frame and waited for
// when the ring is reserved.
class VideoConsumer : public FrameConsumer {
public:
    using Opened = Result<std::unique_ptr<VideoEncoder>>;

    explicit VideoConsumer(std::future<Opened> opening) : opening_(std::move(opening)) {}

    // Waits for the encoder; says why it could not open, if it could not.
    Result<void> waitForEncoder() {
        if (opening_.valid()) {
            Opened opened = opening_.get();
            if (opened) encoder_ = std::move(opened).value();
            else openError_ = opened.error();
        }
        return encoder_ ? Result<void>::success() : Result<void>::failure(openError_);
    }
    VideoEncoder& encoder() { return *encoder_; }

    Result<void> reserve(int places) override {
        if (auto ready = waitForEncoder(); !ready) return ready;
        for (int i = 0; i < places; ++i) {
            auto made = encoder_->makePicture();
            if (!made) return Result<void>::failure(made.error());
            pictures_.push_back(std::move(made).value());
        }
        return Result<void>::success();
    }
    Result<void> prepare(int place, const QImage& frame) override {
        return pictures_[static_cast<std::size_t>(place)]->fill(frame);
    }
    Result<void> deliver(int place, int frameIndex) override {
        return encoder_->encode(*pictures_[static_cast<std::size_t>(place)], frameIndex);
    }

private:
    std::future<Opened> opening_;
    std::string openError_;
    std::unique_ptr<VideoEncoder> encoder_;
    std::vector<std::unique_ptr<VideoPicture>> pictures_;
};

}  // namespace

Result<QByteArray> renderVideo(VideoExportInputs inputs, const VideoExportControl& control) {
    using Answer = Result<QByteArray>;
    VideoEncoderSettings settings;
    if (inputs.width != 0)
        if (auto allowed = checkExportWidth(inputs.width); !allowed) return Answer::failure(allowed.error());
    settings.width = inputs.width > 0 ? inputs.width : kVideoWidth;
    settings.height = inputs.width > 0 ? exportHeightFor(inputs.width) : kVideoHeight;
    settings.sourceWidth = kVideoWidth;
    settings.sourceHeight = kVideoHeight;
    settings.fps = std::max(exportFps(inputs), 1);
    settings.bitRate = kVideoBitRate;
    settings.cpuUsed = control.cpuUsed;
    settings.threads = control.encoderThreads;
    settings.staticThreshold = control.staticThreshold >= 0 ? control.staticThreshold
                               : inputs.transparent   ? kAlphaStaticThreshold
                                                      : kStaticThreshold;
    settings.maxQuantizer = control.maxQuantizer >= 0 ? control.maxQuantizer : kMaxQuantizer;
    settings.alpha = inputs.transparent;
    // Opening the encoder allocates and clears its large buffers, about as
    // long as decoding the pictures takes: it runs beside that.
    VideoConsumer consumer(std::async(std::launch::async, [settings] { return VideoEncoder::open(settings); }));
    const Result<void> rendered = renderFrames(inputs, control, consumer);
    // An encoder that could not open is the first failure, whatever the frames met.
    if (auto ready = consumer.waitForEncoder(); !ready) return Answer::failure(ready.error());
    if (!rendered) return Answer::failure(rendered.error());
    VideoEncoder& encoder = consumer.encoder();
    Answer video = encoder.finish();
    if (video && control.progress) control.progress(exportFrameCount(inputs), exportFrameCount(inputs));
    return video;
}

}  // namespace rigwell
