// FFmpeg's PNG encoder under every row filter and a spread of deflate
// levels: FFmpeg's own PNG decoder and Qt's (libpng) read back exactly the
// pixels given, the rows carry the filter asked for, and the deflate stream
// says the level it was written at.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "media/PngEncoder.h"
#include "media/PngReading.h"

using namespace rigwell;

namespace {

// Colour that changes along and across the rows, a ramp of alpha with fully
// transparent pixels that keep a colour, and an odd size so no row is
// aligned: every filter sees left, upper and diagonal neighbours that differ.
QImage patterned(int width, int height, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            uchar* p = row + (alpha ? 4 : 3) * x;
            p[0] = static_cast<uchar>(x * 7 + y * 3);
            p[1] = static_cast<uchar>((x * x + y * 11) % 256);
            p[2] = static_cast<uchar>((x ^ y) * 5);
            if (alpha) p[3] = static_cast<uchar>(x % 9 == 0 ? 0 : (x * 13 + y * 17) % 256);
        }
    }
    return image;
}

std::vector<uchar> rowsOf(const QImage& image, int bytesPerPixel) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * bytesPerPixel;
    std::vector<uchar> out(rowBytes * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) std::memcpy(out.data() + rowBytes * y, image.constScanLine(y), rowBytes);
    return out;
}

// The file's deflate stream: its IDAT chunks' data, joined.
QByteArray deflateStream(const QByteArray& png) {
    QByteArray stream;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
        if (png.mid(at + 4, 4) == "IDAT") stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    return stream;
}

struct FilterCase {
    const char* label;
    PngSettings settings;
    int rowFilter;   // the number each row starts with; -1: any of 0-4, row by row
    int levelClass;  // zlib's header: 0 for levels 0-1, 1 for 2-5, 2 for 6, 3 for 7-9
};

class PngEncoderSettings : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PngEncoderSettings, DecodersReadThePixelsBackAndTheFileIsWrittenAsAsked) {
    const PngSettings settings = GetParam().settings;
    PngEncoder encoder(settings);
    // One encoder, images of two sizes and both layouts, in turn.
    for (const auto& [width, height, alpha] : {std::tuple{67, 41, true}, std::tuple{33, 70, false}, std::tuple{67, 41, false}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + (alpha ? " RGBA" : " RGB"));
        const QImage source = patterned(width, height, alpha);
        const int bytesPerPixel = alpha ? 4 : 3;
        QByteArray png;
        ASSERT_TRUE(encoder.encode(source, png).ok());

        std::vector<uchar> decoded;
        ASSERT_EQ(rigwell::testing::decodePngWithFfmpeg(png, bytesPerPixel, decoded), "");
        EXPECT_TRUE(decoded == rowsOf(source, bytesPerPixel));
        const QImage read = QImage::fromData(png, "PNG");
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.hasAlphaChannel(), alpha);
        EXPECT_TRUE(read.convertToFormat(source.format()) == source);

        // Each row of the inflated stream starts with its filter's number.
        const QByteArray stream = deflateStream(png);
        ASSERT_GE(stream.size(), 2);
        const qsizetype rowBytes = 1 + static_cast<qsizetype>(width) * bytesPerPixel;
        QByteArray sized(4, '\0');
        qToBigEndian<quint32>(static_cast<quint32>(rowBytes * height), sized.data());
        const QByteArray rows = qUncompress(sized + stream);
        ASSERT_EQ(rows.size(), rowBytes * height);
        // FFmpeg filters the first row, which has none above, from its left
        // neighbour whenever any filter is asked for.
        for (int y = 0; y < height; ++y) {
            const int filter = static_cast<uchar>(rows[y * rowBytes]);
            const int wanted = GetParam().rowFilter;
            if (wanted < 0) EXPECT_LE(filter, 4) << "row " << y;
            else EXPECT_EQ(filter, y == 0 && wanted > 0 ? 1 : wanted) << "row " << y;
        }
        EXPECT_EQ(static_cast<uchar>(stream[1]) >> 6, GetParam().levelClass);
    }
}

// The frames' settings stay as before (rows from their left neighbour,
// level 4), and every filter at a level of each class.
INSTANTIATE_TEST_SUITE_P(
    Filters, PngEncoderSettings,
    ::testing::Values(FilterCase{"frames default", PngSettings{}, 1, 1},
                      FilterCase{"none 1", {PngRowFilter::None, 1}, 0, 0},
                      FilterCase{"none 6", {PngRowFilter::None, 6}, 0, 2},
                      FilterCase{"sub 0", {PngRowFilter::Sub, 0}, 1, 0},
                      FilterCase{"sub 9", {PngRowFilter::Sub, 9}, 1, 3},
                      FilterCase{"up 1", {PngRowFilter::Up, 1}, 2, 0},
                      FilterCase{"up 4", {PngRowFilter::Up, 4}, 2, 1},
                      FilterCase{"avg 2", {PngRowFilter::Average, 2}, 3, 1},
                      FilterCase{"paeth 1", {PngRowFilter::Paeth, 1}, 4, 0},
                      FilterCase{"paeth 6", {PngRowFilter::Paeth, 6}, 4, 2},
                      FilterCase{"mixed 1", {PngRowFilter::Mixed, 1}, -1, 0},
                      FilterCase{"mixed 7", {PngRowFilter::Mixed, 7}, -1, 3}),
    [](const ::testing::TestParamInfo<FilterCase>& info) {
        std::string name;
        for (char c : std::string(info.param.label)) name += c == ' ' ? '_' : c;
        return name;
    });

}  // namespace
