#pragma once

#include "model/Bone.h"

namespace rigwell {

struct Stores;

enum class MirrorAxis { Horizontal, Vertical };

// The editing commands of the toolbar and the keys, on the stores. Each
// document change is one undo step, and one that changes nothing takes none.

// Negates scaleX (horizontal) or scaleY (vertical) of every selected bone; in
// animate mode each flipped bone is also keyed at the current frame.
void mirrorSelectedBones(Stores& stores, MirrorAxis axis);

// Keys every selected bone's current pose at the current frame, in either mode.
void keySelectedBones(Stores& stores);

// Removes every keyframe of the selected bones.
void clearSelectedBoneKeys(Stores& stores);

// Appends each keyed bone's keys in reverse after the animation's last key,
// mirrored about the bone's own last key, lengthens the duration (up to
// kMaxDuration) to reach the last key written, then returns to frame 0.
void loopKeyframes(Stores& stores);

// Copies the primary bone's earliest keyframe to the current frame.
void copyFirstKeyToCurrentFrame(Stores& stores);

// Removes the selected bones and their direct children (not deeper
// descendants) and clears the selection.
void deleteSelectedBones(Stores& stores);

// Whether some slot of the bone shows an attachment.
bool hasActiveAttachment(const Stores& stores, BoneId bone);

// Flips attachment dragging, only while the primary selected bone exists and
// shows an attachment.
void toggleAttachmentDrag(Stores& stores);

void toggleBoneIndicators(Stores& stores);

}  // namespace rigwell
