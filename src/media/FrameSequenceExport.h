#pragma once

#include <functional>

#include <QByteArray>

#include "base/Result.h"
#include "media/VideoExport.h"

namespace rigwell {

// Takes the PNG of one frame, in frame order, on the exporting thread.
using PngFrameWriter = std::function<Result<void>(int frameIndex, const QByteArray& png)>;

// Renders the video's frames, scaled to `width` (16:9 kept; 1920 draws them
// unscaled), encodes each as PNG on its drawing thread and hands them to
// `write`. Transparent inputs give PNGs with an alpha channel. Blocks; fails
// as renderFrames does, or with the writer's failure.
Result<void> renderPngFrames(const VideoExportInputs& inputs, int width, const PngFrameWriter& write,
                             const VideoExportControl& control = {});

}  // namespace rigwell
