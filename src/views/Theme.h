#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>

// The theme's tokens, defined once and used by every view.
namespace rigwell::theme {

inline const QColor bg{0x0d, 0x0d, 0x0f};
inline const QColor panel{0x13, 0x13, 0x1a};
inline const QColor panel2{0x1a, 0x1a, 0x26};
inline const QColor border{0x2a, 0x2a, 0x3d};
inline const QColor accent{0x7c, 0x3a, 0xed};
inline const QColor accent2{0x06, 0xb6, 0xd4};
inline const QColor text{0xe2, 0xe8, 0xf0};
inline const QColor textDim{0x64, 0x74, 0x8b};
inline const QColor boneCol{0xf5, 0x9e, 0x0b};
inline const QColor boneSel{0x7c, 0x3a, 0xed};
inline const QColor red500{0xfb, 0x2c, 0x36};
inline const QColor red400{0xff, 0x64, 0x67};
inline const QColor white{0xff, 0xff, 0xff};

// Translucent variants.
inline const QColor border40{0x2a, 0x2a, 0x3d, 0x66};
inline const QColor border50{0x2a, 0x2a, 0x3d, 0x80};
inline const QColor accent20{0x7c, 0x3a, 0xed, 0x33};
inline const QColor accent60{0x7c, 0x3a, 0xed, 0x99};
inline const QColor panel2At50{0x1a, 0x1a, 0x26, 0x80};
inline const QColor bg80{0x0d, 0x0d, 0x0f, 0xcc};
inline const QColor white80{0xff, 0xff, 0xff, 0xcc};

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
