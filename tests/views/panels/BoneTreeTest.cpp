#include <gtest/gtest.h>

#include "views/panels/BoneTree.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::makeBone;

Bone child(BoneId id, const char* name, std::optional<BoneId> parent) {
    Bone bone = makeBone(id, name);
    bone.parentId = parent;
    return bone;
}

std::vector<std::pair<BoneId, int>> shape(const std::vector<BoneTreeRow>& rows) {
    std::vector<std::pair<BoneId, int>> out;
    for (const BoneTreeRow& row : rows) out.emplace_back(row.id, row.depth);
    return out;
}

TEST(BoneTree, FileDamageStillShowsEveryBoneOnce) {
    // 3 names a parent that is not there; 4 and 5 are each other's parent;
    // 6 is its own parent.
    const std::vector<Bone> bones{child(1, "root", std::nullopt), child(2, "kid", 1),  child(3, "orphan", 99),
                                  child(4, "a", 5),               child(5, "b", 4),    child(6, "self", 6),
                                  child(7, "grandkid", 2)};
    EXPECT_EQ(shape(boneTreeRows(bones, {})),
              (std::vector<std::pair<BoneId, int>>{{1, 0}, {2, 1}, {7, 2}, {3, 0}, {6, 0}, {4, 0}, {5, 1}}));
    // Collapsing hides the whole branch below.
    EXPECT_EQ(shape(boneTreeRows(bones, {1})),
              (std::vector<std::pair<BoneId, int>>{{1, 0}, {3, 0}, {6, 0}, {4, 0}, {5, 1}}));
}

}  // namespace
}  // namespace rigwell
