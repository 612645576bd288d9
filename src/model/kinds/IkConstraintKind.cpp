// An IK constraint's mix and softness, which follow their curves, and its
// bend direction and compress/stretch, which hold from key to key.
#include "model/TrackKinds.h"

#include <cmath>

namespace rigwell {

extern const TrackKindInfo kIkConstraintKind{
    .kind = TrackKind::IkConstraint,
    .target = TrackTarget::Constraint,
    .word = "ik",
    .label = "IK",
    .glyph = KeyGlyph::Diamond,
    // As the runtime plays an IK timeline: its constraint's own values
    // until the first key.
    .setupBeforeFirstKey = true,
    .sampling = TrackSampling::Interpolated,
    .components = 4,
    .curved = true,
    .named = false,
    .members = {"mix", "softness", "bend", "fit"},
    .defaults = {1, 0, 1, 0},
    // Written by the export's constraint writer (io/SpineExportIk.h).
    .spineTimeline = "",
    .spineMembers = {},
    .spineRounded = false,
    .spineOrder = 0,
    .toSpine = nullptr,
    .boneProperty = false,
    .keyedWithPose = false,
    .valueOf = [](const Bone*, const Slot*) { return KeyValue{{1, 0, 1, 0}, {}}; },
    .apply =
        [](PoseTargets& pose, std::size_t i, const KeyValue& v) {
            if (!pose.constraints) return;
            IkConstraint& c = (*pose.constraints)[i];
            c.mix = v[0];
            c.softness = v[1];
            c.bend = v[2] < 0 ? -1 : 1;
            const auto fit = static_cast<int>(std::lround(v[3]));
            c.compress = (fit & 1) != 0;
            c.stretch = (fit & 2) != 0;
        },
    .curvedComponents = 2,
};

}  // namespace rigwell
