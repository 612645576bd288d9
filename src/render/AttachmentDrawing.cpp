#include "render/AttachmentDrawing.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <optional>
#include <unordered_map>

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include "model/AttachmentKinds.h"
#include "model/Sequences.h"
#include "model/WorldPlacement.h"
#include "render/ImageCache.h"
#include "render/MeshDrawing.h"
#include "render/RasterBands.h"
#include "render/SlotLookDrawing.h"

namespace rigwell {

namespace {

bool allFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

void combine(QPainter& painter, const QTransform& by) { painter.setWorldTransform(by, true); }
void combine(QTransform& frame, const QTransform& by) { frame = by * frame; }

// The attachment's frame, entered from `frame`, and the image rectangle there;
// none when a value is not finite and nothing can be placed. Painter and
// transform take the same steps, so either gives the same frame.
//
// The Rigwell rule's plain placement is entered as it always was: turned by
// the bone's and the attachment's rotation, mirrored where the combined
// scale is negative, the rectangle sized there. Every other placement maps
// the image's own rectangle through its affine map onto the screen, so a
// sheared or unevenly scaled bone draws a parallelogram.
template <class Frame>
std::optional<QRectF> enterAttachmentFrame(Frame& frame, const Attachment& a, const Bone& bone,
                                           const WorldMatrix& world, const WorldToScreen& worldToScreen,
                                           double zoom) {
    if (!std::isfinite(zoom)) return std::nullopt;
    const auto placed = placeRegion(a, bone, world);
    if (!placed) return std::nullopt;
    if (!placed->plain) {
        const WorldMatrix& m = placed->map;
        const Point origin = worldToScreen(m.x, m.y);
        if (!allFinite({origin.x, origin.y})) return std::nullopt;
        combine(frame, QTransform(m.a * zoom, m.c * zoom, m.b * zoom, m.d * zoom, origin.x, origin.y));
        return QRectF(0, 0, a.width, a.height);
    }
    const Point origin = worldToScreen(bone._wx, bone._wy);
    if (!allFinite({origin.x, origin.y})) return std::nullopt;

    const double kx = a.scaleX * bone.scaleX;
    const double ky = a.scaleY * bone.scaleY;
    const double dw = a.width * std::abs(kx) * zoom * 0.5;
    const double dh = a.height * std::abs(ky) * zoom * 0.5;
    const double ox = a.x * zoom;
    const double oy = a.y * zoom;

    frame.translate(origin.x, origin.y);
    frame.rotate(bone._wrot);
    frame.rotate(a.rotation);
    // A negative combined scale mirrors the image and its offset about the joint.
    frame.scale(kx < 0 ? -1 : 1, ky < 0 ? -1 : 1);
    return QRectF(ox - dw / 2, oy - dh / 2, dw, dh);
}

// Rotated sampling walks across the rows of a picture, and every first touch
// of a memory line stalls on it; reading a small picture in order first lets
// the processor stream it into its cache. 300 pictures drawn once each took
// about half as long. Larger pictures are often drawn only in part.
constexpr qsizetype kStreamLimitBytes = 512 * 1024;

void streamIntoCache(const QImage& image) {
    const qsizetype size = image.sizeInBytes();
    if (size > kStreamLimitBytes) return;
    const uchar* bits = image.constBits();
    unsigned sum = 0;
    for (qsizetype offset = 0; offset < size; offset += 64) sum += bits[offset];
    static std::atomic<unsigned> sink;  // keeps the reads from being dropped
    sink.store(sum, std::memory_order_relaxed);
}

// The editor's process-wide cache, seen through the drawing's lookup.
class SharedCacheImages : public AttachmentImages {
public:
    const QImage* full(const SharedText& dataUrl) override { return ImageCache::instance().find(dataUrl); }
    const QImage* forScale(const SharedText& dataUrl, double scale) override {
        return ImageCache::instance().findForScale(dataUrl, scale);
    }
    const QImage* framedForScale(const SharedText& dataUrl, double scale) override {
        return ImageCache::instance().findFramedForScale(dataUrl, scale);
    }
};

std::optional<PlacedPicture> placeAttachmentPicture(const QTransform& world, const QTransform& device,
                                                   const Attachment& attachment, const Bone& bone,
                                                   const WorldMatrix& matrix, const WorldToScreen& worldToScreen,
                                                   double zoom, AttachmentImages& images, const Slot* slot = nullptr) {
    if (!attachment.imageData || attachment.imageData->empty()) return std::nullopt;
    const QImage* full = images.full(attachment.imageData);
    if (!full || full->isNull()) return std::nullopt;
    PlacedPicture placed{world, {}, nullptr, {}, nullptr};
    const auto target = enterAttachmentFrame(placed.frame, attachment, bone, matrix, worldToScreen, zoom);
    if (!target || target->isEmpty()) return std::nullopt;
    placed.target = *target;
    // Device pixels per image pixel, along the image's wider-drawn axis.
    QTransform onDevice = device;
    enterAttachmentFrame(onDevice, attachment, bone, matrix, worldToScreen, zoom);
    const double alongX = std::hypot(onDevice.m11(), onDevice.m12()) * target->width() / full->width();
    const double alongY = std::hypot(onDevice.m21(), onDevice.m22()) * target->height() / full->height();
    const double scale = std::max(alongX, alongY);
    const QImage* level = images.forScale(attachment.imageData, scale);
    if (const QImage* framed = images.framedForScale(attachment.imageData, scale);
        framed && framed != level && framed->width() > 2 && framed->height() > 2) {
        // The frame's pixel of transparency goes round the target too: the
        // picture keeps its place and its edges fade out across the boundary.
        const double px = target->width() / (framed->width() - 2);
        const double py = target->height() / (framed->height() - 2);
        placed.target = target->adjusted(-px, -py, px, py);
        placed.picture = framed;
    } else {
        placed.picture = level ? level : full;
    }
    placed.bounds = (placed.frame * world.inverted()).mapRect(placed.target).adjusted(-1, -1, 1, 1);
    if (slot) {
        placed.tinted = tintedPicture(*placed.picture, slot->tint, slot->dark);
        if (placed.tinted) placed.picture = placed.tinted.get();
        placed.blend = slot->blend;
    }
    return placed;
}

void drawPlacedPicture(QPainter& painter, const PlacedPicture& placed) {
    painter.save();
    painter.setWorldTransform(placed.frame);
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Antialiased edges make Qt rasterise a turned image as a path, about
    // nine times slower; the picture's transparent frame, sampled smoothly,
    // gives its edges the same soft fall.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(compositionOf(placed.blend));
    streamIntoCache(*placed.picture);
    drawImageInBands(painter, placed.target, *placed.picture);
    painter.restore();
}

void drawAttachmentPicture(QPainter& painter, const Attachment& attachment, const Bone& bone,
                           const WorldMatrix& matrix, const WorldToScreen& worldToScreen, double zoom,
                           AttachmentImages& images, const Slot* slot = nullptr) {
    if (const auto placed = placeAttachmentPicture(painter.worldTransform(), painter.deviceTransform(), attachment,
                                                   bone, matrix, worldToScreen, zoom, images, slot))
        drawPlacedPicture(painter, *placed);
}

// The bones' matrices by id, made on first need: most frames have no weighted mesh.
class MeshBones {
public:
    MeshBones(const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world) : bones_(bones), world_(world) {}
    const BoneMatrices& get() {
        if (!matrices_) {
            if (world_.size() == bones_.size()) matrices_.emplace(bones_, world_);
            else matrices_.emplace(bones_);
        }
        return *matrices_;
    }

private:
    const std::vector<Bone>& bones_;
    const std::vector<WorldMatrix>& world_;
    std::optional<BoneMatrices> matrices_;
};

// A mesh placed with its full picture (the triangles map their own pieces).
std::optional<PlacedMesh> placeMeshPicture(const QTransform& world, const MeshSource& source,
                                           const Attachment& attachment, const Slot& slot, const WorldMatrix& slotBone,
                                           MeshBones& bones, const WorldToScreen& worldToScreen,
                                           AttachmentImages& images) {
    if (!attachment.imageData || attachment.imageData->empty()) return std::nullopt;
    const QImage* full = images.full(attachment.imageData);
    if (!full || full->isNull()) return std::nullopt;
    static const BoneMatrices none;
    auto placed =
        placeMesh(world, source, slot, slotBone, source.mesh->weighted() ? bones.get() : none, worldToScreen, *full);
    if (placed && placed->picture) {
        // Tinted and blended by the slot's colour, as a region is.
        placed->tinted = tintedPicture(*placed->picture, slot.tint, slot.dark);
        if (placed->tinted) placed->picture = placed->tinted.get();
        placed->blend = slot.blend;
    }
    return placed;
}

// Starts decoding a picture that is not cached yet.
void requestImage(const SharedText& dataUrl, const ImageReadyCallback& onImageReady) {
    // A failed decode requests nothing, so a broken image cannot keep us redrawing.
    loadImage(dataUrl, nullptr, [onImageReady](const ImageLoadResult& result) {
        if (result.ok() && onImageReady) onImageReady();
    });
}

// In draw order: bone by bone in list order, then the bone's slots in list
// order, or by the slots' drawIndex where they have one. Slots of alpha 0 are
// left out.
template <class DrawOne>
void forEachActiveAttachment(const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                             const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world,
                             DrawOne drawOne) {
    if (slotList.empty()) return;
    // Index once per redraw instead of scanning every slot for every bone.
    std::unordered_map<BoneId, std::vector<const Slot*>> slotsByBone;
    for (const Slot& slot : slotList) {
        if (slot.attachmentName) slotsByBone[slot.boneId].push_back(&slot);
    }
    // Each slot's attachments in list order, so that a slot looks only
    // through its own: thousands of slots each scanning every attachment
    // would make a frame quadratic.
    std::unordered_map<SlotId, std::vector<const Attachment*>> attachmentsBySlot;
    for (const Attachment& attachment : attachments) attachmentsBySlot[attachment.slotId].push_back(&attachment);
    const bool matrices = world.size() == bones.size();
    struct Drawn {
        const Attachment* attachment;
        const Bone* bone;
        WorldMatrix matrix;
        const Slot* slot;
    };
    std::vector<Drawn> drawn;
    bool ownOrder = false;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const Bone& bone = bones[i];
        const auto found = slotsByBone.find(bone.id);
        if (found == slotsByBone.end()) continue;
        const WorldMatrix matrix = matrices ? world[i] : worldMatrix(bone);
        for (const Slot* slot : found->second) {
            if (slotDrawsNothing(*slot)) continue;
            const auto own = attachmentsBySlot.find(slot->id);
            if (own == attachmentsBySlot.end()) continue;
            for (const Attachment* attachment : own->second) {
                if (attachment->name == *slot->attachmentName) {
                    drawn.push_back({attachment, &bone, matrix, slot});
                    ownOrder = ownOrder || slot->drawIndex >= 0;
                    break;
                }
            }
        }
    }
    // Slots placed in a draw order of their own (a posed order, or the setup
    // order the user chose) go by it; the others stay in front, in bone order.
    if (ownOrder)
        std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
            const auto place = [](const Drawn& d) { return d.slot->drawIndex < 0 ? INT_MAX : d.slot->drawIndex; };
            return place(a) < place(b);
        });
    for (const Drawn& d : drawn) {
        // A sequence shows the image its slot's sequence key chose.
        if (d.attachment->sequence) drawOne(withSequenceImage(*d.attachment, d.slot->sequence), *d.bone, d.matrix, *d.slot);
        else drawOne(*d.attachment, *d.bone, d.matrix, *d.slot);
    }
}

}  // namespace

