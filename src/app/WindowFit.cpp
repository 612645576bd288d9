/*
 * Clamps a window's first size to the screen, applying the minimum last so that it wins.
 */
#include "app/WindowFit.h"

namespace rigwell {

QSize fittedWindowSize(QSize wanted, QSize minimum, QSize available) {
    if (available.isEmpty()) return wanted.expandedTo(minimum);
    const QSize room = (available - kWindowFrameAllowance).expandedTo(QSize(0, 0));
    return wanted.boundedTo(room).expandedTo(minimum);
}

}  // namespace rigwell
