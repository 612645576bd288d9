/*
 * Turns the text of a data URL into a picture in two stages: the first unpacks the bytes and
 * settles format, size and refusals, the second allocates and draws the pixels. The stages meet in
 * ImageSource, whose error field stops the second before it does any work. Raster files and SVGs
 * take separate paths in both stages but end in the same premultiplied format. When a budget is
 * given, memory is reserved before drawing, corrected to the real size afterwards and handed on
 * with the image. The asynchronous entry runs both stages on a pool thread and posts the result
 * back to the thread that asked.
 */
#include "render/ImageDecoder.h"

#include <cctype>
#include <cmath>
#include <exception>
#include <new>
#include <optional>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QMetaObject>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QThreadPool>

#include "render/SvgSafety.h"

namespace rigwell {

namespace {

struct DataUrlPayload {
    QByteArray mimeType;  // lower case, may be empty
    QByteArray bytes;
};

// The flag stays false here, so a failure counts as permanent unless decodeWithin sets overBudget
// on it afterwards.
ImageLoadResult failure(const QString& why) { return {QImage(), why, {}, false}; }

// The prefix must be given in lower case, since only the text is folded. The cast matters because
// tolower is undefined for negative char values.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// RFC 2397: data:[<mediatype>][;base64],<data>
std::optional<DataUrlPayload> parseDataUrl(std::string_view url, QString& error) {
    if (!startsWithNoCase(url, "data:")) {
        error = QStringLiteral("not a data URL");
        return std::nullopt;
    }
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos) {
        error = QStringLiteral("data URL without a comma");
        return std::nullopt;
    }
    // The prefix "data:" holds no comma, so comma is at least 5 and the length cannot go negative.
    // For "data:image/PNG;base64,AAAA" the comma is at 21 and the 16 bytes between give
    // "image/png;base64".
    const QByteArray header = QByteArray(url.data() + 5, static_cast<qsizetype>(comma - 5)).trimmed().toLower();
    // A view into the URL, not a copy: it must not be used after the URL's text is gone.
    const QByteArray payload = QByteArray::fromRawData(url.data() + comma + 1, static_cast<qsizetype>(url.size() - comma - 1));

    const QList<QByteArray> params = header.split(';');
    DataUrlPayload result;
    // Splitting an empty header still gives one empty part, so "data:,abc" has an empty type and
    // is read as percent-encoded.
    result.mimeType = params.value(0).trimmed();
    // The marker counts only as the last parameter and never as the first part, which is the media
    // type. The header is already in lower case, so ";BASE64" matches too.
    const bool base64 = params.size() > 1 && params.last().trimmed() == "base64";
    if (base64) {
        // A stray character makes the whole payload an error; the lenient mode would skip it and
        // yield shifted, corrupt bytes.
        auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            error = QStringLiteral("invalid Base64 data");
            return std::nullopt;
        }
        result.bytes = std::move(decoded.decoded);
    } else {
        result.bytes = QByteArray::fromPercentEncoding(payload);
    }
    if (result.bytes.isEmpty()) {
        error = QStringLiteral("empty image data");
        return std::nullopt;
    }
    return result;
}

// The content decides, as for every other format: a PNG labelled SVG is a PNG.
bool looksLikeSvg(const QByteArray& mimeType, const QByteArray& bytes) {
    // Only the first 1024 bytes are searched, so an SVG whose prologue is longer is recognised
    // only by its declared type. The byte order mark goes before trimming, which does not count it
    // as white space and would leave any blanks behind it.
    QByteArray head = bytes.left(1024);
    if (head.startsWith("\xEF\xBB\xBF")) head.remove(0, 3);
    head = head.trimmed();
    if (head.startsWith("<svg")) return true;
    if ((head.startsWith("<?xml") || head.startsWith("<!")) && head.contains("<svg")) return true;
    // Markup under the SVG type that is not plainly SVG goes to the SVG
    // reader, which says what is wrong with it.
    return mimeType == "image/svg+xml" && head.startsWith('<');
}

