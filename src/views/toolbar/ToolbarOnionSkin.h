#pragma once

#include <QPoint>

class QWidget;

namespace rigwell {

class EditorState;

// The onion skin's settings as a small pop-up at `globalPos`: ghosts before
// and after the current frame (1-10 each) and the frames between them (1-10).
// Each change applies at once.
void showOnionSkinSettings(EditorState& editor, QPoint globalPos, QWidget* parent);

}  // namespace rigwell
