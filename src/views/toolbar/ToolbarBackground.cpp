/*
 * Puts log lines around the model's two background edits: setting logs just the file's base name
 * beforehand, while removing logs both before and after the edit.
 */
#include "views/toolbar/ToolbarBackground.h"

#include "host/DiagnosticLog.h"
#include "io/PathRules.h"
#include "model/BackgroundEditing.h"

namespace rigwell {

void setBackgroundFromFile(Stores& stores, const std::string& path, SharedText dataUrl) {
    diag::info("Background image loaded: " + baseName(path));
    setBackgroundPicture(stores, std::move(dataUrl));
}

void removeBackground(Stores& stores) {
    diag::info("Remove background clicked");
    removeBackgroundPicture(stores);
    diag::info("Background set to null");
}

}  // namespace rigwell
