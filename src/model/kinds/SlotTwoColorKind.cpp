// A slot's colour track: the light colour with alpha and the dark colour of its
// two-colour tint. Channels run from 0 to 1; an overshooting curve takes them
// past either end, as it takes the runtime's, and drawing clamps them.
#include "model/TrackKinds.h"
#include "model/kinds/SlotTintChannels.h"

namespace rigwell {

extern const TrackKindInfo kSlotTwoColorKind{
    .kind = TrackKind::SlotTwoColor,
    .target = TrackTarget::Slot,
    .word = "rgba2",
    .label = "Two-colour",
    .glyph = KeyGlyph::Diamond,
    .setupBeforeFirstKey = true,
    .sampling = TrackSampling::Interpolated,
    .components = 7,
    .curved = true,
    .named = false,
    .members = {"r", "g", "b", "a", "r2", "g2", "b2"},
    .defaults = {1, 1, 1, 1, 0, 0, 0},
    // Written by the appearance part of the export, as colour texts.
    .spineTimeline = "",
    .spineMembers = {},
    .spineRounded = false,
    .spineOrder = 0,
    .toSpine = nullptr,
    .boneProperty = false,
    .keyedWithPose = false,
    .valueOf = [](const Bone*, const Slot* slot) { return tintValue(*slot, {.alpha = true, .dark = true}); },
    .apply = [](PoseTargets& pose, std::size_t i, const KeyValue& v) { applyTint(pose.slots[i], v, {.alpha = true, .dark = true}); },
    .listed = false,
};

}  // namespace rigwell
