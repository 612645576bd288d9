// A bone's length, keyed by its own field in animate mode. It steps from key
// to key; the runtime has no timeline for it, so the export leaves it out.
#include "model/TrackKinds.h"

namespace rigwell {

extern const TrackKindInfo kBoneLengthKind{
    .kind = TrackKind::BoneLength,
    .target = TrackTarget::Bone,
    .word = "length",
    .label = "Length",
    .glyph = KeyGlyph::Diamond,
    .setupBeforeFirstKey = false,
    .sampling = TrackSampling::Held,
    .components = 1,
    .curved = false,
    .named = false,
    .members = {"value"},
    .defaults = {0},
    .spineTimeline = "",
    .spineMembers = {},
    .spineRounded = false,
    .spineOrder = 3,
    .toSpine = nullptr,
    .boneProperty = true,
    .keyedWithPose = false,
    .valueOf = [](const Bone* bone, const Slot*) { return KeyValue{{bone->length}, {}, {}}; },
    .apply = [](PoseTargets& pose, std::size_t i, const KeyValue& v) { pose.bones[i].length = v[0]; },
};

}  // namespace rigwell
