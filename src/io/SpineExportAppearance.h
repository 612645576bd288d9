#pragma once

#include <vector>

#include "io/JsonWriter.h"
#include "model/Keyframes.h"
#include "model/Slot.h"
#include "model/Tracks.h"

namespace rigwell {

// How a slot looks, as the 4.1 loader reads a slot: "color" (rrggbbaa) where
// it is not white, "dark" (rrggbb) where it has a two-colour tint or any
// animation keys one (the runtime fails on two-colour keys of a slot
// without), "blend" where it is not normal.
void addSpineSlotLook(JsonValue& slot, const Slot& setup, const std::vector<Animation>& animations);

// The slot's colour timelines ("rgba", "rgb", "alpha", "rgba2", "rgb2"),
// added to its timelines: colours as texts, alpha as "value" on every key,
// curves as 4 numbers per channel in absolute time and channel value.
void addSpineColorTimelines(JsonValue& timelines, const Tracks& tracks, SlotId slot, int fps);

// The animation's "drawOrder" timeline, where it has draw-order keys: each
// key's moved slots with their offsets from `setupOrder` (the exported slots,
// back to front), in ascending setup place, as the loader needs them.
void addSpineDrawOrder(JsonValue& animation, const Tracks& tracks, const std::vector<Slot>& setupOrder, int fps);

}  // namespace rigwell
