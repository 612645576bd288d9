// A bone's shear on its two axes, in degrees.
#include "model/TrackKinds.h"

namespace rigwell {

extern const TrackKindInfo kBoneShearKind{
    .kind = TrackKind::BoneShear,
    .target = TrackTarget::Bone,
    .word = "shear",
    .label = "Shear",
    .glyph = KeyGlyph::Diamond,
    .setupBeforeFirstKey = false,
    .sampling = TrackSampling::Interpolated,
    .components = 2,
    .curved = true,
    .named = false,
    .members = {"x", "y"},
    .defaults = {0, 0},
    .spineTimeline = "shear",
    .spineMembers = {"x", "y"},
    .spineRounded = true,
    .spineOrder = 4,
    .toSpine = [](const KeyValue& v, const BonePose& setup, std::array<double, kMaxKeyNumbers>& out) {
        // The runtime adds a shear key to its setup shear; y up turns both angles round.
        out[0] = -(v[0] - setup.shearX);
        out[1] = -(v[1] - setup.shearY);
    },
    .boneProperty = true,
    // Keyed by K and the gestures once the project uses shear (model/ShearKeying.h).
    .keyedWithPose = false,
    .valueOf = [](const Bone* bone, const Slot*) { return KeyValue{{bone->shearX, bone->shearY}, {}, {}}; },
    .apply =
        [](PoseTargets& pose, std::size_t i, const KeyValue& v) {
            pose.bones[i].shearX = v[0];
            pose.bones[i].shearY = v[1];
        },
};

}  // namespace rigwell
