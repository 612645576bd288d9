#pragma once

#include <QEasingCurve>
#include <QFont>

#include "render/Palette.h"

// The theme's metrics and type, defined once and used by every view; the
// colours live in the palette, which the drawing code shares.
namespace rigwell::theme {

// Spacing and radii (px).
inline constexpr int kSpacingUnit = 4;
inline constexpr int kPanelInset = 16;
inline constexpr int kRadiusSmall = 4;
inline constexpr int kRadiusMenu = 6;
inline constexpr int kRadiusFrame = 8;
inline constexpr double kDisabledOpacity = 0.4;

// Font sizes (px) and weights.
inline constexpr int kFontBase = 12;
inline constexpr int kFontTiny = 9;
inline constexpr int kFontSmall = 10;
inline constexpr int kFontLabel = 11;
inline constexpr int kFontLarge = 13;
inline constexpr int kWeightMedium = 500;
inline constexpr int kWeightSemibold = 600;
inline constexpr int kWeightBold = 700;
inline constexpr double kLetterSpacingWide = 0.025;   // em
inline constexpr double kLetterSpacingWider = 0.05;   // em

// Layout strips (px).
inline constexpr int kToolbarHeight = 48;
inline constexpr int kSideColumnWidth = 250;
inline constexpr int kTimelineHeight = 180;
inline constexpr int kStatusBarHeight = 22;

// Colour changes take 150 ms on cubic-bezier(0.4, 0, 0.2, 1).
inline constexpr int kHoverTransitionMs = 150;
QEasingCurve hoverCurve();

// "JetBrains Mono" at a pixel size, with the system's monospaced font when
// the embedded faces could not be registered.
// The faces are compiled into the program; the first use registers them.
bool registerEmbeddedFonts();
QFont monoFont(int pixelSize, int weight = 400);
QString monoFamily();

// Colour with alpha as "#rrggbbaa"-style text for style sheets ("rgba(...)").
QString cssColor(const QColor& color);

}  // namespace rigwell::theme
