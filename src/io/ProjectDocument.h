#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Bone.h"
#include "model/Keyframes.h"
#include "base/SharedText.h"
#include "model/Slot.h"
#include "model/SpineExportSettings.h"

namespace rigwell {

// The project file's document (version "1.1", or "1.2" when `animations`
// replaces `keyframes` and `duration`, or "1.3" when the animations hold
// their keys as tracks). A member without a value was
// missing from the file (absent or null) and takes its default on loading;
// buildProjectDocument fills every member except the texts that hold none.
struct ProjectDocument {
    std::optional<std::string> version;
    std::optional<std::vector<Bone>> bones;
    std::optional<std::vector<Skin>> skins;
    std::optional<SkinId> activeSkinId;
    std::optional<std::map<BoneId, BonePose>> setupPose;
    std::optional<std::vector<Slot>> slots;
    std::optional<std::vector<Attachment>> attachments;
    std::optional<KeyframeTable> keyframes;
    std::optional<int> duration;
    // Versions 1.2 and 1.3: every animation in order, in place of keyframes and duration.
    std::optional<std::vector<Animation>> animations;
    std::optional<int> fps;
    SharedText backgroundImage;  // data URL or null
    SharedText audioData;        // data URL or null
    std::optional<std::string> audioName;
    std::optional<double> audioVolume;
    std::optional<int> audioOffsetFrames;
    // Since 1.3, in a file of any version: how the Spine package is laid
    // out; written only once the user has chosen.
    std::optional<SpineExportSettings> spineExport;
};

inline constexpr const char* kProjectVersion = "1.1";
// Written when the project needs more than one plain animation named "animation".
inline constexpr const char* kProjectVersionAnimations = "1.2";
// Written when some animation holds keys whole records cannot say (a property
// keyed alone, a curve per property or per component).
inline constexpr const char* kProjectVersionTracks = "1.3";

}  // namespace rigwell
