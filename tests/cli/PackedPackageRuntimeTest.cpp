// The packed Spine package (texture pages, stripped and turned regions, the
// binary skeleton) written by `rigwell-cli export-spine`, loaded by the real
// Spine 4.1 runtime (tests/cli/package-in-runtime.mjs): every region's world
// corners must agree with `rigwell-cli pose` and with the unpacked export,
// every region's pixels in its page with the source image's opaque part,
// and the JSON and binary skeletons must give the runtime the same data.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "io/ProjectFile.h"
#include "io/SpineExport.h"
#include "io/ZipArchiveTestReading.h"
#include "media/SpineGamePackage.h"
#include "model/BoneKeyTables.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"

using namespace rigwell;
using nlohmann::json;

namespace {

Keyframe key(double x, double y, double rotation) { return Keyframe(BonePose{x, y, rotation, 1, 1}); }

// A picture with a transparent margin around an opaque (or half-opaque) part.
QImage framed(int width, int height, QRect opaque, QColor color, bool gradient = false) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = opaque.top(); y <= opaque.bottom(); ++y)
        for (int x = opaque.left(); x <= opaque.right(); ++x) {
            QColor c = color;
            if (gradient) c.setAlpha(20 + (x * 37 + y * 11) % 230);
            // A pattern, so a region copied turned or shifted shows.
            c.setRed((color.red() + 13 * x + 7 * y) % 256);
            image.setPixelColor(x, y, c);
        }
    return image;
}

struct Picture {
    const char* name;
    QImage image;
    double x, y, rotation;
    const char* format = "png";  // the attachment's file; a JPEG's pixels are what it decodes to
};

SharedText dataUrlOf(const Picture& p) {
    const QByteArray bytes = rigwell::testing::encodeImage(p.image, p.format, 90);
    return makeSharedText(rigwell::testing::encodeDataUrl(bytes, std::string(p.format) == "png" ? "image/png" : "image/jpeg"));
}

// What the package should show of the picture: its decoded file.
QImage decodedOf(const Picture& p) {
    const QByteArray bytes = rigwell::testing::encodeImage(p.image, p.format, 90);
    return QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
}

// The pictures: wide and tall shapes in margins (the packer turns some),
// one whole, one fully transparent, one half transparent, one used twice,
// one wider than a small page, and a JPEG photo (packed as its decoded pixels).
std::vector<Picture> pictures() {
    return {
        {"wide", framed(64, 24, QRect(2, 2, 60, 20), QColor(200, 40, 40)), 10, -5, 15},
        {"wide two", framed(64, 24, QRect(1, 3, 60, 20), QColor(40, 200, 40)), -8, 4, -30},
        {"tall", framed(24, 64, QRect(3, 1, 20, 60), QColor(40, 40, 200)), 0, 12, 0},
        {"whole", framed(16, 16, QRect(0, 0, 16, 16), QColor(120, 120, 0)), 4, 4, 45},
        {"blank", framed(10, 10, QRect(), QColor(0, 0, 0)), 0, 0, 0},
        {"glass", framed(20, 12, QRect(4, 2, 13, 9), QColor(90, 160, 220), true), -3, 7, 80},
        {"banner", framed(300, 40, QRect(5, 5, 290, 30), QColor(250, 200, 10)), 0, -20, 0},
        {"photo", framed(30, 20, QRect(0, 0, 30, 20), QColor(30, 90, 60)), 6, -6, -10, "jpg"},
    };
}

// Three bones in a chain and one more at the top, a slot per picture, the tall picture also under a second
// name; a walk that moves and turns the bones and swaps one slot.
void buildRig(Stores& stores) {
    Bone root;
    root.name = "root";
    root.x = 100;
    root.y = 50;
    const BoneId rootId = stores.skeleton.addBone(root).id;
    Bone arm;
    arm.name = "arm";
    arm.parentId = rootId;
    arm.x = 60;
    arm.rotation = 30;
    const BoneId armId = stores.skeleton.addBone(arm).id;
    Bone hand;
    hand.name = "hand";
    hand.parentId = armId;
    hand.x = 40;
    hand.rotation = -20;
    const BoneId handId = stores.skeleton.addBone(hand).id;
    // A second top-level bone: the binary form's one root is added above both.
    Bone prop;
    prop.name = "prop";
    prop.x = -40;
    prop.y = 30;
    prop.rotation = 10;
    const BoneId propId = stores.skeleton.addBone(prop).id;
    const BoneId owners[] = {rootId, armId, handId, propId};
    int i = 0;
    SlotId swapping = 0;
    for (const Picture& p : pictures()) {
        const SlotId slot = stores.slots.addSlot(owners[i % 4], std::string("slot ") + p.name).id;
        Attachment a;
        a.name = p.name;
        a.imagePath = std::string(p.name) + ".png";
        a.imageData = dataUrlOf(p);
        a.width = p.image.width();
        a.height = p.image.height();
        a.x = p.x;
        a.y = p.y;
        a.rotation = p.rotation;
        stores.slots.addAttachment(slot, a);
        if (std::string(p.name) == "tall") {
            a.name = "tall copy";
            a.x = 5;
            stores.slots.addAttachment(slot, a);
            swapping = slot;
        }
        stores.slots.setSlotAttachment(slot, std::string(p.name));
        ++i;
    }
    KeyframeTable keys;
    keys.set(rootId, {{0, key(100, 50, 0)}, {8, key(160, 20, 40)}, {16, key(100, 50, -25)}});
    keys.set(armId, {{0, key(60, 0, 30)}, {12, key(60, 0, 110)}});
    keys.set(propId, {{0, key(-40, 30, 10)}, {10, key(-10, 60, -50)}});
    SlotKeyTable swaps;
    swaps[swapping] = {{4, "tall copy"}, {10, "tall"}};
    stores.animation.setAnimations({Animation{"walk", 16, tracksFromTables(keys, swaps)}}, 0);
}

