#pragma once

#include <functional>
#include <string_view>

#include <QImage>
#include <QString>

#include "base/SharedText.h"

class QObject;

namespace rigwell {

// The outcome of decoding one image data URL. On success `image` holds the
// picture at its natural size (width() and height() are the natural size);
// on failure it is null and `error` says why.
struct ImageLoadResult {
    QImage image;
    QString error;

    bool ok() const { return !image.isNull(); }
};

using ImageLoadCallback = std::function<void(const ImageLoadResult&)>;

// Decodes a data URL ("data:<mime>[;base64],<payload>") holding PNG, JPEG,
// WebP, GIF (first frame) or SVG. Safe to call from any thread; blocks.
ImageLoadResult decodeImageDataUrl(std::string_view dataUrl);

// Decodes off the UI thread and calls `done` on the thread that called this
// (which must run an event loop), never before this returns. Nothing is
// cached. When `context` is given and destroyed first, `done` is dropped.
void decodeImageAsync(SharedText dataUrl, QObject* context, ImageLoadCallback done);

}  // namespace rigwell
