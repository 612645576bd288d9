/*
 * Builds small pictures for the render tests, encodes them and compares colours. A picture is
 * encoded in memory by encodeImage, wrapped as base64 by encodeDataUrl, and pngDataUrl chains the
 * two into shared text. The counter behind freshColor is the only state kept between calls.
 */
#pragma once

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QImageWriter>
#include <QThread>

#include "base/SharedText.h"
#include "support/WaitUntil.h"

namespace rigwell::testing {

// The cache lives for the whole run and never forgets, so each test draws
// pictures in colours no other test uses.
inline QColor freshColor() {
    static std::atomic<int> next{1};
    const int n = next++;
    // The first call gives (37, 91, 53). Red repeats after 256 calls and blue after 200, so a
    // whole colour comes back only after 6400.
    return QColor((n * 37) % 256, (n * 91) % 256, 40 + (n * 13) % 200);
}

inline QImage solidImage(int width, int height, const QColor& color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

inline std::string encodeDataUrl(const QByteArray& bytes, const char* mime) {
    return std::string("data:") + mime + ";base64," + bytes.toBase64().toStdString();
}

inline QByteArray encodeImage(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The writer goes through the buffer straight into bytes, so nothing touches the disk. A
    // quality of -1 leaves the choice to the format.
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

inline SharedText pngDataUrl(const QImage& image) {
    return makeSharedText(encodeDataUrl(encodeImage(image, "png"), "image/png"));
}

// The pixel as plain (not premultiplied) RGBA.
inline QColor pixelAt(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Each channel, alpha included, may be off by up to the tolerance itself; the differences are not
// added up.
inline bool near(const QColor& actual, const QColor& expected, int tolerance = 12) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

inline QImage transparentSurface(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace rigwell::testing
