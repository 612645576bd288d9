/*
 * Flattens the bone list into display rows in three passes: it groups bones by parent, walks down
 * from the roots, then walks from whatever is still unplaced. The placed flags are shared by both
 * walks, so each bone is visited once even when parents form a loop.
 */
#include "views/panels/BoneTree.h"

#include <unordered_map>

namespace rigwell {

std::vector<BoneTreeRow> boneTreeRows(const std::vector<Bone>& bones, const std::set<BoneId>& collapsed) {
    std::unordered_map<BoneId, std::size_t> indexOf;
    // With a repeated id, emplace keeps the first index.
    for (std::size_t i = 0; i < bones.size(); ++i) indexOf.emplace(bones[i].id, i);

    std::unordered_map<BoneId, std::vector<std::size_t>> children;
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const auto& parent = bones[i].parentId;
        if (parent && *parent != bones[i].id && indexOf.contains(*parent)) {
            children[*parent].push_back(i);
        } else {
            roots.push_back(i);
        }
    }

    std::vector<BoneTreeRow> rows;
    rows.reserve(bones.size());
    std::vector<bool> placed(bones.size(), false);
    // An explicit stack: a deep chain must not exhaust the call stack.
    struct Pending {
        std::size_t index;
        int depth;
        bool hidden;
    };
    std::vector<Pending> stack;
    const auto walk = [&](std::size_t root) {
        stack.push_back({root, 0, false});
        while (!stack.empty()) {
            const Pending next = stack.back();
            stack.pop_back();
            const Bone& bone = bones[next.index];
            // A parent loop leads back to a bone already placed; stopping here ends the walk.
            if (placed[next.index]) continue;
            placed[next.index] = true;
            const auto kids = children.find(bone.id);
            const bool hasChildren = kids != children.end() && !kids->second.empty();
            const bool isCollapsed = hasChildren && collapsed.contains(bone.id);
            // Hidden bones are still walked and marked as placed, or the last pass would list them
            // as roots.
            if (!next.hidden) rows.push_back({bone.id, next.index, next.depth, hasChildren, isCollapsed});
            if (!hasChildren) continue;
            // Pushed in reverse, so the first child is popped first.
            for (auto it = kids->second.rbegin(); it != kids->second.rend(); ++it) {
                stack.push_back({*it, next.depth + 1, next.hidden || isCollapsed});
            }
        }
    };
    for (const std::size_t root : roots) walk(root);
    // Bones in a parent cycle are reached from no root: shown as roots.
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // If A and B are each other's parent and A comes first, A gets depth 0 and B depth 1.
        if (!placed[i]) walk(i);
    }
    return rows;
}

}  // namespace rigwell
