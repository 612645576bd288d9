#pragma once

#include <optional>
#include <vector>

#include "model/Slot.h"
#include "model/Tracks.h"

namespace rigwell {

struct Stores;

// The edits of how a slot looks and of the draw order. In setup mode each
// changes the slot's setup data; in animate mode the colour edits and the
// draw-order moves key the current frame instead. Each is one undo step
// (consecutive colour edits of one slot merge), none when nothing changes.

// The colour track a colour edit of the slot keys in animate mode: the
// slot's own colour track where it has one (two-colour first), else
// two-colour where the slot has a dark colour, else colour with alpha.
TrackKind colorKindFor(const Stores& stores, SlotId slot);

// The slot's colour and alpha (the light colour of a two-colour tint).
bool editSlotTint(Stores& stores, SlotId slot, const Rgba& tint);
// The dark colour of its two-colour tint; none turns the tint off (setup
// mode only: a key always holds a dark colour).
bool editSlotDark(Stores& stores, SlotId slot, const std::optional<Rgba>& dark);
// The blend mode, setup data in either mode (the runtime keys none).
bool editSlotBlend(Stores& stores, SlotId slot, BlendMode blend);

// The drawn slots' ids, back to front, as the editor shows them now.
std::vector<SlotId> shownDrawOrder(const Stores& stores);
// Moves the slot `steps` places towards the front (negative: the back).
bool moveSlotInDrawOrder(Stores& stores, SlotId slot, int steps);
// Sets the whole order (the drawn slots' ids, back to front). In setup mode
// an order equal to the bones' order is kept as that rule.
bool setDrawOrder(Stores& stores, const std::vector<SlotId>& backToFront);

}  // namespace rigwell
