#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/Bone.h"

namespace rigwell {

using IkId = int;

// An inverse-kinematics constraint: one bone turned to aim at the target
// bone, or two bones (a parent and its direct child) bent so the child's
// tip reaches it. Constraints act in their list order.
//
// The solver is the Spine 4.1 runtime's, read in the editor's axes (y down,
// angles clockwise on screen), so the runtime plays an export exactly as the
// editor poses it. It works on the bones' world matrices whatever their
// inheritance: a chain bone on the Rigwell rule is placed by that rule from
// the values the solver gives it, which the runtime plays the same wherever
// it plays the bone itself the same (the export names the bones it does
// not).
struct IkConstraint {
    IkId id = 0;
    std::string name;
    // One bone, or a parent then its direct child.
    std::vector<BoneId> bones;
    BoneId target = 0;
    // How far the chain goes from its own pose to the solved one, 0 to 1.
    double mix = 1;
    // How far short of full reach a two-bone chain starts to slow down as
    // the target moves away (world units; 0: none).
    double softness = 0;
    // Which way a two-bone chain bends: +1 as the runtime's "bendPositive"
    // (counter-clockwise with y up, clockwise on screen), -1 the other way.
    int bend = 1;
    // One bone: scale it along its length down (compress) or up (stretch)
    // so its tip meets the target; `uniform` scales its width too. Two
    // bones: stretch scales the parent once the chain cannot reach.
    bool compress = false;
    bool stretch = false;
    bool uniform = false;

    bool operator==(const IkConstraint&) const = default;
};

// The first rule of the runtime's the constraint breaks among `bones`, as a
// sentence ("... needs a parent"), or nothing when it keeps them all: one or
// two bones that exist, a one-bone chain's bone has a parent, a two-bone
// chain's second bone is a direct child of its first and the first has a
// parent, and the target is a bone that is neither in the chain nor below
// it.
std::optional<std::string> ikRuleBroken(const IkConstraint& constraint, const std::vector<Bone>& bones);

// The values of a constraint a track of its kind animates, as a key holds
// them: mix, softness, bend (+1 or -1), and compress and stretch together as
// one whole number (1 compress, 2 stretch, 3 both).
inline int ikFitFlags(bool compress, bool stretch) { return (compress ? 1 : 0) | (stretch ? 2 : 0); }

}  // namespace rigwell
