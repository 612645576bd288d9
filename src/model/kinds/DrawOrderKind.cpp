// The order the slots are drawn in, back to front, from a key's frame until
// the next; before the first key, the setup order.
#include "model/SlotDrawOrder.h"
#include "model/TrackKinds.h"

namespace rigwell {

extern const TrackKindInfo kDrawOrderKind{
    .kind = TrackKind::DrawOrder,
    .target = TrackTarget::Skeleton,
    .word = "drawOrder",
    .label = "Draw order",
    .glyph = KeyGlyph::Square,
    .setupBeforeFirstKey = true,
    .sampling = TrackSampling::Held,
    .components = 0,
    .curved = false,
    .named = false,
    .members = {},
    .defaults = {},
    // Written by the appearance part of the export, as slot offsets.
    .spineTimeline = "",
    .spineMembers = {},
    .spineRounded = false,
    .spineOrder = 0,
    .toSpine = nullptr,
    .boneProperty = false,
    .keyedWithPose = false,
    // A key is made from the whole pose (see the draw-order editing).
    .valueOf = [](const Bone*, const Slot*) { return KeyValue{}; },
    .apply = [](PoseTargets& pose, std::size_t, const KeyValue& v) { applyDrawOrderKey(v.list(), pose.slots); },
    .listed = true,
};

}  // namespace rigwell
