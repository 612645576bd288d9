// A mesh's vertices moved off their setup places: per key, the offsets of
// every vertex (of every influence, for a weighted mesh), one curve for all.
#include "model/TrackKinds.h"

namespace rigwell {

extern const TrackKindInfo kMeshDeformKind{
    .kind = TrackKind::MeshDeform,
    .target = TrackTarget::Mesh,
    .word = "deform",
    .label = "Deform",
    .glyph = KeyGlyph::Diamond,
    .setupBeforeFirstKey = true,
    .sampling = TrackSampling::Interpolated,
    .components = 0,
    .curved = true,
    .named = false,
    .members = {"offsets"},
    .defaults = {},
    // Exported under its attachment, not its bone or slot (io/SpineExportMeshes.cpp).
    .spineTimeline = "",
    .spineMembers = {},
    .spineRounded = false,
    .spineOrder = 0,
    .toSpine = nullptr,
    .boneProperty = false,
    .keyedWithPose = false,
    .valueOf = [](const Bone*, const Slot*) { return KeyValue{}; },
    // Applied to the posed slots that show the mesh (applyMeshDeforms), not by the pose's walk.
    .apply = [](PoseTargets&, std::size_t, const KeyValue&) {},
    .listed = true,
};

}  // namespace rigwell
