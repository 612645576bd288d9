// Spine skeletons and atlases read into project documents: the pictures cut
// from the pages, and the refusals that name what is wrong.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <string>
#include <vector>

#include "io/SpineImport.h"
#include "media/SpineImportPackage.h"
#include "render/ImageDecoder.h"

namespace rigwell {
namespace {

void writeText(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// Pixels that differ from each other everywhere, with a see-through margin
// of `margin` pixels so stripping has something to take off.
QImage picture(int w, int h, int seed, int margin = 0) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= margin && y >= margin && x < w - margin && y < h - margin;
            image.setPixel(x, y, inside ? qRgba((x * 31 + seed) % 256, (y * 17 + seed) % 256, seed, 255) : 0);
        }
    return image;
}

constexpr const char* kSkeleton = R"({
 "bones": [{"name": "root"}],
 "slots": [{"name": "a", "bone": "root", "attachment": "plain"}, {"name": "b", "bone": "root"}],
 "skins": [{"name": "default", "attachments": {
   "a": {"plain": {"width": 10, "height": 6}, "turned": {"width": 12, "height": 5}},
   "b": {"stripped": {"width": 14, "height": 10}, "both": {"width": 9, "height": 11}}}}]
})";

TEST(SpineImportPackage, RegionsTurnedOrStrippedOnTheirPagesComeBackAsTheWholePictures) {
    QTemporaryDir dir;
    const QImage plain = picture(10, 6, 1), turned = picture(12, 5, 2), stripped = picture(14, 10, 3, 2),
                 both = picture(9, 11, 4, 1);
    // The packed pages as the runtime reads them: a turned region lies a
    // quarter turn counter-clockwise (its top edge along the page's left), a
    // stripped one keeps only its opaque part, offset from the whole image's
    // left and bottom edges.
    QImage page1(32, 32, QImage::Format_ARGB32), page2(16, 16, QImage::Format_ARGB32);
    page1.fill(Qt::magenta);
    page2.fill(Qt::magenta);
    {
        QPainter p(&page1);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(1, 1, plain);
        p.drawImage(12, 1, turned.transformed(QTransform().rotate(-90)));  // covers 5 x 12
        p.drawImage(1, 14, stripped.copy(2, 2, 10, 6));
    }
    {
        QPainter p(&page2);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, both.copy(1, 1, 7, 9).transformed(QTransform().rotate(-90)));  // covers 9 x 7
    }
    ASSERT_TRUE(page1.save(dir.filePath("one.png")));
    ASSERT_TRUE(page2.save(dir.filePath("two.png")));
    writeText(dir.filePath("rig.json"), kSkeleton);
    writeText(dir.filePath("rig.atlas"),
              "one.png\nsize: 32,32\nfilter: Linear,Linear\nplain\n  bounds: 1,1,10,6\nturned\n  bounds: 12,1,12,5\n"
              "  rotate: 90\nstripped\n  bounds: 1,14,10,6\n  offsets: 2,2,14,10\n\n"
              "two.png\nsize: 16,16\nboth\n  bounds: 0,0,7,9\n  offsets: 1,1,9,11\n  rotate: 90\n");
    auto imported = importSpineSkeleton(dir.filePath("rig.json").toStdString());
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ(imported.value().pages, 2u);
    const std::vector<std::pair<std::string, QImage>> expected = {
        {"plain", plain}, {"turned", turned}, {"stripped", stripped}, {"both", both}};
    const auto& attachments = *imported.value().document.attachments;
    ASSERT_EQ(attachments.size(), expected.size());
    for (const auto& [name, image] : expected) {
        const auto it = std::find_if(attachments.begin(), attachments.end(), [&](const Attachment& a) { return a.name == name; });
        ASSERT_NE(it, attachments.end()) << name;
        ASSERT_TRUE(it->imageData) << name;
        const ImageLoadResult decoded = decodeImageDataUrl(*it->imageData);
        ASSERT_TRUE(decoded.ok()) << name;
        const QImage got = decoded.image.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(got.size(), image.size()) << name;
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = image.pixel(x, y);
                if (qAlpha(a) != qAlpha(b) || (qAlpha(b) != 0 && a != b)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << name;
    }
}

// One skeleton or atlas fault, and the words the refusal must hold.
struct Malformed {
    const char* what;
    std::string skeleton;
    std::string atlas;
    std::vector<std::string> mentions;
};

