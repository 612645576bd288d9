#pragma once

#include <vector>

#include "model/Bone.h"
#include "model/KeySampler.h"
#include "model/Keyframes.h"

namespace rigwell {

// Poses the bones for frame `frame` of a video export, in place. Differs from
// the editor's keyframe application on purpose: a bone without keys keeps the
// pose it has (the pose when the export started), and at a keyed frame the
// whole record is copied, the recorded length included. Between two keys the
// five pose values follow the earlier key's ease, rotation as a plain number.
void poseBonesForVideoFrame(std::vector<Bone>& bones, const KeyframeTable& keyframes, int frame);
// The same, sampling each bone's keys from where `cursors` (one per bone,
// kept from frame to frame) left them: for posing frame after frame.
void poseBonesForVideoFrame(std::vector<Bone>& bones, const KeyframeTable& keyframes, int frame, KeyCursors& cursors);

}  // namespace rigwell
