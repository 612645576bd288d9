// The packed Spine package is built on many threads: the pictures read
// while the skeleton is built, the skeleton files written beside the pages,
// the pictures placed side by side and the pages encoded largest first.
// Whatever the threads do, the package is the one a single processor
// writes; its pages are PNGs FFmpeg reads to the same pixels as libpng; and
// a picture only a left-out attachment holds, read early for nothing, fails
// nothing.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "io/ProjectFile.h"
#include "io/ZipArchiveTestReading.h"
#include "media/PngReading.h"
#include "media/SpineGamePackage.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"

using namespace rigwell;

namespace {

// A part of `width` x `height` with a margin of its own, drawn with soft
// edges and half-transparent strokes, so stripping, turning and the
// straight alpha of faint pixels all show in the pages.
QImage part(int index, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int mx = 1 + index % 7, my = 2 + index % 5;
    QLinearGradient ramp(0, 0, width, height);
    ramp.setColorAt(0, QColor::fromHsv(index * 37 % 360, 160, 230));
    ramp.setColorAt(1, QColor::fromHsv((index * 37 + 60) % 360, 220, 120, 200));
    painter.setBrush(ramp);
    painter.setPen(QPen(QColor(20, 20, 60, 90), 3));
    painter.drawEllipse(QRectF(mx, my, width - 2 * mx - 1, height - 2 * my - 1));
    return image;
}

// Parts of many sizes (wide and tall, some larger than a small page), one
// used under two names, each on a slot of its own.
ProjectDocument manyParts() {
    Stores stores;
    Bone root;
    root.name = "root";
    const BoneId rootId = stores.skeleton.addBone(root).id;
    const auto sizeOf = [](int i) { return QSize(12 + (i * 53) % 150, 10 + (i * 31) % 90); };
    std::vector<SharedText> pictures;
    for (int i = 0; i < 24; ++i) {
        // The image "part 17" is the picture of "part 5" under a second name.
        const int picture = i == 17 ? 5 : i;
        const QSize size = sizeOf(picture);
        pictures.push_back(picture == i ? rigwell::testing::pngDataUrl(part(i, size.width(), size.height()))
                                        : pictures[static_cast<std::size_t>(picture)]);
        const SlotId slot = stores.slots.addSlot(rootId, "slot " + std::to_string(i)).id;
        Attachment a;
        a.name = "part " + std::to_string(i);
        a.imagePath = a.name + ".png";
        a.imageData = pictures.back();
        a.width = size.width();
        a.height = size.height();
        a.x = i * 3;
        stores.slots.addAttachment(slot, a);
        stores.slots.setSlotAttachment(slot, a.name);
    }
    return buildProjectDocument(stores);
}

#if defined(__linux__)
// Runs `work` with this thread (and so every thread it starts) on one processor.
template <class Work>
auto onOneProcessor(const Work& work) {
    cpu_set_t all, one;
    sched_getaffinity(0, sizeof all, &all);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    sched_setaffinity(0, sizeof one, &one);
    auto result = work();
    sched_setaffinity(0, sizeof all, &all);
    return result;
}
#endif

struct WorkCase {
    const char* label;
    SpineExportSettings settings;
};

SpineExportSettings with(int maxPage, bool rotate, bool strip, bool pma, double scale) {
    SpineExportSettings s;
    s.maxPageSize = maxPage;
    s.rotate = rotate;
    s.stripWhitespace = strip;
    s.premultipliedAlpha = pma;
    s.scale = scale;
    s.format = SpineSkeletonFormat::Both;
    return s;
}

class GamePackageWork : public ::testing::TestWithParam<WorkCase> {};

TEST_P(GamePackageWork, ManyThreadsWriteWhatOneWritesAndFfmpegReadsThePagesAsLibpngDoes) {
    const ProjectDocument document = manyParts();
    const SpineExportSettings& settings = GetParam().settings;
    const std::chrono::system_clock::time_point when{};
    const auto all = buildGameSpinePackage(document, settings, when);
    ASSERT_TRUE(all.ok()) << all.error();
#if defined(__linux__)
    const auto one = onOneProcessor([&] { return buildGameSpinePackage(document, settings, when); });
    ASSERT_TRUE(one.ok()) << one.error();
    EXPECT_TRUE(one.value().bytes == all.value().bytes) << "the package differs on one processor";
#endif
    // Built again on all processors: the same bytes.
    const auto again = buildGameSpinePackage(document, settings, when);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.value().bytes == all.value().bytes);

