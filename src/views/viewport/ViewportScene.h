#pragma once

#include <optional>

#include "model/Bone.h"
#include "render/AttachmentDrawing.h"

class QImage;
class QPainter;

namespace rigwell {

struct Stores;

// The part of the scene that follows only the skeleton, the slots, the camera,
// the background picture and the decoded images: background, grid, origin
// cross and attachments, on a surface of the camera's canvas size. Both
// functions bring the bones' world values up to date first.
void drawViewportSceneBase(QPainter& painter, Stores& stores, const QImage* background,
                           const ImageReadyCallback& onImageReady);

// What is drawn over the attachments: the draggable attachment's outline and
// the joint markers, which also follow the selection, hover, tool and mode.
void drawViewportOverlay(QPainter& painter, Stores& stores, std::optional<BoneId> hoveredBone);

}  // namespace rigwell
