#pragma once

#include <string>

#include "base/SharedText.h"

namespace rigwell {

class EditorState;

// The background picture (no undo step for either); both leave a log line.
void setBackgroundFromFile(EditorState& editor, const std::string& path, SharedText dataUrl);
void removeBackground(EditorState& editor);

}  // namespace rigwell
