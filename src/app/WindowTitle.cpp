#include "app/WindowTitle.h"

#include "io/PathRules.h"

namespace rigwell {

std::string windowTitleFor(const std::optional<std::string>& projectPath) {
    // Named like a saved one, so the platform never shows "Rigwell* — Rigwell".
    if (!projectPath) return "Untitled[*] - Rigwell";
    return baseName(*projectPath) + "[*] - Rigwell";
}

}  // namespace rigwell
