/*
 * Decides whether two document values count as the same, as the snapshot comparison in the history
 * needs. Numbers in bones, poses and attachments go through jsonEqual and shared texts through
 * sameText; the vector version calls fieldEqual again on its elements, and what has no overload
 * falls to the type's own ==. Overload resolution makes the choice, so a type whose == is too
 * strict about its numbers needs an overload here.
 */
#pragma once

#include <optional>
#include <vector>

#include "base/JsonNumber.h"
#include "base/SharedText.h"
#include "model/Bone.h"
#include "model/Slot.h"

namespace rigwell {

// Equality of document values as their JSON texts would be: non-finite
// numbers equal each other, -0 equals 0, and shared texts compare by content.
inline bool fieldEqual(double a, double b) { return jsonEqual(a, b); }

inline bool fieldEqual(const SharedText& a, const SharedText& b) { return sameText(a, b); }

// The cached world values follow from the rest; a redraw that refreshed them
// is no change of the document.
inline bool fieldEqual(const Bone& a, const Bone& b) {
    // The fields are listed by hand, so a new stored bone field has to be added here, or a change
    // to it alone compares as equal.
    return a.id == b.id && a.name == b.name && a.parentId == b.parentId && jsonEqual(a.x, b.x) &&
           jsonEqual(a.y, b.y) && jsonEqual(a.rotation, b.rotation) && jsonEqual(a.length, b.length) &&
           jsonEqual(a.scaleX, b.scaleX) && jsonEqual(a.scaleY, b.scaleY) && a.skinId == b.skinId;
}

inline bool fieldEqual(const BonePose& a, const BonePose& b) {
    return jsonEqual(a.x, b.x) && jsonEqual(a.y, b.y) && jsonEqual(a.rotation, b.rotation) &&
           jsonEqual(a.scaleX, b.scaleX) && jsonEqual(a.scaleY, b.scaleY);
}

inline bool fieldEqual(const std::optional<RegionSequence>& a, const std::optional<RegionSequence>& b) {
    // Two absent sequences are equal, one absent and one present are not; below this line both can
    // be dereferenced.
    if (!a || !b) return !a && !b;
    if (a->start != b->start || a->digits != b->digits || a->setupIndex != b->setupIndex) return false;
    if (a->images.size() != b->images.size()) return false;
    for (std::size_t i = 0; i < a->images.size(); ++i)
        if (a->images[i].imagePath != b->images[i].imagePath || !sameText(a->images[i].imageData, b->images[i].imageData))
            return false;
    return true;
}

// Shared values: the same one, or equal ones.
template <class T>
bool fieldEqual(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
    // The pointer test settles the same object and two nulls; otherwise the contents go through
    // T's own ==, not through fieldEqual.
    return a == b || (a && b && *a == *b);
}

inline bool fieldEqual(const Attachment& a, const Attachment& b) {
    if (a.vertices.size() != b.vertices.size()) return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
        if (!jsonEqual(a.vertices[i].x, b.vertices[i].x) || !jsonEqual(a.vertices[i].y, b.vertices[i].y)) return false;
    return a.slotId == b.slotId && a.name == b.name && a.type == b.type && a.imagePath == b.imagePath &&
           sameText(a.imageData, b.imageData) && jsonEqual(a.width, b.width) && jsonEqual(a.height, b.height) &&
           jsonEqual(a.x, b.x) && jsonEqual(a.y, b.y) && jsonEqual(a.rotation, b.rotation) &&
           jsonEqual(a.scaleX, b.scaleX) && jsonEqual(a.scaleY, b.scaleY) && a.skin == b.skin &&
           fieldEqual(a.sequence, b.sequence) && fieldEqual(a.mesh, b.mesh) && fieldEqual(a.link, b.link);
}

// An int lands here rather than in the double overload, because an exact template match beats a
// conversion.
template <class T>
bool fieldEqual(const T& a, const T& b) {
    return a == b;
}

template <class T>
bool fieldEqual(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!fieldEqual(a[i], b[i])) return false;
    return true;
}

}  // namespace rigwell
