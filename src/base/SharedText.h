#pragma once

#include <memory>
#include <string>

namespace rigwell {

// Large immutable texts (image and audio data URLs) are shared, never copied:
// a snapshot or a copied record holds the same buffer. Null means "none".
using SharedText = std::shared_ptr<const std::string>;

inline SharedText makeSharedText(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

// Identity first, so comparing two snapshots of a 10 MB clip costs nothing.
inline bool sameText(const SharedText& a, const SharedText& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return *a == *b;
}

}  // namespace rigwell
