/*
 * Draws video frames in two stages, so that the costly part is done once. videoFrameBase() paints
 * the backdrop and the scaled background picture, and each drawVideoFrame() call copies that image
 * and draws the attachments over it. Both overloads end in drawFrame(), which first gives the
 * frame the size and format of the base.
 */
#include "render/VideoFrame.h"

#include <cstring>

#include <QPainter>
#include <QSizeF>

#include "render/CoverImage.h"
#include "render/Palette.h"

namespace rigwell {

namespace {
// The video is opaque: frames are drawn without an alpha channel, which is
// also the cheapest format for the colour conversion that follows.
constexpr QImage::Format kFrameFormat = QImage::Format_RGB32;
}  // namespace

// With 1920 by 1080, the camera at (100, 50) and zoom 2, world point (110, 50) lands on (980,
// 540). The camera is copied into the returned function, which may therefore outlive the argument.
WorldToScreen worldToVideo(const VideoCamera& camera, int width, int height) {
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    return [camera, cx, cy](double wx, double wy) {
        return Point{cx + (wx - camera.x) * camera.zoom, cy + (wy - camera.y) * camera.zoom};
    };
}

QImage videoFrameBase(const QImage* background, int width, int height) {
    QImage base(width, height, kFrameFormat);
    // QImage is null when the size is invalid or memory runs out. Passed on as a base, it makes
    // drawFrame() return without drawing.
    if (base.isNull()) return base;
    base.fill(theme::videoBackdrop);
    if (background && !background->isNull()) {
        QPainter painter(&base);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        drawCoverImage(painter, *background, QSizeF(width, height), 1.0);
    }
    return base;
}

namespace {

void drawFrame(QImage& frame, const QImage& base, const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world,
               const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments, const VideoCamera& camera,
               AttachmentImages& images) {
    if (frame.size() != base.size() || frame.format() != base.format()) frame = QImage(base.size(), base.format());
    if (frame.isNull()) return;
    // The backdrop and the background never change: one copy instead of a fill
    // and a scaled picture per frame.
    std::memcpy(frame.bits(), base.constBits(), static_cast<std::size_t>(base.sizeInBytes()));
    QPainter painter(&frame);
    drawSlotAttachments(painter, slotList, attachments, bones, world, worldToVideo(camera, frame.width(), frame.height()),
                        camera.zoom, images);
}

}  // namespace

void drawVideoFrame(QImage& frame, const QImage& base, const std::vector<Bone>& bones, const std::vector<Slot>& slotList,
                    const std::vector<Attachment>& attachments, const VideoCamera& camera, AttachmentImages& images) {
    // No matrices are given here, so the bones' own world values have to be up to date.
    drawFrame(frame, base, bones, {}, slotList, attachments, camera, images);
}

void drawVideoFrame(QImage& frame, const QImage& base, const Pose& pose, const std::vector<Attachment>& attachments,
                    const VideoCamera& camera, AttachmentImages& images) {
    drawFrame(frame, base, pose.bones, pose.world, pose.slots, attachments, camera, images);
}

}  // namespace rigwell