const std::string kAtlas = "p.png\nsize: 16,16\nr\n  bounds: 0,0,4,4\n";
std::string withRegion(const std::string& attachment) {
    return R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
               "skins": [{"name": "default", "attachments": {"s": {"r": )" + attachment + "}}}]}";
}

class SpineImportRefusal : public ::testing::TestWithParam<Malformed> {};

TEST_P(SpineImportRefusal, NamesTheMemberOrRegionAndGivesNoDocument) {
    const Malformed& c = GetParam();
    QTemporaryDir dir;
    writeText(dir.filePath("skeleton.json"), c.skeleton);
    writeText(dir.filePath("skeleton.atlas"), c.atlas);
    ASSERT_TRUE(QImage(16, 16, QImage::Format_ARGB32).save(dir.filePath("p.png")));
    auto imported = importSpineSkeleton(dir.filePath("skeleton.json").toStdString());
    ASSERT_FALSE(imported) << c.what;
    for (const std::string& word : c.mentions)
        EXPECT_NE(imported.error().find(word), std::string::npos) << c.what << ": " << imported.error();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpineImportRefusal,
    ::testing::Values(
        Malformed{"not JSON", "{\"bones\": [", kAtlas, {"skeleton file"}},
        Malformed{"no bones", "{}", kAtlas, {"bones"}},
        Malformed{"bones not a list", R"({"bones": {"name": "root"}})", kAtlas, {"bones", "expected an array"}},
        Malformed{"a bone without a name", R"({"bones": [{"x": 1}]})", kAtlas, {"bones[0].name"}},
        Malformed{"a parent that comes later", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", kAtlas,
                  {"bones[0].parent", "\"b\""}},
        Malformed{"two bones of one name", R"({"bones": [{"name": "a"}, {"name": "a"}]})", kAtlas, {"bones[1].name"}},
        Malformed{"a number that is text", R"({"bones": [{"name": "a", "rotation": "ten"}]})", kAtlas,
                  {"bones[0].rotation", "expected a number"}},
        Malformed{"an unknown inheritance", R"({"bones": [{"name": "a", "transform": "sideways"}]})", kAtlas,
                  {"bones[0].transform", "sideways"}},
        Malformed{"a slot on no bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})", kAtlas,
                  {"slots[0].bone", "\"b\""}},
        Malformed{"a skin for no slot",
                  R"({"bones": [{"name": "a"}], "skins": [{"name": "default", "attachments": {"x": {}}}]})", kAtlas,
                  {"skins[0].attachments.x", "no slot"}},
        Malformed{"a timeline of no bone",
                  R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"leg": {"rotate": []}}}}})", kAtlas,
                  {"animations.run.bones.leg"}},
        Malformed{"keys out of order",
                  R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"time": 1}, {"time": 0.5}]}}}}})",
                  kAtlas, {"animations.run.bones.a.rotate[1].time"}},
        Malformed{"a curve word",
                  R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"curve": "smooth"}, {"time": 1}]}}}}})",
                  kAtlas, {"rotate[0].curve", "smooth"}},
        Malformed{"a Bezier too short",
                  R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"translate": [{"curve": [0, 0, 1, 1]}, {"time": 1}]}}}}})",
                  kAtlas, {"translate[0].curve", "8 numbers"}},
        Malformed{"a region the atlas lacks", withRegion(R"({"path": "gone"})"), kAtlas, {"\"gone\"", "s.r"}},
        Malformed{"a region off its page", withRegion("{}"), "p.png\nsize: 16,16\nr\n  bounds: 10,10,8,8\n",
                  {"line 3", "\"r\"", "outside its page"}},
        Malformed{"a region turned oddly", withRegion("{}"), "p.png\nsize: 16,16\nr\n  bounds: 0,0,4,4\n  rotate: 45\n",
                  {"line 5", "45 degrees"}},
        Malformed{"a bounds that is not numbers", withRegion("{}"), "p.png\nsize: 16,16\nr\n  bounds: 0,0,four,4\n",
                  {"line 4", "bounds", "four"}},
        Malformed{"offsets larger than the whole", withRegion("{}"),
                  "p.png\nsize: 16,16\nr\n  bounds: 0,0,4,4\n  offsets: 2,2,5,5\n", {"\"r\"", "whole image"}},
        Malformed{"a page of another size", withRegion("{}"), "p.png\nsize: 32,32\nr\n  bounds: 0,0,4,4\n",
                  {"page \"p.png\"", "32 x 32"}},
        Malformed{"a page that is missing", withRegion("{}"), "q.png\nsize: 16,16\nr\n  bounds: 0,0,4,4\n",
                  {"page \"q.png\""}},
        Malformed{"a later Spine version", R"({"skeleton": {"spine": "4.2.1"}, "bones": [{"name": "a"}]})", kAtlas,
                  {"skeleton.spine", "4.2.1"}}),
    [](const ::testing::TestParamInfo<Malformed>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A skeleton of two bones under an IK constraint, with a mesh "m" (`mesh`
// gives members read before, so in place of, its own) and a linked mesh "l" on its slot, and
// `animation` as its one animation.
std::string withRig(const std::string& mesh, const std::string& animation = "{}", const std::string& ik = "") {
    const std::string base = R"("type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "hull": 4,
                                "triangles": [0, 1, 2, 2, 3, 0], "vertices": [0, 0, 4, 0, 4, 4, 0, 4])";
    return R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root"}, {"name": "b", "parent": "a"}],
               "slots": [{"name": "s", "bone": "a"}],
               "ik": [)" + (ik.empty() ? std::string(R"({"name": "k", "bones": ["a", "b"], "target": "root"})") : ik) +
           R"(],
               "skins": [{"name": "default", "attachments": {"s": {
                 "m": {)" + (mesh.empty() ? "" : mesh + ", ") + base + R"(},
                 "l": {"type": "linkedmesh", "parent": "m", "path": "r", "timelines": false},
                 "r": {"width": 4, "height": 4}}}}],
               "animations": {"run": )" + animation + "}}";
}

