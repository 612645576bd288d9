#pragma once

#include <functional>
#include <optional>

#include "model/Bone.h"
#include "model/CameraStore.h"
#include "render/AttachmentDrawing.h"

class QImage;
class QPainter;

namespace rigwell {

struct Stores;

// The part of the scene that follows only the skeleton, the slots, the camera,
// the background picture and the decoded images: background, grid, origin
// cross and attachments, on a surface of `surface` drawing units. Both
// functions only read the stores.
// `underPose`, when given, draws between the origin cross and the
// attachments (the onion skin's ghosts).
void drawViewportSceneBase(QPainter& painter, const Stores& stores, SurfaceSize surface, const QImage* background,
                           const ImageReadyCallback& onImageReady,
                           const std::function<void(QPainter&, const WorldToScreen&)>& underPose = {});

// What is drawn over the attachments: the draggable attachment's outline and
// the joint markers, which also follow the selection, hover, tool and mode.
void drawViewportOverlay(QPainter& painter, const Stores& stores, SurfaceSize surface,
                         std::optional<BoneId> hoveredBone);

}  // namespace rigwell
