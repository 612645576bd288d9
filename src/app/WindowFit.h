#pragma once

#include <QRect>
#include <QSize>

namespace rigwell {

// The room a window manager's frame and title bar take around the inner
// area, allowed for before the window is shown and its frame is known.
inline constexpr QSize kWindowFrameAllowance{16, 48};

// The window's first size: the size it asks for, made smaller to fit the
// screen's available area (less the frame allowance) but never below its
// minimum.
QSize fittedWindowSize(QSize wanted, QSize minimum, QSize available);

}  // namespace rigwell
