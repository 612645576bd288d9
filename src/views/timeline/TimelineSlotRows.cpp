/*
 * Builds the list of slot rows and maps points on the strip back to them. Row indexes here count
 * from the first slot row while the geometry counts the bone rows first, so boneCount is added or
 * taken off at each crossing.
 */
#include "views/timeline/TimelineSlotRows.h"

#include <cmath>
#include <set>

namespace rigwell {

std::vector<TimelineSlotRow> timelineSlotRows(const std::vector<Slot>& slots, const SlotKeyTable& keys) {
    std::vector<TimelineSlotRow> rows;
    if (keys.empty()) return rows;
    std::set<SlotId> shown;
    for (const Slot& slot : slots) {
        const auto entry = keys.find(slot.id);
        if (entry == keys.end() || entry->second.empty()) continue;
        rows.push_back({slot.id, slot.name});
        shown.insert(slot.id);
    }
    // Keys whose slot was not met above get their rows last; `shown` keeps a slot from getting
    // two.
    for (const auto& [id, entry] : keys) {
        if (entry.empty() || shown.contains(id)) continue;
        rows.push_back({id, "slot " + std::to_string(id)});
    }
    return rows;
}

std::optional<int> slotRowAt(const TimelineGeometry& geometry, double y) {
    const auto row = geometry.rowAt(y);
    if (!row || *row < geometry.boneCount) return std::nullopt;
    // With 5 bones, geometry row 7 is slot row 2.
    return *row - geometry.boneCount;
}

std::optional<SlotKeyRef> slotKeyAt(const TimelineGeometry& geometry, const std::vector<TimelineSlotRow>& rows,
                                    const SlotKeyTable& keys, double x, double y) {
    if (x < timeline::kLabelWidth) return std::nullopt;
    const auto row = slotRowAt(geometry, y);
    if (!row || *row >= static_cast<int>(rows.size())) return std::nullopt;
    const SlotId slot = rows[static_cast<std::size_t>(*row)].slot;
    const auto entry = keys.find(slot);
    if (entry == keys.end()) return std::nullopt;
    const double cy = geometry.rowCentre(geometry.boneCount + *row);
    for (const auto& [frame, attachment] : entry->second) {
        // The first key within reach wins, even if a later one lies nearer.
        if (std::hypot(x - geometry.frameX(frame), y - cy) < timeline::kKeyHitRadius) return SlotKeyRef{slot, frame};
    }
    return std::nullopt;
}

}  // namespace rigwell
