/*
 * Turns each rendered frame into a PNG and passes it to the caller's writer. renderFrames drives
 * the consumer: reserve() sizes the ring, prepare() scales and encodes into a place, and deliver()
 * hands that place's bytes on with the frame's index. A place has its own buffer and encoder, so
 * frames in different places can be prepared at the same time.
 */
#include "media/FrameSequenceExport.h"

#include <memory>
#include <vector>

#include <QImage>

#include "media/PngEncoder.h"
#include "media/ScaledExport.h"
#include "render/VideoFrame.h"

namespace rigwell {

namespace {

class PngConsumer : public FrameConsumer {
public:
    PngConsumer(int width, const PngFrameWriter& write) : width_(width), write_(write) {}

    Result<void> reserve(int places) override {
        pngs_.resize(static_cast<std::size_t>(places));
        encoders_.clear();
        for (int i = 0; i < places; ++i) encoders_.push_back(std::make_unique<PngEncoder>());
        return Result<void>::success();
    }

    Result<void> prepare(int place, const QImage& frame) override {
        const QImage image = frame.width() == width_ ? frame
                                                     : frame.scaled(width_, exportHeightFor(width_),
                                                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const auto at = static_cast<std::size_t>(place);
        return encoders_[at]->encode(image, pngs_[at]);
    }

    Result<void> deliver(int place, int frameIndex) override {
        return write_(frameIndex, pngs_[static_cast<std::size_t>(place)]);
    }

private:
    int width_;
    // Held by reference, so the writer must outlive the consumer; renderPngFrames keeps the
    // consumer within its own call.
    const PngFrameWriter& write_;
    std::vector<QByteArray> pngs_;
    // One a ring place: a place is filled by one drawer at a time.
    std::vector<std::unique_ptr<PngEncoder>> encoders_;
};

}  // namespace

Result<void> renderPngFrames(const VideoExportInputs& inputs, int width, const PngFrameWriter& write,
                             const VideoExportControl& control) {
    if (auto ok = checkExportWidth(width); !ok) return ok;
    PngConsumer consumer(width, write);
    auto rendered = renderFrames(inputs, control, consumer);
    // Reports all frames as done, and only after rendering succeeded.
    if (rendered && control.progress) control.progress(exportFrameCount(inputs), exportFrameCount(inputs));
    return rendered;
}

}  // namespace rigwell
