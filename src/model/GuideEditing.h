#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/Slot.h"

namespace rigwell {

struct Stores;

// Edits of bounding boxes and points, each one undo step (a drag's moves join one).

// Adds a bounding box (a square around the bone's origin) or a point (at the
// origin) to the slot, in the shown skin, and makes the slot show it. The
// attachment's name: none when the slot does not exist.
std::optional<std::string> addBoundingBox(Stores& stores, SlotId slotId);
std::optional<std::string> addPoint(Stores& stores, SlotId slotId);

// Moves one vertex of the bounding box to (x, y) in its bone's frame; every
// move of the drag numbered `drag` joins one undo step.
void dragBoxVertex(Stores& stores, std::int64_t drag, SlotId slotId, const std::string& name, std::size_t vertex,
                   Point to);

// Puts a vertex halfway along the edge from `vertex` to the next one; its index.
std::optional<std::size_t> insertBoxVertex(Stores& stores, SlotId slotId, const std::string& name, std::size_t vertex);

// Removes a vertex, keeping at least three; false when it cannot.
bool removeBoxVertex(Stores& stores, SlotId slotId, const std::string& name, std::size_t vertex);

}  // namespace rigwell
