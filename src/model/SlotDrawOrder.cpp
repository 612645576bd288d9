#include "model/SlotDrawOrder.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>

namespace rigwell {

bool hasOwnDrawOrder(const std::vector<Slot> &slots) {
  return std::any_of(slots.begin(), slots.end(),
                     [](const Slot &s) { return s.drawIndex >= 0; });
}

void sortBySetupIndex(std::vector<DrawnSlot> &order,
                      const std::vector<Slot> &slots) {
  if (!hasOwnDrawOrder(slots))
    return;
  const auto rank = [&](const DrawnSlot &d) {
    const int index = slots[d.slot].drawIndex;
    return index < 0 ? INT_MAX : index;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const DrawnSlot &a, const DrawnSlot &b) {
                     return rank(a) < rank(b);
                   });
}

void numberDrawOrder(const std::vector<DrawnSlot> &order,
                     std::vector<Slot> &slots) {
  for (Slot &slot : slots)
    slot.drawIndex = -1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    int &index = slots[order[i].slot].drawIndex;
    if (index < 0)
      index = static_cast<int>(i); // a slot drawn twice keeps its first place
  }
}

void applyDrawOrderKey(const std::vector<double> &ids,
                       std::vector<Slot> &slots) {
  std::unordered_map<SlotId, std::size_t> placeOf;
  placeOf.reserve(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].drawIndex >= 0)
      placeOf.try_emplace(slots[i].id, i);
  std::vector<std::size_t> listed;
  listed.reserve(ids.size());
  for (const double id : ids) {
    const auto found = placeOf.find(static_cast<SlotId>(id));
    if (found == placeOf.end())
      continue;
    listed.push_back(found->second);
    placeOf.erase(found); // listed twice: the first counts
  }
  std::vector<int> places;
  places.reserve(listed.size());
  for (const std::size_t s : listed)
    places.push_back(slots[s].drawIndex);
  std::sort(places.begin(), places.end());
  for (std::size_t k = 0; k < listed.size(); ++k)
    slots[listed[k]].drawIndex = places[k];
}

void sortByDrawIndex(std::vector<DrawnSlot> &order,
                     const std::vector<Slot> &slots) {
  std::stable_sort(order.begin(), order.end(),
                   [&](const DrawnSlot &a, const DrawnSlot &b) {
                     return slots[a.slot].drawIndex < slots[b.slot].drawIndex;
                   });
}

std::vector<double> drawOrderIds(const std::vector<DrawnSlot> &order,
                                 const std::vector<Slot> &slots) {
  std::vector<double> ids;
  ids.reserve(order.size());
  std::unordered_set<SlotId> seen;
  for (const DrawnSlot &d : order)
    if (seen.insert(slots[d.slot].id).second)
      ids.push_back(slots[d.slot].id);
  return ids;
}

} // namespace rigwell
