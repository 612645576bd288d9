#pragma once

#include <optional>
#include <string>

#include "base/SharedText.h"
#include "model/Bone.h"

// The timeline's document edits: keys, timing and the preview audio. Each is
// one undo step; consecutive changes of one timing or audio field merge.

namespace rigwell {

struct Stores;

// Deletes the bone's key at the frame. A deleted key takes its pose with it:
// in animate mode the bones are posed again for the current frame.
void deleteKeyframe(Stores& stores, BoneId bone, int frame);

void setAnimationFps(Stores& stores, int fps);
void setAnimationDuration(Stores& stores, int frames);

// A decoded clip replaces the preview audio (its start goes back to frame 0).
void setPreviewAudio(Stores& stores, SharedText dataUrl, std::optional<std::string> name);
void removePreviewAudio(Stores& stores);
void setPreviewAudioVolume(Stores& stores, double volume);
// Rounded to a whole frame, never below 0.
void setPreviewAudioOffset(Stores& stores, double frames);

}  // namespace rigwell
