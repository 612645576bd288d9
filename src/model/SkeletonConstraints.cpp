// The skeleton store's IK constraints.
#include <algorithm>

#include "model/SkeletonStore.h"

namespace rigwell {

// The incoming id is overwritten from the counter, so callers must use the id of the returned
// copy.
IkConstraint SkeletonStore::addIkConstraint(IkConstraint constraint) {
    constraint.id = state_.ikIdCounter;
    state_.ikIdCounter += 1;
    state_.ikConstraints.push_back(constraint);
    notify(SkeletonChange::Constraints);
    return constraint;
}

// An unknown id or an equal constraint changes nothing and notifies no one.
void SkeletonStore::replaceIkConstraint(const IkConstraint& constraint) {
    for (IkConstraint& c : state_.ikConstraints) {
        if (c.id != constraint.id || c == constraint) continue;
        c = constraint;
        notify(SkeletonChange::Constraints);
        return;
    }
}

void SkeletonStore::removeIkConstraint(IkId id) {
    if (std::erase_if(state_.ikConstraints, [id](const IkConstraint& c) { return c.id == id; }) > 0)
        notify(SkeletonChange::Constraints);
}

// `to` is the final index, and those in between shift by one: in a b c d, moving 1 to 3 gives a c
// d b, and 3 to 1 gives a d b c.
void SkeletonStore::moveIkConstraint(int from, int to) {
    auto& list = state_.ikConstraints;
    const int count = static_cast<int>(list.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    const auto first = list.begin();
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
    notify(SkeletonChange::Constraints);
}

// The pointer leads into the list, so adding, removing or moving constraints can invalidate it.
const IkConstraint* SkeletonStore::findIkConstraint(IkId id) const {
    const auto& list = state_.ikConstraints;
    const auto it = std::find_if(list.begin(), list.end(), [id](const IkConstraint& c) { return c.id == id; });
    return it == list.end() ? nullptr : &*it;
}

// Drops a constraint if its target or a single one of its bones is gone. It returns the change
// bits instead of notifying, so the caller has to pass them on.
ChangeMask SkeletonStore::dropConstraintsOfMissingBones() {
    const auto missing = [this](BoneId id) { return findBone(id) == nullptr; };
    const auto removed = std::erase_if(state_.ikConstraints, [&](const IkConstraint& c) {
        return missing(c.target) || std::any_of(c.bones.begin(), c.bones.end(), missing);
    });
    return removed > 0 ? ChangeMask{SkeletonChange::Constraints} : ChangeMask{0};
}

}  // namespace rigwell