void drawAttachment(QPainter& painter, const Attachment& attachment, const Bone& bone, const WorldMatrix& world,
                    const WorldToScreen& worldToScreen, double zoom, const ImageReadyCallback& onImageReady) {
    switch (kindOf(attachment)) {
        case AttachmentKind::Region: break;  // its picture, below
        case AttachmentKind::BoundingBox:
        case AttachmentKind::Point: return;  // guides, drawn by the viewport alone
        case AttachmentKind::Mesh:
        case AttachmentKind::LinkedMesh: return;  // drawn with its slot's pose (drawSlotAttachments)
    }
    if (!attachment.imageData || attachment.imageData->empty()) return;
    if (!ImageCache::instance().find(attachment.imageData)) {
        requestImage(attachment.imageData, onImageReady);
        return;
    }
    SharedCacheImages images;
    drawAttachmentPicture(painter, attachment, bone, world, worldToScreen, zoom, images);
}

void drawAttachment(QPainter& painter, const Attachment& attachment, const Bone& bone,
                    const WorldToScreen& worldToScreen, double zoom, const ImageReadyCallback& onImageReady) {
    drawAttachment(painter, attachment, bone, worldMatrix(bone), worldToScreen, zoom, onImageReady);
}

void drawAttachmentOutline(QPainter& painter, const Attachment& attachment, const Bone& bone, const WorldMatrix& world,
                           const WorldToScreen& worldToScreen, double zoom) {
    const auto placed = placeRegion(attachment, bone, world);
    if (!placed) return;
    painter.save();
    QPen pen(QColor(124, 58, 237, qRound(0.95 * 255)));
    pen.setWidthF(2);
    pen.setDashPattern({3, 2});  // in pen widths: 6 px drawn, 4 px blank
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (placed->plain) {
        if (const auto box = enterAttachmentFrame(painter, attachment, bone, world, worldToScreen, zoom))
            painter.drawRect(*box);
    } else {
        // The corners on the screen, so the stroke keeps its width on a
        // sheared or stretched image.
        QPolygonF outline;
        for (const Point& corner : regionCorners(attachment, bone, world)) {
            const Point at = worldToScreen(corner.x, corner.y);
            outline << QPointF(at.x, at.y);
        }
        if (std::all_of(outline.begin(), outline.end(),
                        [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }))
            painter.drawPolygon(outline);
    }
    painter.restore();
}

