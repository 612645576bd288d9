// A bone's position in its parent's frame.
#include "model/TrackKinds.h"

namespace rigwell {

// Describes a bone's position track as two curved numbers per key, x then y. valueOf and apply
// must keep that order, since the numbers are matched by index alone.
extern const TrackKindInfo kBoneTranslateKind{
    .kind = TrackKind::BoneTranslate,
    .target = TrackTarget::Bone,
    .word = "translate",
    .label = "Translate",
    .glyph = KeyGlyph::Diamond,
    .setupBeforeFirstKey = false,
    .sampling = TrackSampling::Interpolated,
    .components = 2,
    .curved = true,
    .named = false,
    .members = {"x", "y"},
    .defaults = {0, 0},
    .spineTimeline = "translate",
    .spineMembers = {"x", "y"},
    .spineRounded = true,
    .spineOrder = 0,
    .toSpine = [](const KeyValue& v, const BonePose& setup, std::array<double, kMaxKeyNumbers>& out) {
        // The export holds the move away from the setup position, with y turned round: a key at
        // (13, 9) over a setup of (10, 5) gives (3, -4).
        out[0] = v[0] - setup.x;
        out[1] = -(v[1] - setup.y);
    },
    .boneProperty = true,
    .keyedWithPose = true,
    .valueOf = [](const Bone* bone, const Slot*) { return KeyValue{{bone->x, bone->y}, {}, {}}; },
    .apply =
        [](PoseTargets& pose, std::size_t i, const KeyValue& v) {
            pose.bones[i].x = v[0];
            pose.bones[i].y = v[1];
        },
};

}  // namespace rigwell
