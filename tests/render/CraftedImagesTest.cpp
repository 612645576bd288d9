// Pictures made to harm: files that reach outside the project, unpack into
// gigabytes or take minutes to draw, each with what must come of it.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "render/ImageBudget.h"
#include "render/ImageDecoder.h"
#include "render/ImageTestSupport.h"
#include "support/CraftedFiles.h"

namespace rigwell {
namespace {

using testing::encodeDataUrl;
using testing::encodeImage;
using testing::pngBombDataUrl;
using testing::solidImage;
using testing::svgDataUrl;

constexpr const char* kSvgOpen =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"40\">";

// A red picture on disk, where an SVG may point.
struct PictureOnDisk {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("private.png"));
    PictureOnDisk() { solidImage(40, 40, Qt::red).save(path); }
};

// Everything an SVG could load from outside is left out and said; what it
// carries inside is drawn.
TEST(CraftedImages, SvgsDrawNothingFromOutsideThemselves) {
    const PictureOnDisk secret;
    const std::string file = secret.path.toStdString();
    const std::string inside = encodeDataUrl(encodeImage(solidImage(40, 40, Qt::blue), "png"), "image/png");
    struct Case {
        const char* name;
        std::string body;
        QColor centre;          // what the middle shows
        const char* noteNames;  // the reference the note names; none when nothing was left out
    };
    const Case cases[] = {
        {"absolute path", "<image x=\"0\" y=\"0\" width=\"40\" height=\"40\" xlink:href=\"" + file + "\"/>",
         Qt::transparent, "private.png"},
        {"file URL", "<image width=\"40\" height=\"40\" xlink:href=\"file://" + file + "\"/>", Qt::transparent,
         "file://"},
        {"plain href", "<image width=\"40\" height=\"40\" href=\"" + file + "\"/>", Qt::transparent, "private.png"},
        {"relative path", "<image width=\"40\" height=\"40\" xlink:href=\"private.png\"/>", Qt::transparent,
         "private.png"},
        {"network", "<image width=\"40\" height=\"40\" xlink:href=\"http://example.com/a.png\"/>", Qt::transparent,
         "http://example.com/a.png"},
        {"inside an element kept",
         "<g><rect width=\"40\" height=\"40\" fill=\"#00ff00\"/><image width=\"20\" height=\"20\" xlink:href=\"" + file +
             "\"><title>t</title></image></g>",
         QColor(0, 255, 0), "private.png"},
        {"external use", "<use xlink:href=\"" + file + "#shape\"/>", Qt::transparent, "#shape"},
        {"carried inside", "<image width=\"40\" height=\"40\" xlink:href=\"" + inside + "\"/>", Qt::blue, nullptr},
        // Another reader would draw an SVG inside, following its references.
        {"an SVG inside naming the file",
         "<image width=\"40\" height=\"40\" xlink:href=\"" +
             svgDataUrl(kSvgOpen + std::string("<image width=\"40\" height=\"40\" xlink:href=\"") + file + "\"/></svg>") +
             "\"/>",
         Qt::transparent, "an SVG or unknown picture carried inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageLoadResult result = decodeImageDataUrl(svgDataUrl(kSvgOpen + c.body + "</svg>"));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.image.size(), QSize(40, 40));
        EXPECT_TRUE(testing::near(result.image.pixelColor(10, 10), c.centre)) << result.image.pixelColor(10, 10).name(QColor::HexArgb).toStdString();
        if (c.noteNames) EXPECT_TRUE(result.note.contains(QString::fromLatin1(c.noteNames))) << result.note.toStdString();
        else EXPECT_TRUE(result.note.isEmpty()) << result.note.toStdString();
    }
}

// The command-line tool and the exports draw text too (the fonts need a GUI
// application, which the tests have).
TEST(CraftedImages, SvgTextIsDrawn) {
    const ImageLoadResult result = decodeImageDataUrl(svgDataUrl(
        std::string(kSvgOpen) + "<text x=\"2\" y=\"30\" font-size=\"30\" fill=\"#000000\">WW</text></svg>"));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) inked += result.image.pixelColor(x, y).alpha() > 128;
    EXPECT_GT(inked, 40);
}

struct Refusal {
    const char* name;
    std::string dataUrl;
    std::vector<QString> says;  // parts of the reason
};

// Each refusal comes before the work or the memory it would take.
TEST(CraftedImages, WhatWouldTakeTooLongOrTooMuchIsRefusedWithTheSizeAndTheLimit) {
    const Refusal cases[] = {
        {"3000 circles on 8000 x 8000", svgDataUrl(testing::manyCircles(8000, 3000)),
         {"draws 3001 elements on 8000 x 8000 pixels", "at most 200000 elements", "20 billion"}},
        {"ten billion uses", svgDataUrl(testing::nestedUses()), {"draws 22222222223 elements on 100 x 100 pixels"}},
        {"20000 x 20000 PNG", pngBombDataUrl(20000, 20000),
         {"20000 x 20000 pixels", "1526 MB", "at most 256 MB"}},
        {"huge SVG", svgDataUrl("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"9000\"/>"),
         {"the SVG image is 20000 x 9000 pixels", "at most 256 MB"}},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageLoadResult result = decodeImageDataUrl(c.dataUrl);
        ASSERT_FALSE(result.ok());
        for (const QString& part : c.says) EXPECT_TRUE(result.error.contains(part)) << result.error.toStdString();
    }
}

// A picture carried inside an SVG is counted with it: a small SVG cannot
// bring a large picture past the budget.
TEST(CraftedImages, PicturesInsideAnSvgCountTowardsItsMemory) {
    const std::string bomb = pngBombDataUrl(5600, 5600);
    const ImageSource source = readImageSource(svgDataUrl(
        std::string(kSvgOpen) + "<image width=\"40\" height=\"40\" xlink:href=\"" + bomb + "\"/></svg>"));
    ASSERT_TRUE(source.ok()) << source.error.toStdString();
    EXPECT_EQ(source.decodedBytes(), 40 * 40 * 4 + 5600LL * 5600 * 4);
    const auto budget = std::make_shared<ImageBudget>(5600LL * 5600 * 4);
    const ImageLoadResult refused = decodeImageSource(source, budget);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(budget->used(), 0);
}

// What is within the limits decodes, whatever the reader's own defaults and
// whatever the type says.
TEST(CraftedImages, LargeButAllowedAndMislabelledPicturesDecode) {
    const ImageLoadResult large = decodeImageDataUrl(pngBombDataUrl(6000, 6000));
    ASSERT_TRUE(large.ok()) << large.error.toStdString();
    EXPECT_EQ(large.image.size(), QSize(6000, 6000));
    EXPECT_EQ(large.image.pixelColor(5999, 5999), QColor(Qt::black));

    const QByteArray png = encodeImage(solidImage(6, 3, Qt::blue), "png");
    const ImageLoadResult mislabelled = decodeImageDataUrl(encodeDataUrl(png, "image/svg+xml"));
    ASSERT_TRUE(mislabelled.ok()) << mislabelled.error.toStdString();
    EXPECT_EQ(mislabelled.image.size(), QSize(6, 3));

    const ImageLoadResult manageable = decodeImageDataUrl(svgDataUrl(testing::manyCircles(400, 3000)));
    EXPECT_TRUE(manageable.ok()) << manageable.error.toStdString();
}

// Sixteen pictures of a few kilobytes each decode into 125 MB: together
// they pass the budget, and the ones past it are refused saying so. The
// memory comes back when the last copy of a picture goes.
TEST(CraftedImages, PicturesDecodedTogetherStayWithinTheirBudget) {
    const auto budget = std::make_shared<ImageBudget>(kImageBudgetBytes);
    std::vector<QImage> held;
    std::vector<QString> refused;
    for (int i = 0; i < 16; ++i) {
        ImageLoadResult result = decodeImageDataUrl(pngBombDataUrl(5600, 5600, std::to_string(i)), budget);
        if (result.ok()) held.push_back(std::move(result.image));
        else refused.push_back(result.error);
        EXPECT_LE(budget->used(), budget->limit());
    }
    const qint64 each = 5600LL * 5600 * 4;
    EXPECT_EQ(held.size(), static_cast<std::size_t>(kImageBudgetBytes / each));
    ASSERT_EQ(refused.size(), 16 - held.size());
    EXPECT_TRUE(refused[0].contains("5600 x 5600 pixels, which takes 120 MB decoded")) << refused[0].toStdString();
    EXPECT_TRUE(refused[0].contains("of the 1024 MB all pictures may take together")) << refused[0].toStdString();
    EXPECT_EQ(budget->used(), static_cast<qint64>(held.size()) * each);

    // A copy shares the pixels and the count; only the last one gives them back.
    QImage copy = held[0];
    const uchar* pixels = held[0].constBits();
    held.erase(held.begin());
    EXPECT_EQ(copy.constBits(), pixels);
    EXPECT_EQ(budget->used(), static_cast<qint64>(held.size() + 1) * each);
    held.clear();
    EXPECT_EQ(budget->used(), each);
    copy = QImage();
    EXPECT_EQ(budget->used(), 0);
    EXPECT_TRUE(decodeImageDataUrl(pngBombDataUrl(5600, 5600, "again"), budget).ok());
}

}  // namespace
}  // namespace rigwell
