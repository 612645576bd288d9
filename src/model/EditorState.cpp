#include "model/EditorState.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rigwell {

namespace {
constexpr std::array<std::pair<Tool, std::string_view>, 5> kToolWords{{
    {Tool::Pose, "pose"}, {Tool::Bone, "bone"}, {Tool::Move, "move"}, {Tool::Rotate, "rotate"}, {Tool::Scale, "scale"},
}};
}  // namespace

std::string_view toString(Tool tool) {
    for (const auto& [t, word] : kToolWords)
        if (t == tool) return word;
    return "pose";
}

std::string_view toString(EditorMode mode) { return mode == EditorMode::Animate ? "animate" : "setup"; }

std::optional<Tool> toolFromString(std::string_view word) {
    for (const auto& [t, w] : kToolWords)
        if (w == word) return t;
    return std::nullopt;
}

std::optional<EditorMode> modeFromString(std::string_view word) {
    if (word == "setup") return EditorMode::Setup;
    if (word == "animate") return EditorMode::Animate;
    return std::nullopt;
}

void EditorState::setTool(Tool tool) { assign([&](EditorFields& s) { s.tool = tool; }); }

void EditorState::setMode(EditorMode mode) { assign([&](EditorFields& s) { s.mode = mode; }); }

void EditorState::selectBone(std::optional<BoneId> id) {
    assign([&](EditorFields& s) {
        s.selectedBoneId = id;
        s.selectedBoneIds = id ? std::vector<BoneId>{*id} : std::vector<BoneId>{};
        s.selectedKeys.clear();
    });
}

void EditorState::selectKeys(KeySelection keys) {
    if (keys == state_.selectedKeys) return;
    assign([&](EditorFields& s) { s.selectedKeys = std::move(keys); });
}

void EditorState::setOnionSkin(OnionSkin settings) {
    settings.before = std::clamp(settings.before, 1, OnionSkin::kMaxCount);
    settings.after = std::clamp(settings.after, 1, OnionSkin::kMaxCount);
    settings.step = std::clamp(settings.step, 1, OnionSkin::kMaxStep);
    if (settings == state_.onionSkin) return;
    assign([&](EditorFields& s) { s.onionSkin = settings; });
}

void EditorState::toggleBoneSelection(BoneId id) {
    assign([&](EditorFields& s) {
        auto ids = s.selectedBoneIds;
        const auto found = std::find(ids.begin(), ids.end(), id);
        if (found != ids.end()) {
            ids.erase(found);
            if (s.selectedBoneId == id) {
                s.selectedBoneId = ids.empty() ? std::nullopt : std::optional<BoneId>(ids.back());
            }
        } else {
            ids.push_back(id);
            s.selectedBoneId = id;
        }
        s.selectedBoneIds = std::move(ids);
        s.selectedKeys.clear();
    });
}

void EditorState::setShowBoneIndicators(bool flag) { assign([&](EditorFields& s) { s.showBoneIndicators = flag; }); }

void EditorState::setAttachmentDragEnabled(bool flag) {
    assign([&](EditorFields& s) { s.attachmentDragEnabled = flag; });
}

void EditorState::setBackgroundImage(SharedText dataUrl) {
    assign([&](EditorFields& s) { s.backgroundImage = std::move(dataUrl); });
}

void EditorState::setCurrentProjectPath(std::optional<std::string> path) {
    assign([&](EditorFields& s) { s.currentProjectPath = std::move(path); });
}

}  // namespace rigwell
