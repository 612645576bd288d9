#pragma once

#include <array>
#include <optional>
#include <vector>

#include "model/CameraStore.h"
#include "model/PoseMath.h"
#include "model/Pose.h"
#include "model/Slot.h"

namespace rigwell {

// Whether the screen point lies in one of the triangles over `world`
// (world vertices, as meshWorldVertices places them), edges included.
bool pointInMeshTriangles(Point screen, const std::vector<Point>& world,
                          const std::vector<std::array<int, 3>>& triangles, const WorldToScreen& worldToScreen);

// The slot whose mesh (or linked mesh) lies under the screen point, the one
// drawn on top first: each shown mesh's triangles over its posed vertices
// (weights, deform and the pose's bones, as they are drawn); slots drawing
// nothing (alpha 0, no image) are passed over. `attachments` are those the
// pose shows (attachmentsShownIn).
std::optional<SlotId> meshSlotAt(Point screen, const Pose& pose, const std::vector<Attachment>& attachments,
                                 const WorldToScreen& worldToScreen);

}  // namespace rigwell
