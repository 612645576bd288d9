#include "media/VideoExport.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_set>

#include <QImage>

#include "media/VideoEncoder.h"
#include "model/PoseMath.h"
#include "model/Stores.h"
#include "model/VideoPose.h"
#include "render/DecodedImages.h"
#include "render/ImageDecoder.h"

namespace rigwell {

namespace {

constexpr std::int64_t kVideoBitRate = 5'000'000;

bool cancelled(const VideoExportControl& control) {
    return control.cancel && control.cancel->load(std::memory_order_relaxed);
}

// Decodes every attachment that carries an image, active or not, side by side.
// The first failing attachment in list order names the failure.
Result<DecodedImages> decodeAttachmentImages(const std::vector<Attachment>& attachments) {
    std::vector<const Attachment*> unique;
    std::unordered_set<std::string_view> seen;
    for (const Attachment& attachment : attachments) {
        if (!attachment.imageData || attachment.imageData->empty()) continue;
        if (seen.insert(std::string_view(*attachment.imageData)).second) unique.push_back(&attachment);
    }
    std::vector<ImageLoadResult> results(unique.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < unique.size(); i = next++)
            results[i] = decodeImageDataUrl(*unique[i]->imageData);
    };
    const std::size_t workers =
        std::min<std::size_t>(unique.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
    work();
    for (auto& thread : threads) thread.join();

    DecodedImages images;
    for (std::size_t i = 0; i < unique.size(); ++i) {
        if (results[i].ok()) images.insert(unique[i]->imageData, std::move(results[i].image));
    }
    // Attachments that share a picture share its outcome; report the first in list order.
    for (const Attachment& attachment : attachments) {
        if (!attachment.imageData || attachment.imageData->empty()) continue;
        if (!images.contains(*attachment.imageData))
            return Result<DecodedImages>::failure("Failed to load attachment image: " + attachment.name);
    }
    return Result<DecodedImages>::success(std::move(images));
}

}  // namespace

VideoExportInputs videoExportInputs(const Stores& stores) {
    VideoExportInputs inputs;
    inputs.bones = stores.skeleton.state().bones;
    inputs.slots = stores.slots.state().slots;
    inputs.attachments = stores.slots.state().attachments;
    const auto& animation = stores.animation.state();
    inputs.keyframes = animation.keyframes;  // each bone's keys are immutable and shared
    inputs.duration = animation.duration;
    inputs.fps = animation.fps;
    const auto& camera = stores.camera.state();
    inputs.camera = {camera.x, camera.y, camera.zoom};
    inputs.background = stores.editor.state().backgroundImage;
    return inputs;
}

Result<QByteArray> renderVideo(VideoExportInputs inputs, const VideoExportControl& control) {
    using Answer = Result<QByteArray>;
    if (inputs.fps < 1) return Answer::failure("The frame rate must be at least 1 fps to export a video");
    if (inputs.duration < 1) return Answer::failure("The animation must be at least one frame long to export a video");

    QImage background;
    if (inputs.background && !inputs.background->empty()) {
        ImageLoadResult decoded = decodeImageDataUrl(*inputs.background);
        if (!decoded.ok()) return Answer::failure("Failed to load background image");
        background = std::move(decoded.image);
    }
    const QImage base = videoFrameBase(background.isNull() ? nullptr : &background);
    if (base.isNull()) return Answer::failure("Could not get canvas context");
    background = QImage();

    Result<DecodedImages> decoded = decodeAttachmentImages(inputs.attachments);
    if (!decoded) return Answer::failure(decoded.error());
    DecodedImages images = std::move(decoded).value();
    if (cancelled(control)) return Answer::failure(kVideoCancelled);

    VideoEncoderSettings settings;
    settings.width = base.width();
    settings.height = base.height();
    settings.fps = inputs.fps;
    settings.bitRate = kVideoBitRate;
    settings.cpuUsed = control.cpuUsed;
    auto opened = VideoEncoder::open(settings);
    if (!opened) return Answer::failure(opened.error());
    VideoEncoder& encoder = *opened.value();

    // Two pictures: one filled here while the other is being encoded.
    std::unique_ptr<VideoPicture> pictures[2];
    for (auto& picture : pictures) {
        auto made = encoder.makePicture();
        if (!made) return Answer::failure(made.error());
        picture = std::move(made).value();
    }

    QImage frame;
    std::future<Result<void>> encoding;
    auto awaitEncoding = [&encoding]() -> Result<void> {
        if (!encoding.valid()) return Result<void>::success();
        return encoding.get();
    };
    for (int k = 0; k < inputs.duration; ++k) {
        if (cancelled(control)) {
            (void)awaitEncoding();
            return Answer::failure(kVideoCancelled);
        }
        poseBonesForVideoFrame(inputs.bones, inputs.keyframes, k);
        computeWorldTransforms(inputs.bones);
        drawVideoFrame(frame, base, inputs.bones, inputs.slots, inputs.attachments, inputs.camera, images);
        if (frame.isNull()) {
            (void)awaitEncoding();
            return Answer::failure("Could not get canvas context");
        }
        VideoPicture& picture = *pictures[k % 2];
        // The other picture may still be encoding; this one is free.
        if (auto filled = picture.fill(frame); !filled) {
            (void)awaitEncoding();
            return Answer::failure(filled.error());
        }
        if (auto previous = awaitEncoding(); !previous) return Answer::failure(previous.error());
        if (k > 0 && control.progress) control.progress(k, inputs.duration);
        encoding = std::async(std::launch::async, [&encoder, &picture, k] { return encoder.encode(picture, k); });
    }
    if (auto last = awaitEncoding(); !last) return Answer::failure(last.error());
    Answer video = encoder.finish();
    if (video && control.progress) control.progress(inputs.duration, inputs.duration);
    return video;
}

}  // namespace rigwell