    int pages = 0;
    for (const auto& entry : rigwell::testing::readZip(all.value().bytes)) {
        if (!entry.name.ends_with(".png")) continue;
        SCOPED_TRACE(entry.name);
        ++pages;
        const QByteArray png(entry.data.data(), static_cast<qsizetype>(entry.data.size()));
        std::vector<unsigned char> byFfmpeg;
        int width = 0, height = 0;
        ASSERT_EQ(rigwell::testing::decodePngWithFfmpeg(png, 4, byFfmpeg, &width, &height), "");
        const QImage byLibpng = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(byLibpng.size(), QSize(width, height));
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            wrong += std::memcmp(byLibpng.constScanLine(y), byFfmpeg.data() + static_cast<std::size_t>(4 * width * y),
                                 static_cast<std::size_t>(4 * width)) != 0;
        EXPECT_EQ(wrong, 0) << "rows of " << height;
    }
    EXPECT_EQ(pages, static_cast<int>(all.value().report.pages.size()));
    if (settings.maxPageSize <= 128) {
        EXPECT_GT(pages, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, GamePackageWork,
                         ::testing::Values(WorkCase{"defaults", with(2048, true, true, false, 1)},
                                           WorkCase{"small_pages", with(128, true, true, false, 1)},
                                           WorkCase{"premultiplied_small_pages", with(128, true, true, true, 1)},
                                           WorkCase{"whole_unturned", with(256, false, false, false, 1)},
                                           WorkCase{"half_scale", with(64, true, true, false, 0.5)}),
                         [](const ::testing::TestParamInfo<WorkCase>& info) { return std::string(info.param.label); });

// An attachment whose slot hangs from no bone is left out of the package;
// its text, which holds no picture, is read with the others all the same,
// and the package is the one written without it.
TEST(GamePackagePictures, APictureOnlyALeftOutAttachmentHoldsFailsNothing) {
    const ProjectDocument document = manyParts();
    ProjectDocument withStray = document;
    Slot stray;
    stray.id = 900;
    stray.boneId = 901;  // no such bone
    stray.name = "stray";
    withStray.slots->push_back(stray);
    Attachment broken;
    broken.slotId = stray.id;
    broken.name = "broken";
    broken.imageData = makeSharedText("data:image/png;base64,YWJj");
    broken.width = broken.height = 10;
    withStray.attachments->push_back(broken);

    const std::chrono::system_clock::time_point when{};
    const auto plain = buildGameSpinePackage(document, SpineExportSettings{}, when);
    const auto stray_ = buildGameSpinePackage(withStray, SpineExportSettings{}, when);
    ASSERT_TRUE(plain.ok()) << plain.error();
    ASSERT_TRUE(stray_.ok()) << stray_.error();
    EXPECT_TRUE(stray_.value().bytes == plain.value().bytes);

    // The same text on a drawn slot fails the package, naming the picture.
    ProjectDocument drawn = withStray;
    drawn.attachments->back().slotId = document.slots->front().id;
    const auto failed = buildGameSpinePackage(drawn, SpineExportSettings{}, when);
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("image \"broken\" cannot be read"), std::string::npos) << failed.error();
}

// The skeleton is built beside the pictures' reading; its failure is told
// first, as when one came after the other, and nothing is written.
TEST(GamePackagePictures, FailuresAreToldInTheOrderOfTheSteps) {
    struct Failing {
        const char* label;
        bool noFrameRate;
        bool brokenPicture;
        bool binaryFails;
        const char* told;
    };
    for (const Failing& f : {Failing{"frame rate", true, false, false, "the frame rate must be positive"},
                             Failing{"frame rate and picture", true, true, true, "the frame rate must be positive"},
                             Failing{"picture", false, true, true, "image \"part 3\" cannot be read"},
                             Failing{"binary form", false, false, true, "the binary skeleton cannot be written"}}) {
        SCOPED_TRACE(f.label);
        ProjectDocument document = manyParts();
        if (f.noFrameRate) document.fps = 0;
        if (f.brokenPicture) (*document.attachments)[3].imageData = makeSharedText("data:image/png;base64,YWJj");
        if (f.binaryFails) document.bones->front().name = "smile \xF0\x9F\x98\x80";
        SpineExportSettings settings;
        settings.format = SpineSkeletonFormat::Both;
        const auto built = buildGameSpinePackage(document, settings);
        ASSERT_FALSE(built.ok());
        EXPECT_NE(built.error().find(f.told), std::string::npos) << built.error();
    }
}

}  // namespace
