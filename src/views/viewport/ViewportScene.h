#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "model/Bone.h"
#include "model/CameraStore.h"
#include "render/AttachmentDrawing.h"

class QImage;
class QPainter;

namespace rigwell {

struct Stores;

// The part of the scene that follows only the skeleton, the slots, the camera,
// the background picture and the decoded images: background, grid, origin
// cross and attachments, on a surface of `surface` drawing units. It is made
// ready on the UI thread (the image cache's lookups), after which any number
// of painters, on any threads, may draw it or bands of it; both steps only
// read the stores.
struct ViewportSceneBase {
    SurfaceSize surface;
    const QImage* background = nullptr;
    std::vector<PlacedPicture> pictures;
};

// `devicePixelRatio` is that of the surface the scene will be drawn on.
// The attachments as the shown skin resolves them (the list itself while
// there are no named skins), kept until the slots change.
const std::vector<Attachment>& shownAttachments(const Stores& stores);

ViewportSceneBase prepareViewportSceneBase(const Stores& stores, SurfaceSize surface, qreal devicePixelRatio,
                                           const QImage* background, const ImageReadyCallback& onImageReady);

// `underPose`, when given, draws between the origin cross and the
// attachments (the onion skin's ghosts).
void drawViewportSceneBase(QPainter& painter, const Stores& stores, const ViewportSceneBase& scene,
                           const std::function<void(QPainter&, const WorldToScreen&)>& underPose = {});

// What is drawn over the attachments: the draggable attachment's outline and
// the joint markers, which also follow the selection, hover, tool and mode.
void drawViewportOverlay(QPainter& painter, const Stores& stores, SurfaceSize surface,
                         std::optional<BoneId> hoveredBone);

}  // namespace rigwell
