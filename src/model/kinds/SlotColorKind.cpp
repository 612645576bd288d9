// A slot's colour track: the colour and alpha it multiplies the image by.
// Channels run from 0 to 1; an overshooting curve takes them past either
// end, as it takes the runtime's, and drawing clamps them.
#include "model/TrackKinds.h"

namespace rigwell {

extern const TrackKindInfo kSlotColorKind{
    .kind = TrackKind::SlotColor,
    .target = TrackTarget::Slot,
    .word = "rgba",
    .label = "Colour",
    .glyph = KeyGlyph::Diamond,
    .setupBeforeFirstKey = true,
    .sampling = TrackSampling::Interpolated,
    .components = 4,
    .curved = true,
    .named = false,
    .members = {"r", "g", "b", "a"},
    .defaults = {1, 1, 1, 1},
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
            value.set(0, slot->tint.r);
            value.set(1, slot->tint.g);
            value.set(2, slot->tint.b);
            value.set(3, slot->tint.a);
            return value;
        },
    .apply =
        [](PoseTargets& pose, std::size_t i, const KeyValue& v) {
            Slot& slot = pose.slots[i];
            slot.tint.r = v[0];
            slot.tint.g = v[1];
            slot.tint.b = v[2];
            slot.tint.a = v[3];
        },
    .listed = false,
};

}  // namespace rigwell
