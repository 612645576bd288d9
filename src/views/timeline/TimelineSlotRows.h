#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/KeyEditing.h"
#include "model/Keyframes.h"
#include "model/Slot.h"
#include "views/timeline/TimelineGeometry.h"

namespace rigwell {

// A row of image-swap keys: one slot that has keys in the current animation.
struct TimelineSlotRow {
    SlotId slot = 0;
    std::string name;
};

// The slot rows, under the bone rows: the slots with keys in the slots'
// order, then keys of slots that no longer exist (named by their id), so
// that every key can still be seen and deleted.
std::vector<TimelineSlotRow> timelineSlotRows(const std::vector<Slot>& slots, const SlotKeyTable& keys);

// The slot key whose mark lies under (x, y), the row's keys tried in frame order.
std::optional<SlotKeyRef> slotKeyAt(const TimelineGeometry& geometry, const std::vector<TimelineSlotRow>& rows,
                                    const SlotKeyTable& keys, double x, double y);

// The slot row under y, as an index into the slot rows.
std::optional<int> slotRowAt(const TimelineGeometry& geometry, double y);

}  // namespace rigwell
