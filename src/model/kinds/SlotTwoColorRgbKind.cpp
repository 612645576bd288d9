// A slot's colour track: the light and dark colours of its two-colour tint,
// leaving alpha as it is. Channels run from 0 to 1; an overshooting curve takes
// them past either end, as it takes the runtime's, and drawing clamps them.
#include "model/TrackKinds.h"
#include "model/kinds/SlotTintChannels.h"

namespace rigwell {

extern const TrackKindInfo kSlotTwoColorRgbKind{
    .kind = TrackKind::SlotTwoColorRgb,
    .target = TrackTarget::Slot,
    .word = "rgb2",
    .label = "Two-colour (RGB)",
    .glyph = KeyGlyph::Diamond,
    .setupBeforeFirstKey = true,
    .sampling = TrackSampling::Interpolated,
    .components = 6,
    .curved = true,
    .named = false,
    .members = {"r", "g", "b", "r2", "g2", "b2"},
    .defaults = {1, 1, 1, 0, 0, 0},
    // Written by the appearance part of the export, as colour texts.
    .spineTimeline = "",
    .spineMembers = {},
    .spineRounded = false,
    .spineOrder = 0,
    .toSpine = nullptr,
    .boneProperty = false,
    .keyedWithPose = false,
    .valueOf = [](const Bone*, const Slot* slot) { return tintValue(*slot, {.dark = true}); },
    .apply = [](PoseTargets& pose, std::size_t i, const KeyValue& v) { applyTint(pose.slots[i], v, {.dark = true}); },
    .listed = false,
};

}  // namespace rigwell