void drawAttachmentOutline(QPainter& painter, const Attachment& attachment, const Bone& bone,
                           const WorldToScreen& worldToScreen, double zoom) {
    drawAttachmentOutline(painter, attachment, bone, worldMatrix(bone), worldToScreen, zoom);
}

void drawSlotAttachments(QPainter& painter, const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                         const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world,
                         const WorldToScreen& worldToScreen, double zoom, const ImageReadyCallback& onImageReady) {
    MeshBones meshBones(bones, world);
    SharedCacheImages images;
    forEachActiveAttachment(
        slotList, attachments, bones, world,
        [&](const Attachment& attachment, const Bone& bone, const WorldMatrix& matrix, const Slot& slot) {
            if (!attachment.imageData || attachment.imageData->empty()) return;
            if (!ImageCache::instance().find(attachment.imageData)) {
                requestImage(attachment.imageData, onImageReady);
                return;
            }
            if (const auto source = meshSource(attachment, attachments)) {
                if (auto placed = placeMeshPicture(painter.worldTransform(), *source, attachment, slot, matrix,
                                                   meshBones, worldToScreen, images))
                    drawPlacedMesh(painter, *placed);
                return;
            }
            drawAttachmentPicture(painter, attachment, bone, matrix, worldToScreen, zoom, images, &slot);
        });
}

