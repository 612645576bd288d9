// How a slot's region sequence plays: from a key on, a mode (hold, once,
// loop, ping-pong and their reverse forms), the image it starts at and the
// frames each image stays. The image a frame shows also depends on the frames
// since the key and the sequence's length, so the pose works it out after the
// tracks are applied (model/Sequences.h); the key itself sets nothing.
#include "model/TrackKinds.h"

namespace rigwell {

extern const TrackKindInfo kSlotSequenceKind{
    .kind = TrackKind::SlotSequence,
    .target = TrackTarget::Slot,
    .word = "sequence",
    .label = "Sequence",
    .glyph = KeyGlyph::Square,
    .setupBeforeFirstKey = true,
    .sampling = TrackSampling::Held,
    .components = 3,
    .curved = false,
    .named = false,
    .members = {"mode", "index", "delay"},
    .defaults = {0, 0, 1},
    .spineTimeline = "",
    .spineMembers = {},
    .spineRounded = false,
    .spineOrder = 1,
    .toSpine = nullptr,
    .boneProperty = false,
    .keyedWithPose = false,
    .valueOf = [](const Bone*, const Slot*) { return KeyValue{{0, 0, 1}, {}}; },
    .apply = [](PoseTargets&, std::size_t, const KeyValue&) {},
};

}  // namespace rigwell
