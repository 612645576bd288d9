#pragma once

#include <set>
#include <vector>

#include "model/Bone.h"

namespace rigwell {

// One row of the bone tree.
struct BoneTreeRow {
    BoneId id = 0;
    std::size_t index = 0;  // the bone's place in the bone list
    int depth = 0;          // 0 for a root
    bool hasChildren = false;
    bool collapsed = false;

    bool operator==(const BoneTreeRow&) const = default;
};

// The bones as a tree, depth first: each bone followed by its children,
// siblings in bone-list order. A bone whose parent is missing, or that is
// caught in a parent cycle read from a file, is shown as a root. The
// children of a collapsed bone are left out.
std::vector<BoneTreeRow> boneTreeRows(const std::vector<Bone>& bones, const std::set<BoneId>& collapsed);

}  // namespace rigwell
