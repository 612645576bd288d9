#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "io/JsonWriter.h"
#include "model/Bone.h"
#include "model/BoneKeyTables.h"
#include "model/Keyframes.h"
#include "model/Slot.h"

namespace rigwell {

// The bones' list positions in export order: the editor's list order, except
// that every bone comes after its parent (the runtime only looks backwards
// for a parent). Where parents form a cycle, one bone of it comes first and
// is written without its parent.
std::vector<std::size_t> spineBoneOrder(const std::vector<Bone>& bones);

// The slots in the order the editor draws them: bone by bone in bone-list
// order, then in slot-list order. Slots whose bone is gone are not drawn and
// are left out.
std::vector<Slot> spineSlotsInDrawOrder(const std::vector<Bone>& bones, const std::vector<Slot>& slots);

// The attachments without those of the slots spineSlotsInDrawOrder leaves out.
std::vector<Attachment> spineAttachmentsToExport(const std::vector<Bone>& bones, const std::vector<Slot>& slots,
                                                 const std::vector<Attachment>& attachments);

// skeleton.json in the Spine 4.1 layout, as the 4.1 runtime reads it: y up
// and counter-clockwise angles (every y and angle negated), the setup pose
// (a bone's setupPose entry, else its own values) as the bones' values, keys
// relative to it (translate and rotate added to it, scale multiplied by it),
// a key at time 0 holding the first key when that lies later, parents ahead
// of children with "noScale" inheritance, slots in drawing order, region
// offsets turned into the bone's frame, and region scales halved because the
// editor shows an image at half its pixel size. Positions and angles are
// rounded to hundredths; key times and scales keep every digit. Every
// animation under its own (safe, unique) name; eases as "curve" values in
// absolute time and value, slot keys as attachment timelines.
std::string buildSkeletonJson(const std::vector<Bone>& bones, const std::map<BoneId, BonePose>& setupPose,
                              const std::vector<Slot>& slots, const std::vector<Attachment>& attachments,
                              const std::vector<Animation>& animations, int fps);

// The tree that text prints, for the forms built from the same data (the
// binary skeleton).
JsonValue buildSkeletonTree(const std::vector<Bone>& bones, const std::map<BoneId, BonePose>& setupPose,
                            const std::vector<Slot>& slots, const std::vector<Attachment>& attachments,
                            const std::vector<Animation>& animations, int fps);

// The same for a project with one animation, named "animation", of these keys.
inline std::string buildSkeletonJson(const std::vector<Bone>& bones, const std::map<BoneId, BonePose>& setupPose,
                                     const std::vector<Slot>& slots, const std::vector<Attachment>& attachments,
                                     const KeyframeTable& keyframes, int fps) {
    Animation only;
    only.tracks = tracksFromTables(keyframes);
    return buildSkeletonJson(bones, setupPose, slots, attachments, std::vector<Animation>{std::move(only)}, fps);
}

}  // namespace rigwell
