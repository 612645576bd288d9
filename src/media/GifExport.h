#pragma once

#include <QByteArray>

#include "base/Result.h"
#include "media/VideoExport.h"

namespace rigwell {

// Renders the video's frames scaled to `width` (16:9 kept) and writes them as
// an animated GIF that loops for ever at the project's frame rate, with one
// palette made for the whole animation by FFmpeg's palettegen and paletteuse
// filters. Blocks; fails as renderFrames does.
Result<QByteArray> renderGif(const VideoExportInputs& inputs, int width, const VideoExportControl& control = {});

}  // namespace rigwell
