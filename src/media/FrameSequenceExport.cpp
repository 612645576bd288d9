/*
 * Turns rendered video frames into PNGs and passes them to a callback. renderFrames drives a
 * PngConsumer, which encodes each frame into the slot for its place and later hands that slot to
 * the writer. Slots are separate, so encoding one place touches no other place's bytes.
 */
#include "media/FrameSequenceExport.h"

#include <vector>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "media/ScaledExport.h"
#include "render/VideoFrame.h"

namespace rigwell {

namespace {

class PngConsumer : public FrameConsumer {
public:
    PngConsumer(int width, const PngFrameWriter& write) : width_(width), write_(write) {}

    Result<void> reserve(int places) override {
        pngs_.resize(static_cast<std::size_t>(places));
        return Result<void>::success();
    }

    Result<void> prepare(int place, const QImage& frame) override {
        const QImage image = frame.width() == width_ ? frame
                                                     : frame.scaled(width_, exportHeightFor(width_),
                                                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray& png = pngs_[static_cast<std::size_t>(place)];
        // Opening the buffer for writing does not cut off old content, so in a reused slot a
        // shorter PNG would keep the tail of a longer one.
        png.clear();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            return Result<void>::failure("Could not encode a frame as PNG: " + writer.errorString().toStdString());
        return Result<void>::success();
    }

    Result<void> deliver(int place, int frameIndex) override {
        // The writer gets a reference to the slot, which the next prepare() for this place
        // overwrites.
        return write_(frameIndex, pngs_[static_cast<std::size_t>(place)]);
    }

private:
    int width_;
    const PngFrameWriter& write_;
    std::vector<QByteArray> pngs_;
};

}  // namespace

Result<void> renderPngFrames(const VideoExportInputs& inputs, int width, const PngFrameWriter& write,
                             const VideoExportControl& control) {
    if (auto ok = checkExportWidth(width); !ok) return ok;
    PngConsumer consumer(width, write);
    auto rendered = renderFrames(inputs, control, consumer);
    // Full progress is reported only after every step succeeded.
    if (rendered && control.progress) control.progress(inputs.duration, inputs.duration);
    return rendered;
}

}  // namespace rigwell
