#pragma once

#include <optional>

#include "app/EditorCommands.h"

namespace rigwell {

// A key press as the table reads it: the Qt key code (letters are the same
// with or without Shift) and whether Ctrl (or Cmd/Meta) and Shift are held.
struct KeyPress {
    int key = 0;
    bool ctrl = false;
    bool shift = false;
};

// The editor's key table. The Ctrl combinations first, in table order; then
// the plain keys, which apply whatever modifiers are held. None for a key
// the editor leaves alone.
std::optional<Command> commandForKey(const KeyPress& press);

}  // namespace rigwell