void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The package's entries, by name.
std::map<std::string, std::string> entriesOf(const QByteArray& zip) {
    std::map<std::string, std::string> out;
    for (auto& e : rigwell::testing::readZip(zip)) out[e.name] = std::move(e.data);
    return out;
}

// The source picture's straight RGBA at (x, y), premultiplied when asked.
std::array<int, 4> expectedPixel(const QImage& source, int x, int y, bool pma) {
    const QColor c = source.pixelColor(x, y);
    std::array<int, 4> out{c.red(), c.green(), c.blue(), c.alpha()};
    if (pma)
        for (int k = 0; k < 3; ++k) out[k] = static_cast<int>(std::lround(out[k] * c.alpha() / 255.0));
    return out;
}

// The picture's opaque bounds, found here from its pixels.
QRect opaqueOf(const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) r |= QRect(x, y, 1, 1);
    return r;
}

struct Case {
    const char* label;
    QStringList options;
    double scale;
    bool strip, rotate, pot, pma;
    int maxPage;
    bool binary, json;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

}  // namespace

class PackedPackageRuntime : public ::testing::TestWithParam<Case> {};

TEST_P(PackedPackageRuntime, RegionsSitAndLookAsUnpackedAndJsonEqualsBinary) {
    const Case& c = GetParam();
    Stores stores;
    buildRig(stores);
    QTemporaryDir dir;
    const QString project = dir.filePath("rig.json");
    ASSERT_TRUE(writeProjectFile(project.toStdString(), buildProjectDocument(stores)));

    // The unpacked package, as the export wrote it before packing.
    const Result<ProjectDocument> document = readProjectFile(project.toStdString());
    ASSERT_TRUE(document.ok());
    const auto plain = buildSpinePackage(document.value());
    ASSERT_TRUE(plain.ok()) << plain.error();
    const auto plainEntries = entriesOf(plain.value());
    ASSERT_TRUE(QDir(dir.path()).mkdir("plain"));
    writeFile(dir.filePath("plain/skeleton.json"), plainEntries.at("skeleton.json"));
    writeFile(dir.filePath("plain/atlas.atlas"), plainEntries.at("atlas.atlas"));

    const QString zip = dir.filePath("packed.zip");
    const CliRun exported = runCli(QStringList{"export-spine", project, zip} + c.options);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.out.find("filled"), std::string::npos) << exported.out;
    const auto entries = entriesOf(readFile(zip));
    EXPECT_EQ(entries.count("skeleton.json"), c.json ? 1u : 0u);
    EXPECT_EQ(entries.count("skeleton.skel"), c.binary ? 1u : 0u);
    ASSERT_TRUE(entries.count("atlas.atlas"));
    // Only the skeleton, the atlas and the pages.
    for (const auto& [name, data] : entries) {
        if (name == "skeleton.json" || name == "skeleton.skel" || name == "atlas.atlas") continue;
        EXPECT_TRUE(name.starts_with("atlas") && name.ends_with(".png")) << name;
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("packed"));
    for (const auto& [name, data] : entries) writeFile(dir.filePath("packed/" + QString::fromStdString(name)), data);

    const CliRun pose = runCli({"pose", project, "--animation", "walk"});
    ASSERT_EQ(pose.exitCode, 0) << pose.err;
    json request = {{"poses", {{"animations", {json::parse(pose.out)}}}}, {"compare", json::array()}};
    request["packages"].push_back({{"skeleton", dir.filePath("plain/skeleton.json").toStdString()},
                                   {"atlas", dir.filePath("plain/atlas.atlas").toStdString()},
                                   {"scale", 1}});
    for (const char* file : {"skeleton.json", "skeleton.skel"}) {
        if (!entries.count(file)) continue;
        request["packages"].push_back({{"skeleton", dir.filePath(QString("packed/") + file).toStdString()},
                                       {"atlas", dir.filePath("packed/atlas.atlas").toStdString()},
                                       {"scale", c.scale}});
    }
    if (c.json && c.binary) request["compare"].push_back({1, 2});
    const json result = rigwell::testing::runPackagesInRuntime(request, dir);
    ASSERT_FALSE(result.is_null());
    const json& packages = result["packages"];
    ASSERT_EQ(packages.size(), 1u + (c.json ? 1 : 0) + (c.binary ? 1 : 0));
    // Every frame shows a region in each of the eight slots.
    EXPECT_EQ(packages[0]["regions"], 16 * 8);

    // Corners: the unpacked export, then every packed skeleton.
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const json& p = packages[i];
        std::cout << c.label << " package " << i << ": " << p["regions"] << " regions, corners within "
                  << p["maxVertex"] << " of the pose, " << p["maxVertexVsFirst"] << " of the unpacked export " << p["maxVertexBySlot"] << "\n";
        EXPECT_TRUE(p["attachmentMismatches"].empty()) << p["attachmentMismatches"].dump();
        EXPECT_EQ(p["regions"], packages[0]["regions"]) << i;
        EXPECT_LT(p["maxVertex"].get<double>(), 0.05 * std::max(1.0, c.scale)) << i;
        if (i > 0) {
            EXPECT_LT(p["maxVertexVsFirst"].get<double>(), 0.05) << i;
        }
    }
    if (c.json && c.binary) {
        ASSERT_EQ(result["sameData"].size(), 1u);
        EXPECT_TRUE(result["sameData"][0]["differences"].empty()) << result["sameData"][0]["differences"].dump();
        // Both forms hold the common root above the two top-level bones.
        EXPECT_EQ(packages[1]["data"]["bones"][0]["name"], "root_2");
        // The comparison sees the whole data: the animation's keys are in it.
        EXPECT_EQ(packages[1]["data"]["animations"]["walk"]["timelines"].size(),
                  packages[2]["data"]["animations"]["walk"]["timelines"].size());
        EXPECT_GE(packages[1]["data"]["animations"]["walk"]["timelines"].size(), 5u);
    }

    // Regions: pages as the settings say, pixels as the source's opaque part.
    std::map<std::string, QImage> sources;
    for (const Picture& p : pictures()) sources[p.name] = decodedOf(p);
    sources["tall copy"] = sources["tall"];
    std::map<std::string, QImage> pages;
    bool anyRotated = false, anyStripped = false;
    const json& regions = packages[1]["regionList"];
    ASSERT_EQ(regions.size(), sources.size());
    for (const json& r : regions) {
        const std::string name = r["name"];
        SCOPED_TRACE(name);
        const int pageWidth = r["pageWidth"], pageHeight = r["pageHeight"];
        const int width = r["width"], height = r["height"];
        const int origWidth = r["originalWidth"], origHeight = r["originalHeight"];
        const int degrees = r["degrees"];
        EXPECT_EQ(r["pma"].get<bool>(), c.pma);
        if (c.pot) {
            EXPECT_EQ(pageWidth & (pageWidth - 1), 0) << pageWidth;
            EXPECT_EQ(pageHeight & (pageHeight - 1), 0) << pageHeight;
        }
        // Only a picture wider than a page makes a larger page.
        if (name != "banner" || c.maxPage >= 300 * c.scale) {
            EXPECT_LE(pageWidth, c.maxPage);
            EXPECT_LE(pageHeight, c.maxPage);
        }
        EXPECT_TRUE(degrees == 0 || (degrees == 90 && c.rotate)) << degrees;
        anyRotated = anyRotated || degrees == 90;
        const QImage& source = sources.at(name);
        EXPECT_EQ(origWidth, static_cast<int>(std::lround(source.width() * c.scale)));
        EXPECT_EQ(origHeight, static_cast<int>(std::lround(source.height() * c.scale)));
        if (c.scale != 1) continue;  // resampled pixels: the corners above tell
        // The region is the opaque part, measured here; the whole picture unstripped.
        const QRect opaque = opaqueOf(source);
        const QRect expected = !c.strip ? source.rect() : opaque.isEmpty() ? QRect(0, 0, 1, 1) : opaque;
        const int left = r["offsetX"], bottom = r["offsetY"];
        const QRect held(left, origHeight - bottom - height, width, height);
        EXPECT_EQ(held, expected);
        anyStripped = anyStripped || held != source.rect();

        const std::string pageName = r["page"];
        if (!pages.count(pageName)) {
            ASSERT_TRUE(entries.count(pageName)) << pageName;
            const std::string& png = entries.at(pageName);
            pages[pageName] = QImage::fromData(QByteArray(png.data(), static_cast<qsizetype>(png.size())), "PNG")
                                  .convertToFormat(QImage::Format_ARGB32);
        }
        const QImage& page = pages[pageName];
        ASSERT_EQ(page.width(), pageWidth);
        ASSERT_EQ(page.height(), pageHeight);
        // The runtime's texture coordinates of the image's corners: from
        // them, where each of the region's pixels lies on the page.
        const std::vector<double> uv = r["uvs"];
        const double tlx = uv[2] * pageWidth, tly = uv[3] * pageHeight;
        const double trx = uv[4] * pageWidth - tlx, try_ = uv[5] * pageHeight - tly;
        const double blx = uv[0] * pageWidth - tlx, bly = uv[1] * pageHeight - tly;
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double u = (x + 0.5) / width, v = (y + 0.5) / height;
                const int px = static_cast<int>(std::floor(tlx + u * trx + v * blx));
                const int py = static_cast<int>(std::floor(tly + u * try_ + v * bly));
                const QColor got = page.pixelColor(px, py);
                const auto want = expectedPixel(source, held.x() + x, held.y() + y, c.pma);
                const int gap = std::max({std::abs(got.red() - want[0]), std::abs(got.green() - want[1]),
                                          std::abs(got.blue() - want[2]), std::abs(got.alpha() - want[3])});
                // Premultiplying rounds once; straight pixels are copied as they are.
                if (gap > (c.pma ? 1 : 0) && (want[3] > 0 || got.alpha() != 0)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "of " << width * height << " pixels";
    }
    if (c.strip && c.scale == 1) {
        EXPECT_TRUE(anyStripped);
    }
    if (std::string(c.label) == "small pages") {
        EXPECT_TRUE(anyRotated) << "the case meant to turn regions turned none";
    }
    // More than one page when pages are small; the report counts them.
    std::size_t pageCount = 0;
    for (const auto& [name, data] : entries) pageCount += name.ends_with(".png");
    EXPECT_NE(exported.out.find(std::to_string(pageCount) + (pageCount == 1 ? " page" : " pages")), std::string::npos)
        << exported.out;
    if (c.maxPage < 128) {
        EXPECT_GT(pageCount, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PackedPackageRuntime,
    ::testing::Values(Case{"defaults", {}, 1, true, true, true, false, 2048, false, true},
                      Case{"both forms, premultiplied", {"--format", "both", "--pma"}, 1, true, true, true, true, 2048,
                           true, true},
                      Case{"whole images, any size", {"--no-strip", "--no-rotate", "--no-pot", "--format", "both"}, 1,
                           false, false, false, false, 2048, true, true},
                      Case{"half scale", {"--scale", "0.5", "--format", "both"}, 0.5, true, true, true, false, 2048, true,
                           true},
                      Case{"small pages", {"--max-page", "64", "--padding", "0", "--format", "binary"}, 1, true, true,
                           true, false, 64, true, false}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        for (char ch : std::string(info.param.label)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// A project without pictures is written exactly as the plain export writes it.
TEST(PackedPackage, AProjectWithoutImagesExportsAsBefore) {
    Stores stores;
    Bone hip;
    hip.name = "hip";
    hip.x = 10;
    const BoneId id = stores.skeleton.addBone(hip).id;
    stores.slots.addSlot(id, "empty");
    const ProjectDocument document = buildProjectDocument(stores);
    const auto before = buildSpinePackage(document, {});
    const auto packed = buildGameSpinePackage(document, SpineExportSettings{}, {});
    ASSERT_TRUE(before.ok() && packed.ok());
    EXPECT_EQ(packed.value().bytes, before.value());
    EXPECT_TRUE(packed.value().report.pages.empty());
}

// What the binary skeleton cannot hold fails the export, named, and nothing
// is written; the JSON package of the same project is written.
TEST(PackedPackage, ABinarySkeletonItCannotHoldFailsTheExportNamingWhy) {
    Stores stores;
    Bone bone;
    bone.name = "smile \xF0\x9F\x98\x80";
    stores.skeleton.addBone(bone);
    QTemporaryDir dir;
    const QString project = dir.filePath("emoji.json");
    ASSERT_TRUE(writeProjectFile(project.toStdString(), buildProjectDocument(stores)));
    const QString zip = dir.filePath("out.zip");
    const CliRun binary = runCli({"export-spine", project, zip, "--format", "both"});
    EXPECT_EQ(binary.exitCode, 1);
    EXPECT_NE(binary.err.find("the binary skeleton cannot be written: bones[0].name: "), std::string::npos) << binary.err;
    EXPECT_NE(binary.err.find("beyond U+FFFF"), std::string::npos) << binary.err;
    EXPECT_FALSE(QFile::exists(zip));
    const CliRun json = runCli({"export-spine", project, zip});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(QFile::exists(zip));
}
