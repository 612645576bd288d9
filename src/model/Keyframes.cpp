/*
 * Stores each bone's keys as a shared immutable map and compares tables, curves and keyframes by
 * what would be written as JSON. Table equality goes bone by bone and frame by frame down to
 * jsonEqual on keyframes, which in turn uses the curve comparison.
 */
#include "model/Keyframes.h"

#include <utility>

#include "base/JsonNumber.h"

namespace rigwell {

// The pointer stays good only while some table still holds these keys; set and erase drop this
// table's share.
const BoneKeys* KeyframeTable::find(BoneId bone) const {
    const auto it = entries_.find(bone);
    return it == entries_.end() ? nullptr : it->second.get();
}

void KeyframeTable::set(BoneId bone, BoneKeys keys) {
    // A fresh value: snapshots still holding the old keys keep seeing them.
    entries_.insert_or_assign(bone, std::make_shared<const BoneKeys>(std::move(keys)));
}

void KeyframeTable::erase(BoneId bone) { entries_.erase(bone); }

bool KeyframeTable::operator==(const KeyframeTable& other) const {
    if (entries_.size() != other.entries_.size()) return false;
    // Both maps are sorted and equally long, so one parallel walk suffices and b cannot run past
    // its end.
    for (auto a = entries_.begin(), b = other.entries_.begin(); a != entries_.end(); ++a, ++b) {
        if (a->first != b->first) return false;
        // Unchanged bones share their keys between snapshots; skip the walk.
        if (a->second == b->second) continue;
        const BoneKeys& ka = *a->second;
        const BoneKeys& kb = *b->second;
        if (ka.size() != kb.size()) return false;
        for (auto ia = ka.begin(), ib = kb.begin(); ia != ka.end(); ++ia, ++ib) {
            if (ia->first != ib->first || !jsonEqual(ia->second, ib->second)) return false;
        }
    }
    return true;
}

bool KeyCurve::operator==(const KeyCurve& other) const {
    if (kind != other.kind) return false;
    // Handles count only for a Bezier: two linear curves with different leftover handles are
    // equal.
    if (kind != Kind::Bezier) return true;
    return jsonEqual(x1, other.x1) && jsonEqual(y1, other.y1) && jsonEqual(x2, other.x2) && jsonEqual(y2, other.y2);
}

bool hasEasedKey(const KeyframeTable& table) {
    for (const auto& [bone, keys] : table.entries())
        for (const auto& [frame, key] : *keys)
            if (!key.curve.isLinear()) return true;
    return false;
}

bool jsonEqual(const Keyframe& a, const Keyframe& b) {
    if (!(a.curve == b.curve)) return false;
    if (!jsonEqual(a.x, b.x) || !jsonEqual(a.y, b.y) || !jsonEqual(a.rotation, b.rotation) ||
        !jsonEqual(a.scaleX, b.scaleX) || !jsonEqual(a.scaleY, b.scaleY))
        return false;
    // A written length is a member of the text; an absent one is not.
    if (a.length.has_value() != b.length.has_value()) return false;
    // Presence is compared before values, so the dereferences of b below only happen when b has
    // the value too.
    if (a.shear.has_value() != b.shear.has_value()) return false;
    if (a.shear && (!jsonEqual((*a.shear)[0], (*b.shear)[0]) || !jsonEqual((*a.shear)[1], (*b.shear)[1]))) return false;
    return !a.length || jsonEqual(*a.length, *b.length);
}

}  // namespace rigwell