QString sizeText(QSize size) { return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()); }

std::optional<QString> tooLarge(QSize size, const QString& what) {
    // The cast makes the product 64-bit: 65536 x 65536 x 4 would overflow an int. 8192 x 8192 x 4
    // is 268435456, exactly the ceiling, and still passes.
    const qint64 bytes = static_cast<qint64>(size.width()) * size.height() * 4;
    if (bytes <= kMaxImageBytes) return std::nullopt;
    return QStringLiteral("%1 is %2 pixels, which takes %3 decoded; at most %4 (for example 8192 x 8192) can be decoded")
        .arg(what, sizeText(size), megabytesText(bytes), megabytesText(kMaxImageBytes));
}

void readSvgSource(ImageSource& source) {
    SafeSvg safe = makeSvgSafe(source.bytes);
    if (!safe.error.isEmpty()) {
        source.error = QStringLiteral("invalid SVG image: ") + safe.error;
        return;
    }
    // The rewritten text replaces the original before anything is parsed, so the renderer here and
    // the one in decodeSvg both see the version without external references.
    source.bytes = std::move(safe.bytes);
    source.refused = std::move(safe.refused);
    source.embeddedBytes = safe.embeddedBytes;
    QSvgRenderer renderer(source.bytes);
    if (!renderer.isValid()) {
        source.error = QStringLiteral("invalid SVG image");
        return;
    }
    source.size = renderer.defaultSize();
    if (source.size.isEmpty()) {
        source.error = QStringLiteral("SVG image has no size");
        return;
    }
    if (auto large = tooLarge(source.size, QStringLiteral("the SVG image"))) {
        source.error = *large;
        return;
    }
    const double pixels = static_cast<double>(source.size.width()) * source.size.height();
    // Two separate limits, on the count alone and on count times area: many elements can be too
    // much even on a small picture. The example in the message comes to 5000 x 4000000, or 20
    // billion. An infinite count exceeds both, and the message then uses words for it.
    if (safe.shapes > kMaxSvgShapes || safe.shapes * pixels > kMaxSvgShapePixels) {
        source.error = QStringLiteral("the SVG image draws %1 elements on %2 pixels, more than can be drawn in a few "
                                      "seconds (at most %3 elements, and elements times pixels at most %4 billion, "
                                      "for example 5000 elements on 2000 x 2000)")
                           .arg(std::isfinite(safe.shapes) ? QString::number(safe.shapes, 'f', 0)
                                                           : QStringLiteral("unboundedly many"))
                           .arg(sizeText(source.size))
                           .arg(static_cast<qint64>(kMaxSvgShapes))
                           .arg(kMaxSvgShapePixels / 1e9, 0, 'f', 0);
    }
}

// The reader's own words say little ("Unable to read image data" for a
// truncated file and a bad checksum alike): say which kind of fault it is.
QString rasterFailure(const QImageReader& reader, const QByteArray& formatName) {
    const QString format = QString::fromLatin1(formatName).toUpper();
    switch (reader.error()) {
        case QImageReader::UnsupportedFormatError:
            return QStringLiteral("not a PNG, JPEG, WebP, GIF or SVG image");
        case QImageReader::InvalidDataError:
        case QImageReader::UnknownError:
            return QStringLiteral("the %1 data is damaged or incomplete (%2)").arg(format, reader.errorString());
        default:
            return reader.errorString();
    }
}

// The size check and the decode share these settings, so both detect the format alike. The reader
// keeps a bare pointer to the buffer, which must outlive it; callers declare the buffer first for
// that reason.
void openReader(QBuffer& buffer, QImageReader& reader) {
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);  // natural size follows the EXIF orientation
    // The size is checked against this program's own ceiling before any
    // pixels are read; the reader's lower default would refuse pictures
    // within it as unreadable, and a 16-bit picture takes twice as much
    // while it is read.
    reader.setAllocationLimit(static_cast<int>(2 * kMaxImageBytes / (1024 * 1024)));
}

