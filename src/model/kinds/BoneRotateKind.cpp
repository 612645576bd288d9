// A bone's rotation, in degrees relative to its parent.
#include "model/TrackKinds.h"

namespace rigwell {

// Describes a bone's rotation track as one curved number per key. valueOf reads the bone's
// rotation into a key and apply puts a sampled value back on the posed bone, replacing what was
// there. For the export toSpine measures from the setup rotation and flips the sign: a key of 50
// over a setup of 20 becomes -30.
extern const TrackKindInfo kBoneRotateKind{
    .kind = TrackKind::BoneRotate,
    .target = TrackTarget::Bone,
    .word = "rotate",
    .label = "Rotate",
    .glyph = KeyGlyph::Diamond,
    .setupBeforeFirstKey = false,
    .sampling = TrackSampling::Interpolated,
    .components = 1,
    .curved = true,
    .named = false,
    .members = {"value"},
    .defaults = {0},
    .spineTimeline = "rotate",
    .spineMembers = {"value", "angle"},
    .spineRounded = true,
    .spineOrder = 1,
    .toSpine = [](const KeyValue& v, const BonePose& setup, std::array<double, kMaxKeyNumbers>& out) {
        // 4.x reads "value"; "angle" stays for older readers.
        out[0] = out[1] = -(v[0] - setup.rotation);
    },
    .boneProperty = true,
    .keyedWithPose = true,
    .valueOf = [](const Bone* bone, const Slot*) { return KeyValue{{bone->rotation}, {}, {}}; },
    .apply = [](PoseTargets& pose, std::size_t i, const KeyValue& v) { pose.bones[i].rotation = v[0]; },
};

}  // namespace rigwell
