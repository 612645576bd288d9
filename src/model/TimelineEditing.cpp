/*
 * Wraps each animation store call in an EditScope, so that the history records the change under
 * the given name. The scope has to be a named local opened before the call: it lasts until the
 * function returns, while an unnamed temporary would be gone before the change was made.
 */
#include "model/TimelineEditing.h"

#include <utility>

#include "model/Stores.h"

namespace rigwell {

void deleteKeyframe(Stores& stores, BoneId bone, int frame) {
    const EditScope edit(stores.history, "Delete Keyframe");
    stores.animation.deleteKeyframe(bone, frame);
}

void setAnimationFps(Stores& stores, int fps) {
    // The key lets successive frame rate edits merge into one step; scopes opened without a key
    // stay separate.
    const EditScope edit(stores.history, "Frame Rate", EditKey{kFpsEdit, 0, 0});
    stores.animation.setFps(fps);
}

void setAnimationDuration(Stores& stores, int frames) {
    const EditScope edit(stores.history, "Duration", EditKey{kDurationEdit, 0, 0});
    stores.animation.setDuration(frames);
}

void setPreviewAudio(Stores& stores, SharedText dataUrl, std::optional<std::string> name) {
    const EditScope edit(stores.history, "Import Audio");
    stores.animation.setAudioTrack(std::move(dataUrl), std::move(name));
}

void removePreviewAudio(Stores& stores) {
    const EditScope edit(stores.history, "Remove Audio");
    stores.animation.clearAudioTrack();
}

void setPreviewAudioVolume(Stores& stores, double volume) {
    const EditScope edit(stores.history, "Audio Volume", EditKey{kAudioVolumeEdit, 0, 0});
    stores.animation.setAudioVolume(volume);
}

void setPreviewAudioOffset(Stores& stores, double frames) {
    const EditScope edit(stores.history, "Audio Offset", EditKey{kAudioOffsetEdit, 0, 0});
    stores.animation.setAudioOffsetFrames(frames);
}

}  // namespace rigwell
