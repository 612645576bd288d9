#pragma once

#include <functional>

namespace rigwell {

struct Stores;

// What a key press asks for; the table of keys is shortcutForKey.
enum class ShortcutCommand {
    None,
    Undo,
    Redo,
    Save,
    SaveAs,
    Open,
    PoseTool,
    BoneTool,
    MoveTool,
    RotateTool,
    ScaleTool,
    EnterSetupMode,
    EnterAnimateMode,
    InsertKeys,
    ToggleAttachmentDrag,
    DeleteSelectedBones,
    TogglePlayback,
    ClearSelection,
    NextFrame,
    PreviousFrame,
};

// A key press as the table reads it: the Qt key code (letters are the same
// with or without Shift) and whether Ctrl (or Cmd/Meta) and Shift are held.
struct KeyPress {
    int key = 0;
    bool ctrl = false;
    bool shift = false;
};

// The Ctrl combinations first, in table order; then the plain keys, which
// apply whatever modifiers are held.
ShortcutCommand shortcutForKey(const KeyPress& press);

// The project operations the keys reach; the root hands them over.
struct ProjectCommands {
    std::function<void()> save;
    std::function<void()> saveAs;
    std::function<void()> open;
};

// Runs the command against the stores as they are now. Commands with a
// condition (a selection, an active attachment) do nothing without it.
void runShortcut(ShortcutCommand command, Stores& stores, const ProjectCommands& project);

}  // namespace rigwell
