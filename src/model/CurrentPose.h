#pragma once

#include <cstdint>
#include <vector>

#include "model/Pose.h"
#include "model/Store.h"

namespace rigwell {

class SkeletonStore;
class SlotStore;
class AnimationStore;
class EditorState;

// The pose the editor shows: the setup pose in setup mode, the current
// animation at the current frame in animate mode. Derived from the stores,
// never part of the document; computed when first read after a change.
class CurrentPose {
public:
    CurrentPose(SkeletonStore& skeleton, SlotStore& slots, AnimationStore& animation, EditorState& editor);
    CurrentPose(const CurrentPose&) = delete;
    CurrentPose& operator=(const CurrentPose&) = delete;

    const Pose& pose() const;
    // The posed bones, in the skeleton's list order.
    const std::vector<Bone>& bones() const { return pose().bones; }
    // The posed bone with that id, or null.
    const Bone* findBone(BoneId id) const { return pose().findBone(id); }
    // The slots as shown, each with the attachment it shows.
    const std::vector<Slot>& slots() const { return pose().slots; }
    const Slot* findSlot(SlotId id) const { return pose().findSlot(id); }

    // Counts the changes that may have moved the pose.
    std::uint64_t revision() const { return revision_; }

private:
    void stale(bool shapeChanged);

    SkeletonStore& skeleton_;
    SlotStore& slots_;
    AnimationStore& animation_;
    EditorState& editor_;
    Subscription onSkeleton_, onSlots_, onAnimation_, onEditor_;
    mutable Pose pose_;
    mutable PoseCache cache_;
    mutable bool stale_ = true;
    std::uint64_t revision_ = 0;
};

}  // namespace rigwell
