#include "render/ImageDecoder.h"

#include <cctype>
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

namespace rigwell {

namespace {

// Same ceiling as QImageReader's default allocation limit, applied to SVGs too,
// so a hostile file cannot make us allocate gigabytes.
constexpr qint64 kMaxImageBytes = 256LL * 1024 * 1024;

struct DataUrlPayload {
    QByteArray mimeType;  // lower case, may be empty
    QByteArray bytes;
};

ImageLoadResult failure(const QString& why) { return {QImage(), why}; }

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
    const QByteArray header = QByteArray(url.data() + 5, static_cast<qsizetype>(comma - 5)).trimmed().toLower();
    const QByteArray payload = QByteArray::fromRawData(url.data() + comma + 1, static_cast<qsizetype>(url.size() - comma - 1));

    const QList<QByteArray> params = header.split(';');
    DataUrlPayload result;
    result.mimeType = params.value(0).trimmed();
    const bool base64 = params.size() > 1 && params.last().trimmed() == "base64";
    if (base64) {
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

bool looksLikeSvg(const QByteArray& mimeType, const QByteArray& bytes) {
    if (mimeType == "image/svg+xml") return true;
    const QByteArray head = bytes.left(512).trimmed();
    return head.startsWith("<svg") || (head.startsWith("<?xml") && head.contains("<svg"));
}

bool fitsAllocationLimit(QSize size) {
    return size.width() > 0 && size.height() > 0 &&
           static_cast<qint64>(size.width()) * size.height() * 4 <= kMaxImageBytes;
}

ImageLoadResult decodeSvg(const QByteArray& bytes) {
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid()) return failure(QStringLiteral("invalid SVG image"));
    const QSize size = renderer.defaultSize();
    if (size.isEmpty()) return failure(QStringLiteral("SVG image has no size"));
    if (!fitsAllocationLimit(size)) return failure(QStringLiteral("SVG image is too large"));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return failure(QStringLiteral("out of memory"));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return {std::move(image), {}};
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

ImageLoadResult decodeRaster(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);  // natural size follows the EXIF orientation
    const QByteArray format = reader.format();  // known only until a read fails
    // The header's size, before any pixels: the reader would refuse it too,
    // but only as "unable to read".
    if (const QSize size = reader.size(); size.isValid() && !fitsAllocationLimit(size)) {
        return failure(QStringLiteral("the image is %1 x %2 pixels, more than can be decoded")
                           .arg(size.width())
                           .arg(size.height()));
    }
    QImage image = reader.read();    // the first frame of an animation
    if (image.isNull()) return failure(rasterFailure(reader, format));
    // The raster engine blends premultiplied pixels fastest.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return {std::move(image), {}};
}

// Lives on the caller's thread; the worker posts the result to it, so the
// completion runs there, and deletes itself afterwards.
class DecodeJob : public QObject {
public:
    DecodeJob(QObject* context, ImageLoadCallback done)
        : context_(context), hasContext_(context != nullptr), done_(std::move(done)) {}

    void complete(const ImageLoadResult& result) {
        if (!hasContext_ || context_) done_(result);
        deleteLater();
    }

private:
    QPointer<QObject> context_;
    bool hasContext_;
    ImageLoadCallback done_;
};

}  // namespace

ImageLoadResult decodeImageDataUrl(std::string_view dataUrl) {
    QString error;
    const auto payload = parseDataUrl(dataUrl, error);
    if (!payload) return failure(error);
    return looksLikeSvg(payload->mimeType, payload->bytes) ? decodeSvg(payload->bytes) : decodeRaster(payload->bytes);
}

void decodeImageAsync(SharedText dataUrl, QObject* context, ImageLoadCallback done) {
    auto* job = new DecodeJob(context, std::move(done));
    QThreadPool::globalInstance()->start([job, text = std::move(dataUrl)] {
        ImageLoadResult result = text ? decodeImageDataUrl(*text) : failure(QStringLiteral("no image data"));
        QMetaObject::invokeMethod(
            job, [job, result = std::move(result)] { job->complete(result); }, Qt::QueuedConnection);
    });
}

}  // namespace rigwell
