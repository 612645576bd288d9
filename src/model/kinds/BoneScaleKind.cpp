// A bone's scale on its two axes.
#include "model/TrackKinds.h"

namespace rigwell {

extern const TrackKindInfo kBoneScaleKind{
    .kind = TrackKind::BoneScale,
    .target = TrackTarget::Bone,
    .word = "scale",
    .label = "Scale",
    .glyph = KeyGlyph::Diamond,
    .setupBeforeFirstKey = false,
    .sampling = TrackSampling::Interpolated,
    .components = 2,
    .curved = true,
    .named = false,
    .members = {"x", "y"},
    .defaults = {1, 1},
    .spineTimeline = "scale",
    .spineMembers = {"x", "y"},
    .spineRounded = false,
    .spineOrder = 2,
    .toSpine = [](const KeyValue& v, const BonePose& setup, std::array<double, kMaxKeyNumbers>& out) {
        // The runtime multiplies its setup scale by a scale key; a zero key is written as 1.
        const auto relative = [](double key, double to) { return key == 0 ? 1 : to == 0 ? key : key / to; };
        out[0] = relative(v[0], setup.scaleX);
        out[1] = relative(v[1], setup.scaleY);
    },
    .boneProperty = true,
    .keyedWithPose = true,
    .valueOf = [](const Bone* bone, const Slot*) { return KeyValue{{bone->scaleX, bone->scaleY}, {}, {}}; },
    .apply =
        [](PoseTargets& pose, std::size_t i, const KeyValue& v) {
            pose.bones[i].scaleX = v[0];
            pose.bones[i].scaleY = v[1];
        },
};

}  // namespace rigwell
