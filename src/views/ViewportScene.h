#pragma once

#include <optional>

#include "model/Bone.h"
#include "render/AttachmentDrawing.h"

class QImage;
class QPainter;

namespace rigwell {

struct Stores;

// What the scene needs besides the stores: the viewport's own state.
struct ViewportSceneLocal {
    std::optional<BoneId> hoveredBone;
    const QImage* background = nullptr;  // decoded picture, or null
};

// One full redraw of the scene over a transparent surface of the camera's
// canvas size: background picture, grid, origin cross, attachments, the
// draggable attachment's outline and the joint markers. Runs the
// world-transform pass on the skeleton's bones.
void drawViewportScene(QPainter& painter, Stores& stores, const ViewportSceneLocal& local,
                       const ImageReadyCallback& onImageReady);

// The part of the scene that follows only the skeleton, the slots, the camera,
// the background picture and the decoded images: background, grid, origin
// cross and attachments.
void drawViewportSceneBase(QPainter& painter, Stores& stores, const QImage* background,
                           const ImageReadyCallback& onImageReady);

// What is drawn over the attachments: the draggable attachment's outline and
// the joint markers, which also follow the selection, hover, tool and mode.
void drawViewportOverlay(QPainter& painter, Stores& stores, std::optional<BoneId> hoveredBone);

}  // namespace rigwell