void drawSlotAttachments(QPainter& painter, const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                         const std::vector<Bone>& bones, const WorldToScreen& worldToScreen, double zoom,
                         const ImageReadyCallback& onImageReady) {
    drawSlotAttachments(painter, slotList, attachments, bones, {}, worldToScreen, zoom, onImageReady);
}

std::vector<PlacedPicture> placeSlotAttachments(const QTransform& world, const QTransform& device,
                                               const std::vector<Slot>& slotList,
                                               const std::vector<Attachment>& attachments,
                                               const std::vector<Bone>& bones,
                                               const std::vector<WorldMatrix>& boneMatrices,
                                               const WorldToScreen& worldToScreen, double zoom,
                                               const ImageReadyCallback& onImageReady) {
    std::vector<PlacedPicture> placed;
    SharedCacheImages images;
    MeshBones meshBones(bones, boneMatrices);
    forEachActiveAttachment(
        slotList, attachments, bones, boneMatrices,
        [&](const Attachment& attachment, const Bone& bone, const WorldMatrix& matrix, const Slot& slot) {
            // Each kind places what it draws; a region, its picture.
            switch (kindOf(attachment)) {
                case AttachmentKind::Region:
                case AttachmentKind::Mesh:
                case AttachmentKind::LinkedMesh: break;
                case AttachmentKind::BoundingBox:
                case AttachmentKind::Point: return;  // guides, drawn by the viewport alone
            }
            if (!attachment.imageData || attachment.imageData->empty()) return;
            if (!ImageCache::instance().find(attachment.imageData)) {
                requestImage(attachment.imageData, onImageReady);
                return;
            }
            // Each kind places what it draws: a region its picture, a mesh its triangles.
            switch (kindOf(attachment)) {
                case AttachmentKind::Region: break;
                case AttachmentKind::BoundingBox:
                case AttachmentKind::Point: return;
                case AttachmentKind::Mesh:
                case AttachmentKind::LinkedMesh:
                    if (const auto source = meshSource(attachment, attachments)) {
                        if (auto mesh = placeMeshPicture(world, *source, attachment, slot, matrix, meshBones,
                                                         worldToScreen, images)) {
                            PlacedPicture one{world, {}, mesh->picture, mesh->bounds};
                            one.blend = mesh->blend;
                            one.mesh = std::make_shared<const PlacedMesh>(std::move(*mesh));
                            placed.push_back(std::move(one));
                        }
                    }
                    return;
            }
            if (auto one =
                    placeAttachmentPicture(world, device, attachment, bone, matrix, worldToScreen, zoom, images, &slot))
                placed.push_back(*one);
        });
    return placed;
}

