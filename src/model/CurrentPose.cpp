/*
 * Keeps one evaluated pose and brings it up to date lazily: store notifications only mark it
 * stale, and the next pose() call evaluates it, so several edits between reads cost one
 * evaluation.
 */
#include "model/CurrentPose.h"

#include "model/AnimationStore.h"
#include "model/EditorState.h"
#include "model/MeshPose.h"
#include "model/SkeletonStore.h"
#include "model/SlotStore.h"

namespace rigwell {

CurrentPose::CurrentPose(SkeletonStore& skeleton, SlotStore& slots, AnimationStore& animation, EditorState& editor)
    : skeleton_(skeleton), slots_(slots), animation_(animation), editor_(editor) {
    onSkeleton_ = skeleton_.subscribe([this](ChangeMask changed) {
        if (changed & (SkeletonChange::Bones | SkeletonChange::Pose | SkeletonChange::Constraints))
            stale((changed & SkeletonChange::Bones) != 0);
    });
    onSlots_ = slots_.subscribe([this](ChangeMask) { stale(true); });
    onAnimation_ = animation_.subscribe([this](ChangeMask changed) {
        // Outside animate mode pose() passes no tracks, so key changes are skipped here; the mode
        // switch below marks the pose stale and picks them up.
        if (editor_.state().mode != EditorMode::Animate) return;
        if (changed & (AnimationChange::Keys | AnimationChange::SlotKeys | AnimationChange::Frame |
                       AnimationChange::Animations))
            stale(false);
    });
    onEditor_ = editor_.subscribe([this](ChangeMask changed) {
        if (changed & EditorChange::Mode) stale(false);
    });
}

void CurrentPose::stale(bool shapeChanged) {
    stale_ = true;
    // The cache outlives an evaluation: a frame step keeps it, a bone or slot change drops it.
    if (shapeChanged) cache_.invalidate();
    // Counts changes, not evaluations: two edits before one read add two.
    ++revision_;
}

const Pose& CurrentPose::pose() const {
    if (stale_) {
        const bool animating = editor_.state().mode == EditorMode::Animate;
        const AnimationFields& animation = animation_.state();
        computePose(skeleton_.state().bones, slots_.state().slots, animating ? &animation.tracks : nullptr,
                    animation.frame, pose_, &cache_, &skeleton_.state().ikConstraints);
        // Works on the pose computePose has just written, so it must come second.
        applyMeshDeforms(pose_, slots_.state().attachments, animating ? &animation.tracks : nullptr, animation.frame);
        stale_ = false;
    }
    // A caller's reference sees its contents overwritten by the next evaluation.
    return pose_;
}

}  // namespace rigwell
