#pragma once

#include <optional>
#include <vector>

#include "model/Bone.h"
#include "model/EditorState.h"
#include "model/Pose.h"
#include "model/Slot.h"

namespace rigwell {

struct Stores;

// The attachment that the outline marks and that a press may grab: the
// active attachment of the selected bone's first slot that names one.
// The pointers are valid until the next store change.
struct DraggableAttachment {
    const Slot* slot = nullptr;
    const Bone* bone = nullptr;
    const Attachment* attachment = nullptr;
    WorldMatrix world;  // the bone's world matrix in the pose shown
};
std::optional<DraggableAttachment> findDraggableAttachment(const Stores& stores);

// The selected bones whose direct parent is not selected too, in selection
// order; drags change only these, and their selected children follow.
std::vector<BoneId> topLevelSelection(const EditorFields& editor, const std::vector<Bone>& bones);

}  // namespace rigwell
