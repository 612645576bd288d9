/*
 * Changes the editor's working state and translates tools and modes to and from words. The plain
 * setters compare with the stored value first and return if nothing would change; otherwise they
 * store it and notify with the bit for that field. Selecting bones also drops the picked keys, and
 * both changes go out in one notification, so a listener never sees new bones beside old keys.
 */
#include "model/EditorState.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rigwell {

namespace {
// One table serves both directions, so a written word reads back as the same tool. A tool missing
// here would be written as "pose".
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

// Matches the exact lower-case word; anything else gives nothing, leaving the fallback to the
// caller.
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

void EditorState::setTool(Tool tool) {
    if (state_.tool == tool) return;
    state_.tool = tool;
    notify(EditorChange::Tool);
}

void EditorState::setMode(EditorMode mode) {
    if (state_.mode == mode) return;
    state_.mode = mode;
    notify(EditorChange::Mode);
}

void EditorState::selectBone(std::optional<BoneId> id) {
    selectBones(id ? std::vector<BoneId>{*id} : std::vector<BoneId>{});
}

void EditorState::selectBones(std::vector<BoneId> ids) {
    // Taken before ids is moved from below.
    const std::optional<BoneId> primary = ids.empty() ? std::nullopt : std::optional<BoneId>(ids.back());
    ChangeMask changed = 0;
    if (state_.selectedBoneId != primary || state_.selectedBoneIds != ids) {
        state_.selectedBoneId = primary;
        state_.selectedBoneIds = std::move(ids);
        changed |= EditorChange::Selection;
    }
    // Done even when the bones are the same, so picking the selected bone again still clears the
    // picked keys.
    changed |= dropKeySelection();
    notify(changed);
}

// Does not notify by itself: the caller has to pass the returned bit on, or listeners miss the
// change.
ChangeMask EditorState::dropKeySelection() {
    if (state_.selectedKeys.empty()) return 0;
    state_.selectedKeys.clear();
    return EditorChange::KeySelection;
}

void EditorState::selectKeys(KeySelection keys) {
    if (keys == state_.selectedKeys) return;
    state_.selectedKeys = std::move(keys);
    notify(EditorChange::KeySelection);
}


void EditorState::setOnionSkin(OnionSkin settings) {
    // Clamped before the comparison, so asking for 25 ghosts when 10 are already set changes
    // nothing and notifies nobody.
    settings.before = std::clamp(settings.before, 1, OnionSkin::kMaxCount);
    settings.after = std::clamp(settings.after, 1, OnionSkin::kMaxCount);
    settings.step = std::clamp(settings.step, 1, OnionSkin::kMaxStep);
    if (settings == state_.onionSkin) return;
    state_.onionSkin = settings;
    notify(EditorChange::OnionSkin);
}

// Adding a bone makes it primary; removing one changes the primary only if it was that bone, and
// then the last one left takes over. With 3, 7, 5 selected and 5 primary, removing 7 keeps 5, and
// removing 5 next makes 3 primary.
void EditorState::toggleBoneSelection(BoneId id) {
    auto ids = state_.selectedBoneIds;
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found != ids.end()) {
        ids.erase(found);
        if (state_.selectedBoneId == id) {
            state_.selectedBoneId = ids.empty() ? std::nullopt : std::optional<BoneId>(ids.back());
        }
    } else {
        ids.push_back(id);
        state_.selectedBoneId = id;
    }
    state_.selectedBoneIds = std::move(ids);
    notify(EditorChange::Selection | dropKeySelection());
}

void EditorState::setShowBoneIndicators(bool flag) {
    if (state_.showBoneIndicators == flag) return;
    state_.showBoneIndicators = flag;
    notify(EditorChange::BoneIndicators);
}

void EditorState::setAttachmentDragEnabled(bool flag) {
    if (state_.attachmentDragEnabled == flag) return;
    state_.attachmentDragEnabled = flag;
    notify(EditorChange::AttachmentDrag);
}

void EditorState::setSpineExportSettings(std::optional<SpineExportSettings> settings) {
    if (state_.spineExport == settings) return;
    state_.spineExport = std::move(settings);
    notify(EditorChange::SpineExport);
}

void EditorState::setBackgroundImage(SharedText dataUrl) {
    if (sameText(state_.backgroundImage, dataUrl)) return;
    state_.backgroundImage = std::move(dataUrl);
    notify(EditorChange::Background);
}

void EditorState::setCurrentProjectPath(std::optional<std::string> path) {
    if (state_.currentProjectPath == path) return;
    state_.currentProjectPath = std::move(path);
    notify(EditorChange::ProjectPath);
}

}  // namespace rigwell
