// Replacing the document in the stores with an opened project.
#include "io/ProjectFile.h"
#include "model/BoneKeyTables.h"
#include "model/Stores.h"

namespace rigwell {

// A null member reached here as an empty optional, so each assignment below happens only when the
// file had a value; otherwise OpenedDocument's own initial value stands.
void loadProjectDocument(Stores& stores, ProjectDocument document, std::optional<std::string> path) {
    OpenedDocument opened;
    // Asked before setupPose is moved out further down, as a moved-from map could look empty. A
    // pose that is present but empty counts as missing too.
    opened.recordSetupPose = !document.setupPose || document.setupPose->empty();
    SkeletonFields& skeleton = opened.skeleton;
    if (document.bones) skeleton.bones = std::move(*document.bones);
    if (document.skins) skeleton.skins = std::move(*document.skins);
    // Reads skeleton.skins, since document.skins is already moved from. Without a stored id the
    // first skin becomes active, or 0 when there is none.
    skeleton.activeSkinId = document.activeSkinId ? *document.activeSkinId
                            : skeleton.skins.empty() ? 0
                                                     : skeleton.skins.front().id;
    if (document.setupPose) skeleton.setupPose = std::move(*document.setupPose);
    if (document.slots) opened.slots.slots = std::move(*document.slots);
    if (document.attachments) opened.slots.attachments = std::move(*document.attachments);
    if (document.animations) {
        opened.animations = std::move(*document.animations);
    } else {
        // A file without animations becomes one animation with the default name, its keyframes
        // turned into tracks.
        Animation only;
        if (document.keyframes) only.tracks = tracksFromTables(*document.keyframes);
        only.duration = document.duration.value_or(only.duration);
        opened.animations = {std::move(only)};
    }
    opened.fps = document.fps.value_or(opened.fps);
    opened.audioData = std::move(document.audioData);
    opened.audioName = std::move(document.audioName);
    opened.audioVolume = document.audioVolume.value_or(opened.audioVolume);
    opened.audioOffsetFrames = document.audioOffsetFrames.value_or(opened.audioOffsetFrames);
    opened.backgroundImage = std::move(document.backgroundImage);
    opened.spineExport = document.spineExport;
    stores.replaceDocument(std::move(opened), std::move(path));
}

}  // namespace rigwell