void readRasterSource(ImageSource& source) {
    QBuffer buffer(&source.bytes);
    QImageReader reader;
    openReader(buffer, reader);
    const QByteArray format = reader.format();
    if (format.isEmpty()) {
        source.error = QStringLiteral("not a PNG, JPEG, WebP, GIF or SVG image");
        return;
    }
    source.size = reader.size();
    // No error is set: decodeWithin sees the invalid size and counts the memory later, and
    // decodeRaster checks the real dimensions.
    if (!source.size.isValid()) return;  // told only by decoding
    if (auto large = tooLarge(source.size, QStringLiteral("the image"))) source.error = *large;
}

ImageLoadResult decodeRaster(const ImageSource& source) {
    QBuffer buffer;
    buffer.setData(source.bytes);
    QImageReader reader;
    openReader(buffer, reader);
    const QByteArray format = reader.format();  // known only until a read fails
    QImage image = reader.read();    // the first frame of an animation
    if (image.isNull()) return failure(rasterFailure(reader, format));
    // Repeats the check of readRasterSource for pictures whose header gave no size.
    if (auto large = tooLarge(image.size(), QStringLiteral("the image"))) return failure(*large);
    // The raster engine blends premultiplied pixels fastest.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return {std::move(image), {}, {}, false};
}