INSTANTIATE_TEST_SUITE_P(
    Rigs, SpineImportRefusal,
    ::testing::Values(
        Malformed{"a triangle past the vertices", withRig(R"("triangles": [0, 1, 2, 2, 3, 4])"), kAtlas,
                  {"attachments.s.m.triangles[5]", "past the mesh's 4 vertices"}},
        Malformed{"a triangle index that is not whole", withRig(R"("triangles": [0, 1, 2.5])"), kAtlas,
                  {"attachments.s.m.triangles[2]", "whole number"}},
        Malformed{"uvs of an odd length", withRig(R"("uvs": [0, 0, 1, 0, 1, 1, 0])"), kAtlas,
                  {"attachments.s.m.uvs", "7 numbers"}},
        Malformed{"uvs not matching the weighted vertices",
                  withRig(R"("uvs": [0, 0, 1, 0, 1, 1], "vertices": [1, 1, 0, 0, 1, 1, 1, 4, 0, 1])"), kAtlas,
                  {"attachments.s.m.vertices", "end after 2 of the uvs' 3 vertices"}},
        Malformed{"weights naming a missing bone",
                  withRig(R"("vertices": [1, 0, 0, 0, 1, 1, 1, 4, 0, 1, 1, 7, 4, 4, 1, 1, 2, 0, 4, 1])"), kAtlas,
                  {"attachments.s.m.vertices[11]", "no bone 7", "3 bones"}},
        Malformed{"a vertex following no bone", withRig(R"("vertices": [0, 1, 1, 0, 0, 1])"), kAtlas,
                  {"attachments.s.m.vertices[0]", "how many bones vertex 0"}},
        Malformed{"a hull past the vertices", withRig(R"("hull": 5)"), kAtlas, {"attachments.s.m.hull", "0 to 4"}},
        Malformed{"an edge not on a vertex", withRig(R"("edges": [0, 3])"), kAtlas,
                  {"attachments.s.m.edges[1]", "twice a vertex index"}},
        Malformed{"a mesh of a negative height", withRig(R"("height": -4)"), kAtlas,
                  {"attachments.s.m.height", "a size from 0"}},
        Malformed{"a mesh without triangles", withRig(R"("triangles": null)"), kAtlas,
                  {"attachments.s.m.triangles", "needs its triangles"}},
        Malformed{"a linked mesh of no mesh",
                  std::string(withRig("")).replace(withRig("").find(R"("parent": "m")"), 13, R"("parent": "q")"), kAtlas,
                  {"attachments.s.l.parent", "no mesh \"q\""}},
        Malformed{"a linked mesh of a region",
                  std::string(withRig("")).replace(withRig("").find(R"("parent": "m")"), 13, R"("parent": "r")"), kAtlas,
                  {"attachments.s.l.parent", "\"r\" is not a mesh"}},
        Malformed{"an IK bone that is not there", withRig("", "{}", R"({"name": "k", "bones": ["a", "c"], "target": "root"})"),
                  kAtlas, {"ik[0].bones[1]", "no bone named \"c\""}},
        Malformed{"an IK target that is not there", withRig("", "{}", R"({"name": "k", "bones": ["a"], "target": "c"})"),
                  kAtlas, {"ik[0].target", "\"c\""}},
        Malformed{"an IK bend that is not true or false",
                  withRig("", "{}", R"({"name": "k", "bones": ["a"], "target": "root", "bendPositive": 1})"), kAtlas,
                  {"ik[0].bendPositive", "expected true or false"}},
        Malformed{"two IK constraints of one name",
                  withRig("", "{}", R"({"name": "k", "bones": ["a"], "target": "root"}, {"name": "k", "bones": ["b"], "target": "root"})"),
                  kAtlas, {"ik[1].name", "\"k\""}},
        Malformed{"IK keys of no constraint", withRig("", R"({"ik": {"leg": [{"mix": 0}]}})"), kAtlas,
                  {"animations.run.ik.leg", "no IK constraint named \"leg\""}},
        Malformed{"an IK curve of one value", withRig("", R"({"ik": {"k": [{"curve": [0, 1, 0.5, 0]}, {"time": 1}]}})"),
                  kAtlas, {"animations.run.ik.k[0].curve", "8 numbers"}},
        Malformed{"IK keys out of order", withRig("", R"({"ik": {"k": [{"time": 1}, {"time": 0.5}]}})"), kAtlas,
                  {"animations.run.ik.k[1].time", "time order"}},
        Malformed{"deform offsets past the vertices",
                  withRig("", R"({"attachments": {"default": {"s": {"m": {"deform": [{"offset": 6, "vertices": [1, 2, 3]}]}}}}})"),
                  kAtlas, {"animations.run.attachments.default.s.m.deform[0].vertices", "run past the mesh's 8"}},
        Malformed{"deform keys of a region",
                  withRig("", R"({"attachments": {"default": {"s": {"r": {"deform": [{"time": 0}]}}}}})"), kAtlas,
                  {"animations.run.attachments.default.s.r.deform", "\"r\" is not a mesh"}},
        Malformed{"deform keys of no slot",
                  withRig("", R"({"attachments": {"default": {"t": {"m": {"deform": [{"time": 0}]}}}}})"), kAtlas,
                  {"animations.run.attachments.default.t", "no slot named \"t\""}},
        Malformed{"a deform offset that is not whole",
                  withRig("", R"({"attachments": {"default": {"s": {"m": {"deform": [{"offset": 0.5, "vertices": [1]}]}}}}})"),
                  kAtlas, {"deform[0].offset", "whole number"}},
        Malformed{"a mesh whose picture the atlas lacks", withRig(R"("path": "gone")"), kAtlas, {"\"gone\"", "s.m"}}),
    [](const ::testing::TestParamInfo<Malformed>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Keys' times and the rate they are placed on.
TEST(SpineImportFrames, TheLowestRateThatHoldsEveryKeyIsChosen) {
    struct Case {
        std::vector<double> times;
        std::optional<int> rate;
    };
    const std::vector<Case> cases = {
        {{0, 0.5, 1}, 24},
        {{0, 1.0 / 24, 0.375}, 24},
        {{0, 0.04, 0.2}, 25},
        {{0, 0.0333, 0.1667}, 30},  // four decimals, within half a millisecond
        {{0, 1.0 / 60}, 60},
        {{0, 0.0083}, 120},
        {{0, 0.0137}, std::nullopt},
        {{}, 24},
    };
    for (const Case& c : cases) EXPECT_EQ(spineFrameRate(c.times), c.rate) << ::testing::PrintToString(c.times);
}

TEST(SpineImportFrames, KeysThatFitNoRateAreListedOnTheNearestFrameOfThirty) {
    auto read = readSpineSkeletonJson(
        R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"value": 1}, {"time": 0.1137, "value": 5}, {"time": 0.5, "value": 9}]}}}}})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value().fps, 30);
    ASSERT_EQ(read.value().moved.size(), 1u);
    EXPECT_NE(read.value().moved[0].name.find("rotate[1]"), std::string::npos);
    const TrackKeys* keys = (*read.value().document.animations)[0].tracks.find({TrackKind::BoneRotate, 1});
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 3u);
    EXPECT_EQ(std::next(keys->begin())->first, 3);  // 0.1137 s at 30 fps
    // --fps places the same keys on its own frames.
    auto at60 = readSpineSkeletonJson(
        R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"time": 0.5, "value": 9}]}}}}})",
        {60});
    ASSERT_TRUE(at60);
    EXPECT_EQ(at60.value().fps, 60);
    EXPECT_TRUE((*at60.value().document.animations)[0].tracks.find({TrackKind::BoneRotate, 1})->count(30));
}

