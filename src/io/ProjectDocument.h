#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Bone.h"
#include "model/Keyframes.h"
#include "base/SharedText.h"
#include "model/Slot.h"

namespace rigwell {

// The project file's document (version "1.1"). A member without a value was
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
    std::optional<int> fps;
    SharedText backgroundImage;  // data URL or null
    SharedText audioData;        // data URL or null
    std::optional<std::string> audioName;
    std::optional<double> audioVolume;
    std::optional<int> audioOffsetFrames;
};

inline constexpr const char* kProjectVersion = "1.1";

}  // namespace rigwell
