#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "model/IkConstraint.h"

namespace rigwell {

struct Stores;

// The edits of IK constraints, each one undo step (and none where nothing
// changes).

// A new constraint on `bones` (one bone, or a parent then its direct child)
// reaching for `target`, last in the order, named "<last bone> IK" (made
// unique). Fails, changing nothing, with the rule of the runtime's it would
// break (model/IkConstraint.h).
Result<IkId> createIkConstraint(Stores& stores, const std::vector<BoneId>& bones, BoneId target);

// The same from the selection: the primary selected bone is the target and
// the other selected bones (one, or a parent and its child) the chain.
// Fails where the selection is not two or three bones.
Result<IkId> createIkConstraintFromSelection(Stores& stores);

// A name no other constraint has and not empty; fails otherwise.
Result<void> renameIkConstraint(Stores& stores, IkId id, const std::string& name);
void deleteIkConstraint(Stores& stores, IkId id);
// Moves the constraint at `from` in the order to `to`.
void moveIkConstraint(Stores& stores, int from, int to);

// The values a constraint's fields take.
struct IkValues {
    std::optional<double> mix, softness;
    std::optional<int> bend;
    std::optional<bool> compress, stretch, uniform;
};

// Sets the fields. In setup mode they are the constraint's own values; in
// animate mode mix, softness, bend, compress and stretch key the
// constraint's IK track at the current frame (uniform is setup only). Mix is
// kept within 0 to 1 and softness at 0 or above. Successive changes of one
// field merge into one step.
void setIkValues(Stores& stores, IkId id, const IkValues& values);

// A constraint's values as the editor shows them now: keyed at the current
// frame in animate mode, else its own.
IkConstraint shownIkConstraint(const Stores& stores, IkId id);

}  // namespace rigwell
