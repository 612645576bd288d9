#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QRectF>
#include <QTransform>

#include "model/Bone.h"
#include "model/Pose.h"
#include "model/PoseMath.h"
#include "model/Slot.h"

class QImage;
class QPainter;

namespace rigwell {

// Requests a redraw once an image that was missing has been decoded. Called
// later on the UI thread; it must guard its own target's lifetime.
using ImageReadyCallback = std::function<void()>;

// Decoded attachment pictures held apart from the editor's shared cache, for
// drawing off the UI thread (the video export decodes its own before the
// first frame).
class AttachmentImages {
public:
    virtual ~AttachmentImages() = default;
    // The picture at its natural size, or null when there is none.
    virtual const QImage* full(const SharedText& dataUrl) = 0;
    // The picture or a halved copy fit for drawing at `scale` device pixels per
    // image pixel; null when there is none.
    virtual const QImage* forScale(const SharedText& dataUrl, double scale) = 0;
    // That level with a transparent frame of one pixel all round, so that its
    // edges come out smooth, or the level itself when its own outer pixels
    // are all transparent; null when the set keeps none (the drawing then
    // takes forScale's picture as it is).
    virtual const QImage* framedForScale(const SharedText& /*dataUrl*/, double /*scale*/) { return nullptr; }
};

// The active attachment of every slot in draw order (bone by bone in list
// order, then slot by slot, or by the slots' drawIndex where they have one),
// each in its slot's colour and blend mode; a slot of alpha 0 draws nothing.
// The bones must carry fresh world values and `world` their world
// matrices, parallel to `bones` (the pose's); each image is drawn through its
// bone's matrix (model/WorldPlacement.h), with smooth edges. An empty `world`
// takes each bone's matrix from its world values, which is right only for
// bones whose matrix is their turn and scale. `onImageReady` may be empty.
void drawSlotAttachments(QPainter& painter, const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                         const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world,
                         const WorldToScreen& worldToScreen, double zoom, const ImageReadyCallback& onImageReady = {});
void drawSlotAttachments(QPainter& painter, const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                         const std::vector<Bone>& bones, const WorldToScreen& worldToScreen, double zoom,
                         const ImageReadyCallback& onImageReady = {});

// The same, with the pictures taken from `images`; an attachment whose picture
// is missing there is skipped.
void drawSlotAttachments(QPainter& painter, const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                         const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world,
                         const WorldToScreen& worldToScreen, double zoom, AttachmentImages& images);
void drawSlotAttachments(QPainter& painter, const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                         const std::vector<Bone>& bones, const WorldToScreen& worldToScreen, double zoom,
                         AttachmentImages& images);

// One attachment picture ready to be drawn: the frame it is drawn in, its
// rectangle there and the picture (owned by the image cache).
struct PlacedPicture {
    QTransform frame;
    QRectF target;
    const QImage* picture = nullptr;
    QRectF bounds;  // what it may cover, in the frame it was placed from
    // The picture tinted by its slot's colour (what `picture` points at),
    // kept alive here; null where the colour leaves it unchanged.
    std::shared_ptr<const QImage> tinted{};
    BlendMode blend = BlendMode::Normal;
    // A mesh's triangles, drawn instead of the rectangle.
    std::shared_ptr<const struct PlacedMesh> mesh{};
};

// The pictures drawSlotAttachments would draw, in its order, for a painter
// whose world transform is `world` and device transform `device`: the image
// cache's lookups done, so that drawPlacedPictures may then run on other
// threads while the cache is left alone. Pictures not decoded yet are
// requested as drawSlotAttachments does.
std::vector<PlacedPicture> placeSlotAttachments(const QTransform& world, const QTransform& device,
                                               const std::vector<Slot>& slotList,
                                               const std::vector<Attachment>& attachments,
                                               const std::vector<Bone>& bones,
                                               const std::vector<WorldMatrix>& boneMatrices,
                                               const WorldToScreen& worldToScreen, double zoom,
                                               const ImageReadyCallback& onImageReady = {});

// Draws placed pictures exactly as drawSlotAttachments draws them; under a
// clip, those wholly outside it are passed over.
void drawPlacedPictures(QPainter& painter, const std::vector<PlacedPicture>& pictures);

// One attachment image on its bone, at half its pixel size times its and the
// bone's scale times the zoom, through the bone's world matrix `world`.
// Nothing while its image is still decoding. Without `world`, the matrix of
// the bone's world values.
void drawAttachment(QPainter& painter, const Attachment& attachment, const Bone& bone, const WorldMatrix& world,
                    const WorldToScreen& worldToScreen, double zoom, const ImageReadyCallback& onImageReady = {});
void drawAttachment(QPainter& painter, const Attachment& attachment, const Bone& bone,
                    const WorldToScreen& worldToScreen, double zoom, const ImageReadyCallback& onImageReady = {});

// The dashed outline of the draggable attachment, placed exactly as the image.
void drawAttachmentOutline(QPainter& painter, const Attachment& attachment, const Bone& bone, const WorldMatrix& world,
                           const WorldToScreen& worldToScreen, double zoom);
void drawAttachmentOutline(QPainter& painter, const Attachment& attachment, const Bone& bone,
                           const WorldToScreen& worldToScreen, double zoom);

}  // namespace rigwell
