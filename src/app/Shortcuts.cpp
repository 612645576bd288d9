/*
 * Maps a key press to an editor command with two switches and no state: the first is tried while
 * Ctrl is held, the second for whatever the first did not settle.
 */
#include "app/Shortcuts.h"

#include <Qt>

namespace rigwell {

std::optional<Command> commandForKey(const KeyPress& press) {
    if (press.ctrl) {
        switch (press.key) {
            // Shift matters just here and for S; Ctrl+Shift+X is still Cut.
            case Qt::Key_Z: return press.shift ? Command::Redo : Command::Undo;
            case Qt::Key_Y: return Command::Redo;
            case Qt::Key_S: return press.shift ? Command::SaveAs : Command::Save;
            case Qt::Key_O: return Command::Open;
            case Qt::Key_X: return Command::Cut;
            case Qt::Key_C: return Command::Copy;
            case Qt::Key_V: return Command::Paste;
            // Leaves the inner switch and goes on to the plain keys, so Ctrl+K gives InsertKeys. A
            // new plain key therefore also answers to its Ctrl form unless that is listed above.
            default: break;
        }
    }
    switch (press.key) {
        case Qt::Key_Q: return Command::PoseTool;
        case Qt::Key_B: return Command::BoneTool;
        case Qt::Key_M: return Command::MoveTool;
        case Qt::Key_R: return Command::RotateTool;
        case Qt::Key_S: return Command::ScaleTool;
        case Qt::Key_W: return Command::SetupMode;
        case Qt::Key_E: return Command::AnimateMode;
        case Qt::Key_K: return Command::InsertKeys;
        case Qt::Key_D: return Command::ToggleAttachmentDrag;
        case Qt::Key_O: return Command::ToggleOnionSkin;
        case Qt::Key_Delete:
        case Qt::Key_Backspace: return Command::DeleteBones;
        case Qt::Key_Space: return Command::PlayPause;
        case Qt::Key_Escape: return Command::ClearSelection;
        case Qt::Key_Right: return Command::NextFrame;
        case Qt::Key_Left: return Command::PreviousFrame;
        default: return std::nullopt;
    }
}

}  // namespace rigwell
