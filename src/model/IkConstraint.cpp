/*
 * Checks an IK constraint against a list of bones and words the first broken rule as a sentence.
 * ikRuleBroken goes from the number of bones to their existence, their parent links and last the
 * target. The order matters: chain.front() needs the count check, and the climb from the target
 * needs a target that was found.
 */
#include "model/IkConstraint.h"

#include <algorithm>

namespace rigwell {

namespace {

// With duplicate ids the first bone wins. The pointer leads into the caller's vector and lasts as
// long as that is unchanged.
const Bone* findFirst(const std::vector<Bone>& bones, BoneId id) {
    const auto it = std::find_if(bones.begin(), bones.end(), [id](const Bone& b) { return b.id == id; });
    return it == bones.end() ? nullptr : &*it;
}

std::string quoted(const Bone& bone) { return "\"" + bone.name + "\""; }

// Whether `bone` is `ancestor` or lies below it (a parent cycle ends the climb).
bool atOrBelow(const std::vector<Bone>& bones, const Bone& bone, BoneId ancestor) {
    const Bone* at = &bone;
    // A climb without a cycle visits at most bones.size() bones, so the bound cuts off nothing but
    // a loop.
    for (std::size_t steps = 0; at && steps <= bones.size(); ++steps) {
        if (at->id == ancestor) return true;
        at = at->parentId ? findFirst(bones, *at->parentId) : nullptr;
    }
    return false;
}

}  // namespace

std::optional<std::string> ikRuleBroken(const IkConstraint& c, const std::vector<Bone>& bones) {
    if (c.bones.empty() || c.bones.size() > 2)
        return "an IK constraint holds one bone or two (a parent and its child), not " +
               std::to_string(c.bones.size());
    std::vector<const Bone*> chain;
    for (const BoneId id : c.bones) {
        const Bone* bone = findFirst(bones, id);
        if (!bone) return "the IK constraint's bone " + std::to_string(id) + " does not exist";
        chain.push_back(bone);
    }
    const Bone* first = chain.front();
    // A parentId that names no bone in the list counts as having no parent.
    const Bone* parent = first->parentId ? findFirst(bones, *first->parentId) : nullptr;
    if (chain.size() == 1 && !parent)
        return "a one-bone IK constraint needs a bone with a parent; " + quoted(*first) + " has none";
    if (chain.size() == 2) {
        if (!parent)
            return "a two-bone IK constraint's first bone needs a parent; " + quoted(*first) + " has none";
        if (chain[1]->parentId != first->id)
            return "a two-bone IK constraint's second bone must be a direct child of its first; " + quoted(*chain[1]) +
                   " is not a child of " + quoted(*first);
    }
    const Bone* target = findFirst(bones, c.target);
    if (!target) return "the IK constraint's target bone " + std::to_string(c.target) + " does not exist";
    // Testing against the first bone covers the second too, as that is its direct child. With
    // chain 2, 3 and a target 5 under 3, the climb goes 5, 3, 2 and the target is refused as lying
    // below.
    if (atOrBelow(bones, *target, first->id))
        return "an IK constraint's target must be neither in its chain nor below it; " + quoted(*target) +
               (target->id == first->id || (chain.size() == 2 && target->id == chain[1]->id) ? " is in the chain"
                                                                                           : " lies below " +
                                                                                                 quoted(*first));
    return std::nullopt;
}

}  // namespace rigwell
