#include "app/Shortcuts.h"

#include <Qt>
#include <algorithm>
#include <vector>

#include "model/Stores.h"
#include "views/toolbar/ToolbarActions.h"

namespace rigwell {

namespace {

void call(const std::function<void()>& command) {
    if (command) command();
}

bool hasActiveAttachment(const Stores& stores, BoneId bone) {
    const auto& slots = stores.slots.state().slots;
    return std::any_of(slots.begin(), slots.end(),
                       [bone](const Slot& slot) { return slot.boneId == bone && slot.attachmentName.has_value(); });
}

void stepFrame(Stores& stores, int step) {
    const auto& animation = stores.animation.state();
    const int next = step > 0 ? std::min(animation.duration, animation.frame + 1) : std::max(0, animation.frame - 1);
    stores.animation.setFrame(next);
    if (stores.editor.state().mode == EditorMode::Animate) stores.animation.applyKeyframes();
}

void deleteSelectedBones(Stores& stores) {
    const std::vector<BoneId> ids = stores.editor.state().selectedBoneIds;
    if (ids.empty()) return;
    const UndoStep step(stores.history);
    // Every id gets its call, also one already removed with its parent: that
    // call still takes the bone's own children.
    for (const BoneId id : ids) stores.skeleton.deleteBone(id);
    stores.editor.selectBone(std::nullopt);
}

}  // namespace

ShortcutCommand shortcutForKey(const KeyPress& press) {
    if (press.ctrl) {
        switch (press.key) {
            case Qt::Key_Z: return press.shift ? ShortcutCommand::Redo : ShortcutCommand::Undo;
            case Qt::Key_Y: return ShortcutCommand::Redo;
            case Qt::Key_S: return press.shift ? ShortcutCommand::SaveAs : ShortcutCommand::Save;
            case Qt::Key_O: return ShortcutCommand::Open;
            default: break;
        }
    }
    switch (press.key) {
        case Qt::Key_Q: return ShortcutCommand::PoseTool;
        case Qt::Key_B: return ShortcutCommand::BoneTool;
        case Qt::Key_M: return ShortcutCommand::MoveTool;
        case Qt::Key_R: return ShortcutCommand::RotateTool;
        case Qt::Key_S: return ShortcutCommand::ScaleTool;
        case Qt::Key_W: return ShortcutCommand::EnterSetupMode;
        case Qt::Key_E: return ShortcutCommand::EnterAnimateMode;
        case Qt::Key_K: return ShortcutCommand::InsertKeys;
        case Qt::Key_D: return ShortcutCommand::ToggleAttachmentDrag;
        case Qt::Key_Delete:
        case Qt::Key_Backspace: return ShortcutCommand::DeleteSelectedBones;
        case Qt::Key_Space: return ShortcutCommand::TogglePlayback;
        case Qt::Key_Escape: return ShortcutCommand::ClearSelection;
        case Qt::Key_Right: return ShortcutCommand::NextFrame;
        case Qt::Key_Left: return ShortcutCommand::PreviousFrame;
        default: return ShortcutCommand::None;
    }
}

void runShortcut(ShortcutCommand command, Stores& stores, const ProjectCommands& project) {
    switch (command) {
        case ShortcutCommand::None: return;
        case ShortcutCommand::Undo: stores.history.undo(); return;
        case ShortcutCommand::Redo: stores.history.redo(); return;
        case ShortcutCommand::Save: call(project.save); return;
        case ShortcutCommand::SaveAs: call(project.saveAs); return;
        case ShortcutCommand::Open: call(project.open); return;
        case ShortcutCommand::PoseTool: stores.editor.setTool(Tool::Pose); return;
        case ShortcutCommand::BoneTool: stores.editor.setTool(Tool::Bone); return;
        case ShortcutCommand::MoveTool: stores.editor.setTool(Tool::Move); return;
        case ShortcutCommand::RotateTool: stores.editor.setTool(Tool::Rotate); return;
        case ShortcutCommand::ScaleTool: stores.editor.setTool(Tool::Scale); return;
        case ShortcutCommand::EnterSetupMode: enterSetupMode(stores.skeleton, stores.editor); return;
        case ShortcutCommand::EnterAnimateMode:
            enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
            return;
        case ShortcutCommand::InsertKeys: keySelectedBones(stores); return;
        case ShortcutCommand::ToggleAttachmentDrag: {
            const auto primary = stores.editor.state().selectedBoneId;
            // A selected id that names no bone counts as no selection.
            if (primary && stores.skeleton.findBone(*primary) && hasActiveAttachment(stores, *primary)) {
                stores.editor.setAttachmentDragEnabled(!stores.editor.state().attachmentDragEnabled);
            }
            return;
        }
        case ShortcutCommand::DeleteSelectedBones: deleteSelectedBones(stores); return;
        case ShortcutCommand::TogglePlayback:
            if (stores.animation.state().playing) {
                stores.animation.stop();
            } else {
                stores.animation.play();
            }
            return;
        case ShortcutCommand::ClearSelection: stores.editor.selectBone(std::nullopt); return;
        case ShortcutCommand::NextFrame: stepFrame(stores, +1); return;
        case ShortcutCommand::PreviousFrame: stepFrame(stores, -1); return;
    }
}

}  // namespace rigwell
