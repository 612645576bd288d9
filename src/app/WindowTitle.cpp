#include "app/WindowTitle.h"

#include "io/PathRules.h"

namespace rigwell {

std::string windowTitleFor(const std::optional<std::string>& projectPath) {
    if (!projectPath) return "Rigwell[*]";
    return baseName(*projectPath) + "[*] - Rigwell";
}

}  // namespace rigwell
