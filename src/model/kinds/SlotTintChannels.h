#pragma once

// The values of a slot's colour tracks, in the order their keys hold them:
// the tint's r, g and b, then its alpha where the track keys alpha, then the
// dark colour's r, g and b where the track keys the dark colour (a slot
// without one reads as black).


#include "model/TrackKinds.h"

namespace rigwell {

struct TintChannels {
    bool alpha = false;
    bool dark = false;
};

inline KeyValue tintValue(const Slot& slot, TintChannels channels) {
    KeyValue value;
    int at = 0;
    value.set(at++, slot.tint.r);
    value.set(at++, slot.tint.g);
    value.set(at++, slot.tint.b);
    if (channels.alpha) value.set(at++, slot.tint.a);
    if (channels.dark) {
        const Rgba dark = slot.dark.value_or(Rgba{0, 0, 0, 1});
        value.set(at++, dark.r);
        value.set(at++, dark.g);
        value.set(at++, dark.b);
    }
    return value;
}

inline void applyTint(Slot& slot, const KeyValue& v, TintChannels channels) {
    int at = 0;
    slot.tint.r = v[at++];
    slot.tint.g = v[at++];
    slot.tint.b = v[at++];
    if (channels.alpha) slot.tint.a = v[at++];
    if (channels.dark) {
        Rgba dark = slot.dark.value_or(Rgba{0, 0, 0, 1});
        dark.r = v[at++];
        dark.g = v[at++];
        dark.b = v[at++];
        slot.dark = dark;
    }
}

}  // namespace rigwell
