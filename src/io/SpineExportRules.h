#pragma once

#include <string>
#include <string_view>

namespace rigwell {

// Two decimals, halves towards positive infinity: 12.5 -> 13 hundredths up,
// -12.5 hundredths -> -12 hundredths (JavaScript's Math.round(v * 100) / 100).
double roundTo2(double value);

// Nearest whole number, halves towards positive infinity (Math.round).
double roundHalfUp(double value);

// The name an attachment's image goes by in the package: its archive entry
// (plus ".png"), atlas page and region. Spaces trimmed; ":", "\" and control
// characters become "_"; "." and ".." path segments become "_"; leading "/"
// dropped; an empty result becomes "_". So no entry leaves the archive's
// root when extracted and no name is read as an atlas field.
std::string safeEntryName(std::string_view attachmentName);

// The name an animation goes by in the package: spaces trimmed, ":", "\" and
// control characters become "_", an empty result becomes "animation".
std::string safeAnimationName(std::string_view name);

}  // namespace rigwell
