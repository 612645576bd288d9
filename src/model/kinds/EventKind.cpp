// The events an animation fires: one track per animation. A key names an
// event definition by id and carries the values it overrides (model/Events.h
// reads them); it poses nothing. The file and the export write it on their own
// (the animation's "events" member), not as a bone's or slot's timeline.
#include "model/TrackKinds.h"

namespace rigwell {

extern const TrackKindInfo kEventKind{
    .kind = TrackKind::Event,
    .target = TrackTarget::Skeleton,
    .word = "events",
    .label = "Events",
    .glyph = KeyGlyph::Square,
    .setupBeforeFirstKey = true,
    .sampling = TrackSampling::Held,
    .components = 4,
    .curved = false,
    .named = false,
    .members = {"event", "int", "float", "own"},
    .defaults = {0, 0, 0, 0},
    .spineTimeline = "",
    .spineMembers = {},
    .spineRounded = false,
    .spineOrder = 0,
    .toSpine = nullptr,
    .boneProperty = false,
    .keyedWithPose = false,
    .valueOf = [](const Bone*, const Slot*) { return KeyValue{}; },
    .apply = [](PoseTargets&, std::size_t, const KeyValue&) {},
};

}  // namespace rigwell