ImageLoadResult decodeSvg(const ImageSource& source) {
    QSvgRenderer renderer(source.bytes);
    if (!renderer.isValid()) return failure(QStringLiteral("invalid SVG image"));
    QImage image(source.size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return failure(QStringLiteral("not enough memory for a %1 picture").arg(sizeText(source.size)));
    // A new QImage holds uninitialised memory, and the drawing is blended over whatever is there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter must let go of the image before it is moved into the result.
    painter.end();
    ImageLoadResult result{std::move(image), {}, {}, false};
    if (!source.refused.isEmpty()) {
        // All values go into one arg call because the references may themselves contain percent
        // signs, as in "a%20b"; chained calls could take those for placeholders. That call also
        // fills both uses of %3.
        result.note = QStringLiteral("the SVG image refers to %1 outside it (%2), which %3 not loaded and %3 left out")
                          .arg(source.refused.size() == 1 ? QStringLiteral("a file or address")
                                                          : QStringLiteral("files or addresses"),
                               source.refused.join(QStringLiteral(", ")),
                               source.refused.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    }
    return result;
}

ImageLoadResult decodeWithin(const ImageSource& source, const std::shared_ptr<ImageBudget>& budget) {
    if (!source.ok()) return failure(source.error);
    // A size the header does not tell is counted once the pixels are there.
    const bool known = source.size.isValid();
    // For an SVG this includes the pictures embedded in it, which take memory only while it is
    // drawn.
    qint64 reserved = known ? source.decodedBytes() : 0;
    if (budget && known && !budget->reserve(reserved)) {
        ImageLoadResult refused =
            failure(QStringLiteral("the image is %1 pixels, which takes %2 decoded, and the pictures already "
                                   "decoded take %3 of the %4 all pictures may take together")
                        .arg(sizeText(source.size), megabytesText(reserved), megabytesText(budget->used()),
                             megabytesText(budget->limit())));
        // True only if the picture would fit an otherwise empty budget. ImageCache::finish then
        // frees unused pictures and tries again, which could not help one larger than the whole
        // limit.
        refused.overBudget = reserved <= budget->limit();
        return refused;
    }
    ImageLoadResult result = source.svg ? decodeSvg(source) : decodeRaster(source);
    if (!budget) return result;
    if (!result.ok()) {
        budget->release(reserved);
        return result;
    }
    const qint64 actual = result.image.sizeInBytes();
    // Differs when the size was unknown (reserved is 0) or an SVG had embedded pictures: 1000 x
    // 500 with 3000000 embedded bytes reserves 5000000, but the image keeps 2000000. The second
    // reserve can fail even for less, as another decode may take the room in between.
    if (actual != reserved) {
        budget->release(reserved);
        if (!budget->reserve(actual)) {
            return failure(QStringLiteral("the image is %1 pixels, which takes %2 decoded, more than is left of the "
                                          "%3 all pictures may take together")
                               .arg(sizeText(result.image.size()), megabytesText(actual), megabytesText(budget->limit())));
        }
        reserved = actual;
    }
    // The reservation is not released here on success; hold receives it together with the image.
    result.image = ImageBudget::hold(std::move(result.image), budget, reserved);
    return result;
}

// Lives on the caller's thread; the worker posts the result to it, so the
// completion runs there, and deletes itself afterwards.
class DecodeJob : public QObject {
public:
    DecodeJob(QObject* context, ImageLoadCallback done)
        : context_(context), hasContext_(context != nullptr), done_(std::move(done)) {}

    void complete(const ImageLoadResult& result) {
        // An empty pointer alone could mean that no context was given or that it has died;
        // hasContext_ tells these apart, and only the second drops the callback.
        if (!hasContext_ || context_) done_(result);
        // Runs even when the callback was dropped. Deletion is deferred because the job is still
        // inside its own call, and complete may be called once only.
        deleteLater();
    }

private:
    QPointer<QObject> context_;
    bool hasContext_;
    ImageLoadCallback done_;
};

}  // namespace

QString megabytesText(qint64 bytes) {
    // Rounds up, so one byte gives 1 MB, and a size just over 256 MB reads as 257 rather than as
    // the limit it exceeds.
    return QStringLiteral("%1 MB").arg((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

ImageSource readImageSource(std::string_view dataUrl) {
    ImageSource source;
    try {
        QString error;
        auto payload = parseDataUrl(dataUrl, error);
        if (!payload) {
            source.error = error;
            return source;
        }
        // The type must be decided before the next line moves the bytes away.
        source.svg = looksLikeSvg(payload->mimeType, payload->bytes);
        source.bytes = std::move(payload->bytes);
        if (source.svg) readSvgSource(source);
        else readRasterSource(source);
    } catch (const std::bad_alloc&) {
        source.error = QStringLiteral("not enough memory to read the image");
    }
    return source;
}

ImageLoadResult decodeImageSource(const ImageSource& source, const std::shared_ptr<ImageBudget>& budget) {
    try {
        return decodeWithin(source, budget);
    } catch (const std::bad_alloc&) {
        return failure(QStringLiteral("not enough memory to decode the image"));
    }
}

ImageLoadResult decodeImageDataUrl(std::string_view dataUrl, const std::shared_ptr<ImageBudget>& budget) {
    return decodeImageSource(readImageSource(dataUrl), budget);
}

void decodeImageAsync(SharedText dataUrl, QObject* context, ImageLoadCallback done) {
    // Created here, not in the worker, because an object belongs to the thread that makes it and
    // the queued call is delivered there.
    auto* job = new DecodeJob(context, std::move(done));
    // The captured text keeps the string alive while the worker reads it through a view.
    QThreadPool::globalInstance()->start([job, text = std::move(dataUrl)] {
        // Nothing thrown may leave the worker; decoding itself throws nothing.
        ImageLoadResult result = failure(QStringLiteral("not enough memory to decode the image"));
        try {
            result = text ? decodeImageDataUrl(*text, ImageBudget::editor()) : failure(QStringLiteral("no image data"));
        } catch (const std::exception&) {
        }
        // Posted even after a caught exception, with the failure preset above, so the job is
        // completed and deleted in that case too.
        QMetaObject::invokeMethod(
            job, [job, result = std::move(result)] { job->complete(result); }, Qt::QueuedConnection);
    });
}

}  // namespace rigwell
