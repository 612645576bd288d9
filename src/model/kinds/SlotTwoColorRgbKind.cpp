// A slot's colour track: the light and dark colours of its two-colour tint,
// leaving alpha as it is. Channels run from 0 to 1; an overshooting curve takes
// them past either end, as it takes the runtime's, and drawing clamps them.
#include "model/TrackKinds.h"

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
    .valueOf =
        [](const Bone*, const Slot* slot) {
            const Rgba dark = slot->dark.value_or(Rgba{0, 0, 0, 1});
            KeyValue value;
            value.set(0, slot->tint.r);
            value.set(1, slot->tint.g);
            value.set(2, slot->tint.b);
            value.set(3, dark.r);
            value.set(4, dark.g);
            value.set(5, dark.b);
            return value;
        },
    .apply =
        [](PoseTargets& pose, std::size_t i, const KeyValue& v) {
            Slot& slot = pose.slots[i];
            Rgba dark = slot.dark.value_or(Rgba{0, 0, 0, 1});
            slot.tint.r = v[0];
            slot.tint.g = v[1];
            slot.tint.b = v[2];
            dark.r = v[3];
            dark.g = v[4];
            dark.b = v[5];
            slot.dark = dark;
        },
    .listed = false,
};

}  // namespace rigwell
