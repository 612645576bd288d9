#pragma once

#include <vector>

#include "model/Pose.h"
#include "model/Slot.h"

namespace rigwell {

// Whether the slots keep a setup draw order of their own (some slot has a
// drawIndex) rather than the bones' order.
bool hasOwnDrawOrder(const std::vector<Slot>& slots);

// Puts `order` (the bones' order: bone-list order, then slot-list order) into
// the slots' own setup order where they keep one: ascending drawIndex, slots
// without one in front, ties in the bones' order.
void sortBySetupIndex(std::vector<DrawnSlot>& order, const std::vector<Slot>& slots);

// Gives each slot of `order` its place in it as drawIndex, and -1 to the
// slots not in it.
void numberDrawOrder(const std::vector<DrawnSlot>& order, std::vector<Slot>& slots);

// A draw-order key on posed slots: the listed slots (ids back to front) take
// the places the listed slots hold now, in the key's order; every other slot
// keeps its place. Ids that name no drawn slot are passed over.
void applyDrawOrderKey(const std::vector<double>& ids, std::vector<Slot>& slots);

// Sorts `order` by the posed slots' drawIndex.
void sortByDrawIndex(std::vector<DrawnSlot>& order, const std::vector<Slot>& slots);

// The ids of the drawn slots, back to front.
std::vector<double> drawOrderIds(const std::vector<DrawnSlot>& order, const std::vector<Slot>& slots);

}  // namespace rigwell
