// A slot's colour track: the colour and alpha it multiplies the image by.
// Channels run from 0 to 1; an overshooting curve takes them past either
// end, as it takes the runtime's, and drawing clamps them.
#include "model/TrackKinds.h"
#include "model/kinds/SlotTintChannels.h"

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
    .valueOf = [](const Bone*, const Slot* slot) { return tintValue(*slot, {.alpha = true}); },
    .apply = [](PoseTargets& pose, std::size_t i, const KeyValue& v) { applyTint(pose.slots[i], v, {.alpha = true}); },
    .listed = false,
};

}  // namespace rigwell
