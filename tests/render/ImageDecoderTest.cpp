/*
 * Runs data URLs through the blocking and the asynchronous image decoder and checks the size,
 * colours, error text and thread of what comes back. Apart from the animation, which is read from
 * disk, the inputs are built in memory, so the expected pixels follow from the code. The blocking
 * tests look at the returned result directly. The asynchronous ones must let the event loop run
 * before their callback can set the captured locals.
 */
#include "render/ImageDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QThreadPool>

#include "render/ImageTestSupport.h"

namespace rigwell {
namespace {

using testing::encodeDataUrl;
using testing::encodeImage;
using testing::near;
using testing::solidImage;

// Gives an empty array when the file can't be opened, so a wrong data directory shows up as a
// failed decode in the case that uses the file.
QByteArray testFile(const char* relative) {
    QFile file(QString::fromLocal8Bit(qgetenv("RIGWELL_TEST_DATA")) + "/" + relative);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

const QByteArray kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
    "<rect width=\"40\" height=\"20\" fill=\"#00ff00\"/></svg>";

// One picture and what decoding it must give. The tolerance is 0 where the encoding keeps colours
// exactly (PNG, GIF, SVG) and 12 for JPEG and WebP, whose encoders may shift them.
struct FormatCase {
    const char* name;
    std::string dataUrl;
    int width;
    int height;
    QColor centre;
    int tolerance;
};

class DecodesEveryFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodesEveryFormat, NaturalSizeAndPixels) {
    const FormatCase& c = GetParam();
    const ImageLoadResult result = decodeImageDataUrl(c.dataUrl);
    // A failed decode has no picture to sample, so the test ends here and prints the decoder's own
    // reason.
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.image.width(), c.width);
    EXPECT_EQ(result.image.height(), c.height);
    // Integer halves pick a pixel near the middle, (15, 6) for the 30 x 12 PNG, away from the
    // borders.
    EXPECT_TRUE(near(result.image.pixelColor(c.width / 2, c.height / 2), c.centre, c.tolerance))
        << result.image.pixelColor(c.width / 2, c.height / 2).name(QColor::HexArgb).toStdString();
}

// The last argument turns each case's name into the test's name. GoogleTest wants these unique and
// free of spaces and hyphens, hence spellings such as svgPercentEncoded.
INSTANTIATE_TEST_SUITE_P(
    Formats, DecodesEveryFormat,
    ::testing::Values(
        FormatCase{"png", encodeDataUrl(encodeImage(solidImage(30, 12, QColor(200, 10, 20)), "png"), "image/png"), 30,
                   12, QColor(200, 10, 20), 0},
        FormatCase{"jpeg", encodeDataUrl(encodeImage(solidImage(16, 9, QColor(20, 40, 220)), "jpeg", 95), "image/jpeg"),
                   16, 9, QColor(20, 40, 220), 12},
        FormatCase{"webp", encodeDataUrl(encodeImage(solidImage(8, 8, QColor(0, 160, 60)), "webp", 100), "image/webp"),
                   8, 8, QColor(0, 160, 60), 12},
        // The first frame of an animation is red, the second blue.
        FormatCase{"gif", encodeDataUrl(testFile("images/two-frames.gif"), "image/gif"), 6, 4, QColor(255, 0, 0), 0},
        FormatCase{"svg", encodeDataUrl(kSvg, "image/svg+xml"), 40, 20, QColor(0, 255, 0), 0},
        FormatCase{"svgPercentEncoded", "data:image/svg+xml," + kSvg.toPercentEncoding().toStdString(), 40, 20,
                   QColor(0, 255, 0), 0},
        // The MIME type comes from the file name; the bytes decide.
        FormatCase{"pngNamedJpeg", encodeDataUrl(encodeImage(solidImage(5, 7, Qt::white), "png"), "image/jpeg"), 5, 7,
                   Qt::white, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The inputs fail at successive stages: no data URL at all, no usable payload, bytes of no known
// format, then a picture that is cut short or too big. Failure alone is not enough; the error text
// must be filled in too.
TEST(ImageDecoder, RejectsBrokenInputWithAReason) {
    const std::string cases[] = {
        "",
        "https://example.com/a.png",
        "data:image/png;base64",                    // no comma
        "data:image/png;base64,@@@not base64@@@",
        "data:image/png;base64,",                   // nothing inside
        encodeDataUrl("definitely not an image", "image/png"),
        encodeDataUrl(encodeImage(solidImage(4, 4, Qt::red), "png").left(20), "image/png"),  // truncated
        encodeDataUrl("<svg xmlns=\"http://www.w3.org/2000/svg\"", "image/svg+xml"),
        // A tiny file that claims a picture of 100000 x 100000 pixels.
        encodeDataUrl("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"/>",
                      "image/svg+xml"),
    };
    for (const auto& url : cases) {
        const ImageLoadResult result = decodeImageDataUrl(url);
        EXPECT_FALSE(result.ok()) << url.substr(0, 60);
        EXPECT_FALSE(result.error.isEmpty()) << url.substr(0, 60);
    }
}

// A JPEG whose frame header (SOF0: marker, length, precision, height, width)
// claims another size; JPEG headers carry no checksum.
QByteArray jpegClaiming(int width, int height) {
    QByteArray bytes = encodeImage(solidImage(8, 8, Qt::red), "jpeg", 90);
    // The match is the offset of the 0xFF byte. Marker (2 bytes), length (2) and precision (1)
    // come first, so the height starts at sof + 5 and the width at sof + 7.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    // JPEG stores these numbers high byte first: 60000 is 0xEA60, written as 0xEA and then 0x60.
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height & 0xff);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width & 0xff);
    return bytes;
}

// Each kind of fault is told apart: too large, damaged, or no image at all.
TEST(ImageDecoder, SaysWhatKindOfFaultAFileHas) {
    const QByteArray png = encodeImage(solidImage(64, 64, QColor(10, 200, 30)), "png");
    QByteArray badChecksum = png;
    const qsizetype idat = badChecksum.indexOf("IDAT");
    // The chunk's data begins 4 bytes after the start of its type, so this alters the third data
    // byte. The length stays right and the stored CRC no longer matches.
    badChecksum[idat + 6] = static_cast<char>(badChecksum[idat + 6] ^ 0x55);
    QByteArray noise(2000, '\0');
    // A fixed formula instead of a random generator, so the same bytes (13, 151, ...) come out on
    // each run.
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;  // the start of it
    };
    // 60000 x 60000 pixels at 4 bytes are 14.4 billion bytes, or 13733 MB of 1048576 bytes; 8192 x
    // 8192 x 4 is exactly 256 MB. A change of the limit or of the wording has to be repeated here.
    const Case cases[] = {
        {"too large", jpegClaiming(60000, 60000),
         "the image is 60000 x 60000 pixels, which takes 13733 MB decoded; at most 256 MB (for example 8192 x 8192) "
         "can be decoded"},
        {"truncated", png.left(png.size() / 2), "the PNG data is damaged or incomplete"},
        {"bad checksum", badChecksum, "the PNG data is damaged or incomplete"},
        {"random bytes", noise, "not a PNG, JPEG, WebP, GIF or SVG image"},
    };
    for (const Case& c : cases) {
        // The MIME type says PNG even for the JPEG bytes, so the reasons must come from the
        // content.
        const ImageLoadResult result = decodeImageDataUrl(encodeDataUrl(c.bytes, "image/png"));
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_TRUE(result.error.startsWith(c.reason)) << c.name << ": " << result.error.toStdString();
    }
}

TEST(ImageDecoder, AsyncCompletesLaterOnTheCallingThread) {
    const auto url = testing::pngDataUrl(solidImage(3, 2, testing::freshColor()));
    bool called = false;
    QThread* completedOn = nullptr;
    QSize size;
    decodeImageAsync(url, nullptr, [&](const ImageLoadResult& r) {
        called = true;
        completedOn = QThread::currentThread();
        size = r.image.size();
    });
    EXPECT_FALSE(called);  // never before the call returns
    ASSERT_TRUE(testing::waitUntil([&] { return called; }));
    EXPECT_EQ(completedOn, QThread::currentThread());
    EXPECT_EQ(size, QSize(3, 2));
}

TEST(ImageDecoder, AsyncDropsTheCallbackWhenItsContextIsGone) {
    const auto url = testing::pngDataUrl(solidImage(3, 2, testing::freshColor()));
    bool called = false;
    auto* context = new QObject;
    decodeImageAsync(url, context, [&](const ImageLoadResult&) { called = true; });
    // Deleted before this thread has handled any events, so the result can't have been delivered
    // yet.
    delete context;
    // Every worker has finished and posted its result; deliver them all.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(ImageDecoder, AsyncReportsFailure) {
    bool called = false;
    ImageLoadResult seen;
    // AAAA is valid base64 for three zero bytes, so the failure comes from the content and not
    // from the URL's form.
    decodeImageAsync(makeSharedText("data:image/png;base64,AAAA"), nullptr, [&](const ImageLoadResult& r) {
        called = true;
        seen = r;
    });
    ASSERT_TRUE(testing::waitUntil([&] { return called; }));
    EXPECT_FALSE(seen.ok());
    EXPECT_FALSE(seen.error.isEmpty());
}

}  // namespace
}  // namespace rigwell
