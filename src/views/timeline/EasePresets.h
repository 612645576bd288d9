/*
 * Gives the key menus a fixed list of five named curves. The names are stored untranslated and
 * looked up on each call of easePresetText, under the same context string that marks them, so the
 * two must stay equal.
 */
#pragma once

#include <QCoreApplication>
#include <QString>
#include <array>

#include "model/KeyCurve.h"

namespace rigwell {

// The eases the key menus offer: straight, held, and CSS's ease-in,
// ease-out and ease-in-out handles.
struct EasePreset {
    const char* text;
    KeyCurve curve;
};

inline const std::array<EasePreset, 5>& easePresets() {
    // Built on the first call, then shared by reference.
    static const std::array<EasePreset, 5> presets{{
        {QT_TRANSLATE_NOOP("EasePresets", "Linear"), KeyCurve::linear()},
        {QT_TRANSLATE_NOOP("EasePresets", "Stepped"), KeyCurve::stepped()},
        {QT_TRANSLATE_NOOP("EasePresets", "Ease In"), KeyCurve::bezier(0.42, 0, 1, 1)},
        {QT_TRANSLATE_NOOP("EasePresets", "Ease Out"), KeyCurve::bezier(0, 0, 0.58, 1)},
        {QT_TRANSLATE_NOOP("EasePresets", "Ease In-Out"), KeyCurve::bezier(0.42, 0, 0.58, 1)},
    }};
    return presets;
}

inline QString easePresetText(const EasePreset& preset) {
    return QCoreApplication::translate("EasePresets", preset.text);
}

}  // namespace rigwell