TEST(SpineImportNotes, WhatTheProjectCannotHoldIsListedByKindAndName) {
    auto read = readSpineSkeletonJson(R"({
      "bones": [{"name": "a", "color": "ff0000ff"}],
      "slots": [{"name": "s", "bone": "a", "color": "ff000080", "blend": "additive"}],
      "transform": [{"name": "aim", "bones": ["a"], "target": "a"}],
      "path": [{"name": "rail"}],
      "skins": [{"name": "default", "attachments": {"s": {"clip": {"type": "clipping"}}}},
                {"name": "red", "attachments": {}}],
      "events": {"step": {}},
      "animations": {"run": {"events": [{"name": "step"}], "deform": {}, "bones": {"a": {"translatex": []}}}}
    })");
    ASSERT_TRUE(read) << read.error();
    std::string listed;
    for (const SpineImportNote& n : read.value().unsupported) listed += n.kind + " | " + n.name + "\n";
    for (const char* expected : {"bone colour | bones[0] \"a\"", "transform constraint | transform[0] \"aim\"",
                                 "path constraint | path[0] \"rail\"", "clipping attachment | skins[0].attachments.s.clip",
                                 "skin | skins[1] \"red\"", "event | events.step",
                                 "events timeline | animations.run.events",
                                 "deform timeline | animations.run.deform",
                                 "translatex timeline | animations.run.bones.a.translatex"})
        EXPECT_NE(listed.find(expected), std::string::npos) << expected << "\nin:\n" << listed;
}

}  // namespace
}  // namespace rigwell

