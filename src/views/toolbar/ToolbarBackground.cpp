#include "views/toolbar/ToolbarBackground.h"

#include "host/DiagnosticLog.h"
#include "io/PathRules.h"
#include "model/EditorState.h"

namespace rigwell {

void setBackgroundFromFile(EditorState& editor, const std::string& path, SharedText dataUrl) {
    diag::info("Background image loaded: " + baseName(path));
    editor.setBackgroundImage(std::move(dataUrl));
}

void removeBackground(EditorState& editor) {
    diag::info("Remove background clicked");
    editor.setBackgroundImage(nullptr);
    diag::info("Background set to null");
}

}  // namespace rigwell
