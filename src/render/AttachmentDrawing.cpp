#include "render/AttachmentDrawing.h"

#include <cmath>
#include <optional>
#include <unordered_map>

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include "render/ImageCache.h"

namespace rigwell {

namespace {

bool allFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Moves the painter into the attachment's mirrored frame and returns the image
// rectangle there; none when a value is not finite and nothing can be placed.
std::optional<QRectF> enterAttachmentFrame(QPainter& painter, const Attachment& a, const Bone& bone,
                            const WorldToScreen& worldToScreen, double zoom) {
    if (!allFinite({bone._wx, bone._wy, bone._wrot, bone.scaleX, bone.scaleY, a.x, a.y, a.rotation, a.scaleX,
                    a.scaleY, a.width, a.height, zoom}))
        return std::nullopt;
    const Point origin = worldToScreen(bone._wx, bone._wy);
    if (!allFinite({origin.x, origin.y})) return std::nullopt;

    const double kx = a.scaleX * bone.scaleX;
    const double ky = a.scaleY * bone.scaleY;
    const double dw = a.width * std::abs(kx) * zoom * 0.5;
    const double dh = a.height * std::abs(ky) * zoom * 0.5;
    const double ox = a.x * zoom;
    const double oy = a.y * zoom;

    painter.translate(origin.x, origin.y);
    painter.rotate(bone._wrot);
    painter.rotate(a.rotation);
    // A negative combined scale mirrors the image and its offset about the joint.
    painter.scale(kx < 0 ? -1 : 1, ky < 0 ? -1 : 1);
    return QRectF(ox - dw / 2, oy - dh / 2, dw, dh);
}

}  // namespace

void drawAttachment(QPainter& painter, const Attachment& attachment, const Bone& bone,
                    const WorldToScreen& worldToScreen, double zoom, const ImageReadyCallback& onImageReady) {
    if (!attachment.imageData || attachment.imageData->empty()) return;
    const QImage* image = ImageCache::instance().find(attachment.imageData);
    if (!image) {
        // A failed decode requests nothing, so a broken image cannot keep us redrawing.
        loadImage(attachment.imageData, nullptr, [onImageReady](const ImageLoadResult& result) {
            if (result.ok() && onImageReady) onImageReady();
        });
        return;
    }
    painter.save();
    const auto target = enterAttachmentFrame(painter, attachment, bone, worldToScreen, zoom);
    if (target && !target->isEmpty()) {
        painter.setOpacity(1);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Antialiased edges make Qt rasterise a rotated image as a path, several
        // times slower; pictures mostly end in transparent margins anyway.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawImage(*target, *image);
    }
    painter.restore();
}

void drawAttachmentOutline(QPainter& painter, const Attachment& attachment, const Bone& bone,
                           const WorldToScreen& worldToScreen, double zoom) {
    painter.save();
    if (const auto box = enterAttachmentFrame(painter, attachment, bone, worldToScreen, zoom)) {
        QPen pen(QColor(124, 58, 237, qRound(0.95 * 255)));
        pen.setWidthF(2);
        pen.setDashPattern({3, 2});  // in pen widths: 6 px drawn, 4 px blank
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*box);
    }
    painter.restore();
}

void drawSlotAttachments(QPainter& painter, const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                         const std::vector<Bone>& bones, const WorldToScreen& worldToScreen, double zoom,
                         const ImageReadyCallback& onImageReady) {
    if (slotList.empty()) return;
    // Index once per redraw instead of scanning every slot for every bone.
    std::unordered_map<BoneId, std::vector<const Slot*>> slotsByBone;
    for (const Slot& slot : slotList) {
        if (slot.attachmentName) slotsByBone[slot.boneId].push_back(&slot);
    }
    for (const Bone& bone : bones) {
        const auto found = slotsByBone.find(bone.id);
        if (found == slotsByBone.end()) continue;
        for (const Slot* slot : found->second) {
            for (const Attachment& attachment : attachments) {
                if (attachment.slotId == slot->id && attachment.name == *slot->attachmentName) {
                    drawAttachment(painter, attachment, bone, worldToScreen, zoom, onImageReady);
                    break;
                }
            }
        }
    }
}

}  // namespace rigwell
