/*
 * Derives an export's height from its width and rejects widths outside the limits.
 */
#include "media/ScaledExport.h"

#include "render/VideoFrame.h"

namespace rigwell {

// Adding half the divisor rounds the integer division: 490 gives 276 (from 275.625), not 275.
int exportHeightFor(int width) { return (width * kVideoHeight + kVideoWidth / 2) / kVideoWidth; }

Result<void> checkExportWidth(int width) {
    if (width >= kMinimumExportWidth && width <= kMaximumExportWidth) return Result<void>::success();
    return Result<void>::failure("The width must be from " + std::to_string(kMinimumExportWidth) + " to " +
                                 std::to_string(kMaximumExportWidth) + " pixels, not " + std::to_string(width));
}

}  // namespace rigwell