namespace rigwell {
namespace {

// The runtime shows no attachment for a name the skin lacks (or one of a
// kind not imported); so does the project, and the change is listed.
TEST(SpineImportNotes, NamesOfAttachmentsNotImportedShowNothing) {
    auto read = readSpineSkeletonJson(R"({
      "bones": [{"name": "a"}],
      "slots": [{"name": "s", "bone": "a", "attachment": "ghost"}, {"name": "t", "bone": "a", "attachment": "m"}],
      "skins": [{"name": "default", "attachments": {"s": {"real": {}}, "t": {"m": {"type": "path"}}}}],
      "animations": {"run": {"slots": {"s": {"attachment": [{"name": "real"}, {"time": 0.5, "name": "ghost"}]}}}}
    })");
    ASSERT_TRUE(read) << read.error();
    const auto& slots = *read.value().document.slots;
    EXPECT_FALSE(slots[0].attachmentName);
    EXPECT_FALSE(slots[1].attachmentName);
    const TrackKeys* keys = (*read.value().document.animations)[0].tracks.find({TrackKind::SlotAttachment, 1});
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->at(0).value.name, std::optional<std::string>("real"));
    EXPECT_FALSE(keys->at(12).value.name);
    std::string moved;
    for (const SpineImportNote& n : read.value().moved) moved += n.name + "\n";
    EXPECT_NE(moved.find("slots[0].attachment \"ghost\""), std::string::npos) << moved;
    EXPECT_NE(moved.find("slots[1].attachment \"m\""), std::string::npos) << moved;
    EXPECT_NE(moved.find("animations.run.slots.s.attachment[1]"), std::string::npos) << moved;
}

}  // namespace
}  // namespace rigwell
