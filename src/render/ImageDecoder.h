#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <QImage>
#include <QString>
#include <QStringList>

#include "base/SharedText.h"
#include "render/ImageBudget.h"

class QObject;

namespace rigwell {

// The outcome of decoding one image data URL. On success `image` holds the
// picture at its natural size (width() and height() are the natural size);
// on failure it is null and `error` says why.
struct ImageLoadResult {
    QImage image;
    QString error;
    // Set on success when part of the picture was left out: an SVG's
    // references to files or network addresses, which are never loaded.
    QString note;
    // Refused only because the budget's other pictures left too little.
    bool overBudget = false;

    bool ok() const { return !image.isNull(); }
};

using ImageLoadCallback = std::function<void(const ImageLoadResult&)>;

// A data URL read as far as its picture's header: what it is, how large,
// and so what decoding it takes, before any pixel is allocated.
struct ImageSource {
    bool svg = false;
    QByteArray bytes;          // the file; an SVG's without its external references
    QSize size;                // the natural size
    QStringList refused;       // an SVG's external references
    qint64 embeddedBytes = 0;  // what the pictures inside an SVG take while it is drawn
    QString error;             // why it cannot be decoded; empty when it can

    bool ok() const { return error.isEmpty(); }
    qint64 decodedBytes() const { return static_cast<qint64>(size.width()) * size.height() * 4 + embeddedBytes; }
};

// The most one decoded picture may take: 256 MiB, 8192 x 8192 pixels.
inline constexpr qint64 kMaxImageBytes = 256LL * 1024 * 1024;

// "1600 MB" for the amount of memory.
QString megabytesText(qint64 bytes);

ImageSource readImageSource(std::string_view dataUrl);

// Decodes what readImageSource read, counting the pixels against `budget`
// when one is given (refused, with the sizes, when they do not fit).
ImageLoadResult decodeImageSource(const ImageSource& source, const std::shared_ptr<ImageBudget>& budget = {});

// Decodes a data URL ("data:<mime>[;base64],<payload>") holding PNG, JPEG,
// WebP, GIF (first frame) or SVG. Safe to call from any thread; blocks.
// No failure throws: running out of memory is a failure like the others.
ImageLoadResult decodeImageDataUrl(std::string_view dataUrl, const std::shared_ptr<ImageBudget>& budget = {});

// Decodes off the UI thread within the editor's budget and calls `done` on
// the thread that called this (which must run an event loop), never before
// this returns. Nothing is cached. When `context` is given and destroyed
// first, `done` is dropped.
void decodeImageAsync(SharedText dataUrl, QObject* context, ImageLoadCallback done);

}  // namespace rigwell
