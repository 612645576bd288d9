#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "model/Bone.h"
#include "model/CameraStore.h"
#include "model/Pose.h"
#include "model/Slot.h"

namespace rigwell {

using WorldToScreen = std::function<Point(double wx, double wy)>;

// Writes _wx, _wy, _wrot of every bone it can place: roots, then five passes
// in list order. Never fails; a bone whose parent is missing keeps its cache.
void computeWorldTransforms(std::vector<Bone>& bones);
// The same, also giving every bone's world matrix (parallel to `bones`); a
// bone whose parent is missing gets the matrix of its kept values.
void computeWorldTransforms(std::vector<Bone>& bones, std::vector<WorldMatrix>& world);

Point boneTip(const Bone& bone);
double lerp(double a, double b, double t);
double distance(Point p, Point q);
double pointSegmentDistance(Point p, Point a, Point b);

// Tests from the last bone to the first, reading the bones' world values as
// they are (the skeleton store keeps them current). Returns the index of the
// hit bone in `bones`, or none.
std::optional<std::size_t> hitTestBone(Point screen, const std::vector<Bone>& bones,
                                       const WorldToScreen& worldToScreen);

// Whether the screen point lies on the attachment as it is drawn through its
// bone's world matrix `world` (model/WorldPlacement.h); without `world`, the
// matrix of the bone's world values.
bool hitTestAttachment(double px, double py, const Attachment& attachment, const Bone& bone,
                       const WorldMatrix& world, const WorldToScreen& worldToScreen, double zoom);
bool hitTestAttachment(double px, double py, const Attachment& attachment, const Bone& bone,
                       const WorldToScreen& worldToScreen, double zoom);

}  // namespace rigwell
