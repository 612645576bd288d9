// A slot's colour track: the alpha it multiplies the image by, leaving the
// colour as it is. Channels run from 0 to 1; an overshooting curve takes them
// past either end, as it takes the runtime's, and drawing clamps them.
#include "model/TrackKinds.h"

namespace rigwell {

extern const TrackKindInfo kSlotAlphaKind{
    .kind = TrackKind::SlotAlpha,
    .target = TrackTarget::Slot,
    .word = "alpha",
    .label = "Alpha",
    .glyph = KeyGlyph::Diamond,
    .setupBeforeFirstKey = true,
    .sampling = TrackSampling::Interpolated,
    .components = 1,
    .curved = true,
    .named = false,
    .members = {"a"},
    .defaults = {1},
    // Written by the appearance part of the export, as colour texts.
    .spineTimeline = "",
    .spineMembers = {},
    .spineRounded = false,
    .spineOrder = 0,
    .toSpine = nullptr,
    .boneProperty = false,
    .keyedWithPose = false,
    .valueOf =
        [](const Bone*, const Slot* slot) {
            KeyValue value;
            value.set(0, slot->tint.a);
            return value;
        },
    .apply =
        [](PoseTargets& pose, std::size_t i, const KeyValue& v) {
            Slot& slot = pose.slots[i];
            slot.tint.a = v[0];
        },
    .listed = false,
};

}  // namespace rigwell
