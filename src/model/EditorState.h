#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Bone.h"
#include "model/KeyEditing.h"
#include "model/SpineExportSettings.h"
#include "base/SharedText.h"
#include "model/Store.h"

namespace rigwell {

enum class Tool { Pose, Bone, Move, Rotate, Scale };
enum class EditorMode { Setup, Animate };

// The lower-case words under which tools and modes are shown and stored.
std::string_view toString(Tool tool);
std::string_view toString(EditorMode mode);
std::optional<Tool> toolFromString(std::string_view word);
std::optional<EditorMode> modeFromString(std::string_view word);

// Ghosts of the poses a few frames around the current one, in animate mode.
struct OnionSkin {
    static constexpr int kMaxCount = 10;
    static constexpr int kMaxStep = 10;
    bool enabled = false;
    int before = 2;  // ghosts on each side, 1..kMaxCount
    int after = 2;
    int step = 1;    // frames between ghosts, 1..kMaxStep

    bool operator==(const OnionSkin&) const = default;
};

struct EditorFields {
    Tool tool = Tool::Pose;
    EditorMode mode = EditorMode::Setup;
    std::optional<BoneId> selectedBoneId;
    std::vector<BoneId> selectedBoneIds;
    bool showBoneIndicators = true;
    bool attachmentDragEnabled = false;
    SharedText backgroundImage;  // data URL, or null for none
    std::optional<std::string> currentProjectPath;
    // Keys picked in the timeline. Not part of the document or the history;
    // picking bones elsewhere drops them.
    KeySelection selectedKeys;
    OnionSkin onionSkin;
    // How the project's Spine package was last laid out; none until the
    // user chooses. Kept in the project file, outside the history.
    std::optional<SpineExportSettings> spineExport;
};

// The bits of an EditorState notification.
struct EditorChange {
    enum : ChangeMask {
        Tool = 1 << 0,
        Mode = 1 << 1,
        Selection = 1 << 2,
        BoneIndicators = 1 << 3,
        AttachmentDrag = 1 << 4,
        Background = 1 << 5,
        ProjectPath = 1 << 6,
        KeySelection = 1 << 7,
        OnionSkin = 1 << 8,
        SpineExport = 1 << 9,
    };
    // What the project file keeps of this store.
    static constexpr ChangeMask kDocument = Background;
};

// What the user is doing rather than what the document holds.
class EditorState : public Store<EditorFields> {
public:
    using Store::reset;

    void setTool(Tool tool);
    void setMode(EditorMode mode);
    void selectBone(std::optional<BoneId> id);
    void toggleBoneSelection(BoneId id);
    void selectKeys(KeySelection keys);
    // Clamps the counts and the step into their ranges.
    void setOnionSkin(OnionSkin settings);
    // Selects the listed bones, the last one primary (none when empty).
    void selectBones(std::vector<BoneId> ids);
    void setShowBoneIndicators(bool flag);
    void setAttachmentDragEnabled(bool flag);
    void setBackgroundImage(SharedText dataUrl);
    void setCurrentProjectPath(std::optional<std::string> path);
    void setSpineExportSettings(std::optional<SpineExportSettings> settings);

private:
    // Picking bones drops the picked keys; returns the bit when it did.
    ChangeMask dropKeySelection();
};

}  // namespace rigwell
