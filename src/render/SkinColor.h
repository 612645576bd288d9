#pragma once

#include <QColor>

#include "model/Bone.h"

namespace rigwell {

// The colour a skin gives its bones; `fallback` without a skin, without a
// colour, or with a colour text that does not read as one.
inline QColor skinColor(const Skin* skin, const QColor& fallback) {
    if (!skin || skin->color.empty()) return fallback;
    const QColor color = QColor::fromString(QLatin1String(skin->color.data(), static_cast<qsizetype>(skin->color.size())));
    return color.isValid() ? color : fallback;
}

}  // namespace rigwell
