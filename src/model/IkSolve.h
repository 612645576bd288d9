#pragma once

#include <cstddef>
#include <vector>

#include "model/BoneWorld.h"
#include "model/IkConstraint.h"
#include "model/Pose.h"

namespace rigwell {

// The Spine 4.1 runtime's update order (Skeleton.updateCache) for the bones
// of a pose and its constraints: constraints in list order, each after its
// target and chain, the chain's children updated again after it, and then
// every bone not yet placed, parents first.
struct IkUpdateOrder {
    struct Step {
        bool constraint = false;
        std::size_t place = 0;  // in the pose's bones or its constraints
    };
    std::vector<Step> steps;
    // What it was made for: each constraint's chain and target ids, and
    // whether it acts (it keeps the runtime's rules).
    std::vector<BoneId> madeFor;
    // Per constraint: its chain's places and its target's, or none where
    // it does not act.
    struct Chain {
        bool acts = false;
        std::size_t first = 0, second = 0, target = 0;
        bool two = false;
    };
    std::vector<Chain> chains;
};

// Whether `order` was made for these constraints' chains and targets.
bool ikOrderFits(const IkUpdateOrder& order, const std::vector<IkConstraint>& constraints);

// The order for `bones` (each bone's parent place in `parentPlace`, kNone
// for none or a missing one) and `constraints`.
IkUpdateOrder ikUpdateOrder(const std::vector<Bone>& bones, const std::vector<std::size_t>& parentPlace,
                            const std::vector<IkConstraint>& constraints);

// Places every bone of `pose` and applies its constraints in `order`: a
// bone's step places it from its local values (its values as the tracks
// left them, kept in `local`), a constraint's step turns (and scales) its
// chain as the runtime's IkConstraint.apply1 and apply2 do and places it.
// The pose's bones end up holding the values they were last placed with, so
// a bone the solver moved shows its solved values. `setup` gives the
// bones' setup lengths (the runtime has no length keys).

// What an acting constraint of the pose at full mix sets of the bone, which
// the bone's own values then no longer reach: its rotation, and its scale
// where the constraint compresses or stretches.
struct IkDriven {
    bool rotation = false;
    bool scale = false;
};
IkDriven drivenByIk(const Pose& pose, BoneId bone);

// What a pose cache keeps for posing with constraints: the order, each
// bone's cosine and sine, and the local values of the bones a constraint
// changed (saved on its first change of a call, flagged).
struct IkWork {
    IkUpdateOrder order;
    bool valid = false;
    std::vector<BonePose> local;
    std::vector<unsigned char> saved;
    std::vector<std::size_t> savedList;
    std::vector<Placing> turns;
};

void placeWithConstraints(Pose& pose, const std::vector<Bone>& setup, const std::vector<std::size_t>& parentPlace,
                          IkWork& work);

}  // namespace rigwell
