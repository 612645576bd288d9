#include "model/SlotDrawOrder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <unordered_map>
#include <unordered_set>

namespace rigwell {

bool hasOwnDrawOrder(const std::vector<Slot>& slots) {
    return std::any_of(slots.begin(), slots.end(), [](const Slot& s) { return s.drawIndex >= 0; });
}

void sortBySetupIndex(std::vector<DrawnSlot>& order, const std::vector<Slot>& slots) {
    if (!hasOwnDrawOrder(slots)) return;
    const auto rank = [&](const DrawnSlot& d) {
        const int index = slots[d.slot].drawIndex;
        return index < 0 ? INT_MAX : index;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const DrawnSlot& a, const DrawnSlot& b) { return rank(a) < rank(b); });
}

void numberDrawOrder(const std::vector<DrawnSlot>& order, std::vector<Slot>& slots) {
    for (Slot& slot : slots) slot.drawIndex = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        int& index = slots[order[i].slot].drawIndex;
        if (index < 0) index = static_cast<int>(i);  // a slot drawn twice keeps its first place
    }
}

namespace {

// Each drawn slot's place in the list by id (the first with the id), in a
// table by id where the ids lie close together, as they usually do.
class DrawnPlaces {
public:
    explicit DrawnPlaces(const std::vector<Slot>& slots) {
        SlotId low = 0, high = -1;
        for (const Slot& slot : slots) {
            if (slot.drawIndex < 0) continue;
            if (high < low) low = high = slot.id;
            low = std::min(low, slot.id);
            high = std::max(high, slot.id);
        }
        if (high < low) return;
        const auto range = static_cast<std::uint64_t>(std::int64_t{high} - low) + 1;
        dense_ = range <= 4 * static_cast<std::uint64_t>(slots.size()) + 64;
        base_ = low;
        if (dense_) table_.assign(static_cast<std::size_t>(range), kNone);
        for (std::size_t i = slots.size(); i-- > 0;) {  // backwards: the first with an id wins
            if (slots[i].drawIndex < 0) continue;
            if (dense_)
                table_[static_cast<std::size_t>(std::int64_t{slots[i].id} - base_)] = i;
            else
                map_[slots[i].id] = i;
        }
    }
    // The place, once: a second lookup of the same id finds nothing.
    std::size_t take(double id) {
        if (!(id >= base_) || !(id <= static_cast<double>(INT_MAX))) return kNone;
        const auto slot = static_cast<SlotId>(id);
        if (dense_) {
            const auto at = static_cast<std::uint64_t>(std::int64_t{slot} - base_);
            if (at >= table_.size()) return kNone;
            return std::exchange(table_[static_cast<std::size_t>(at)], kNone);
        }
        const auto found = map_.find(slot);
        if (found == map_.end()) return kNone;
        const std::size_t place = found->second;
        map_.erase(found);
        return place;
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

private:
    bool dense_ = true;
    SlotId base_ = 0;
    std::vector<std::size_t> table_;
    std::unordered_map<SlotId, std::size_t> map_;
};

}  // namespace

void applyDrawOrderKey(const std::vector<double>& ids, std::vector<Slot>& slots) {
    DrawnPlaces placeOf(slots);
    std::vector<std::size_t> listed;
    listed.reserve(ids.size());
    for (const double id : ids) {
        const std::size_t place = placeOf.take(id);
        if (place != DrawnPlaces::kNone) listed.push_back(place);  // listed twice: the first counts
    }
    std::vector<int> places;
    places.reserve(listed.size());
    for (const std::size_t s : listed) places.push_back(slots[s].drawIndex);
    std::sort(places.begin(), places.end());
    for (std::size_t k = 0; k < listed.size(); ++k) slots[listed[k]].drawIndex = places[k];
}

void sortByDrawIndex(std::vector<DrawnSlot>& order, const std::vector<Slot>& slots) {
    // The places are those numberDrawOrder gave, moved among themselves: each
    // entry goes straight to its place. A slot drawn twice (two bones with one
    // id) shares its place; then they are sorted.
    std::vector<DrawnSlot> placed(order.size());
    std::vector<std::uint8_t> taken(order.size(), 0);
    bool distinct = true;
    for (const DrawnSlot& d : order) {
        const int index = slots[d.slot].drawIndex;
        if (index < 0 || static_cast<std::size_t>(index) >= order.size() || taken[static_cast<std::size_t>(index)]) {
            distinct = false;
            break;
        }
        taken[static_cast<std::size_t>(index)] = 1;
        placed[static_cast<std::size_t>(index)] = d;
    }
    if (distinct) {
        order = std::move(placed);
        return;
    }
    std::stable_sort(order.begin(), order.end(), [&](const DrawnSlot& a, const DrawnSlot& b) {
        return slots[a.slot].drawIndex < slots[b.slot].drawIndex;
    });
}

std::vector<double> drawOrderIds(const std::vector<DrawnSlot>& order, const std::vector<Slot>& slots) {
    std::vector<double> ids;
    ids.reserve(order.size());
    std::unordered_set<SlotId> seen;
    for (const DrawnSlot& d : order)
        if (seen.insert(slots[d.slot].id).second) ids.push_back(slots[d.slot].id);
    return ids;
}

}  // namespace rigwell
