#pragma once

#include <set>
#include <vector>

#include "io/JsonWriter.h"
#include "model/Bone.h"
#include "model/IkConstraint.h"
#include "model/Tracks.h"

namespace rigwell {

// The constraints the runtime can load, in their order: those that keep its
// rules (model/IkConstraint.h ikRuleBroken). A constraint that breaks one
// does nothing in the editor either.
std::vector<const IkConstraint*> spineIkConstraints(const std::vector<Bone>& bones,
                                                    const std::vector<IkConstraint>& constraints);

// skeleton.json's "ik" list: each constraint with its bones and target by
// name and an "order" of 0, 1, 2, ... in list order (the runtime skips a
// constraint whose order leaves a gap or repeats one). Null when none.
JsonValue spineIkJson(const std::vector<Bone>& bones, const std::vector<IkConstraint>& constraints);

// An animation's "ik" timelines by constraint name: mix and softness with
// their curves (8 numbers a key), bendPositive, compress and stretch held
// from key to key. An empty object when none is keyed.
JsonValue spineIkTimelines(const std::vector<Bone>& bones, const std::vector<IkConstraint>& constraints,
                           const Tracks& tracks, int fps);

}  // namespace rigwell
