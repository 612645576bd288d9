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

}  // namespace rigwell