void drawPlacedPictures(QPainter& painter, const std::vector<PlacedPicture>& pictures) {
    const bool clipped = painter.hasClipping();
    const QRectF clip = clipped ? painter.clipBoundingRect() : QRectF();
    for (const PlacedPicture& placed : pictures) {
        if (clipped && !placed.bounds.intersects(clip)) continue;
        if (placed.mesh) drawPlacedMesh(painter, *placed.mesh);
        else drawPlacedPicture(painter, placed);
    }
}

void drawSlotAttachments(QPainter& painter, const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                         const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world,
                         const WorldToScreen& worldToScreen, double zoom, AttachmentImages& images) {
    MeshBones meshBones(bones, world);
    forEachActiveAttachment(
        slotList, attachments, bones, world,
        [&](const Attachment& attachment, const Bone& bone, const WorldMatrix& matrix, const Slot& slot) {
            if (const auto source = meshSource(attachment, attachments)) {
                if (auto placed = placeMeshPicture(painter.worldTransform(), *source, attachment, slot, matrix, meshBones,
                                                   worldToScreen, images))
                    drawPlacedMesh(painter, *placed);
                return;
            }
            drawAttachmentPicture(painter, attachment, bone, matrix, worldToScreen, zoom, images, &slot);
        });
}

void drawSlotAttachments(QPainter& painter, const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                         const std::vector<Bone>& bones, const WorldToScreen& worldToScreen, double zoom,
                         AttachmentImages& images) {
    drawSlotAttachments(painter, slotList, attachments, bones, {}, worldToScreen, zoom, images);
}

}  // namespace rigwell
