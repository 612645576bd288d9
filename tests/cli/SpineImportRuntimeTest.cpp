// Hand-written Spine 4.1 skeletons (and exports of Rigwell projects) made
// into projects by `rigwell-cli import-spine`, and compared with the real
// Spine 4.1 runtime playing the original: every bone's world transform and
// every slot's attachment and world corners at every frame of every
// animation, for the imported project's pose and for its own export again.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "cli/SpineImportPeer.h"

namespace rigwell {
namespace {

using nlohmann::json;
using testing::posesOfProject;
using testing::runRuntimeScript;

void writeText(const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    testing::writeTextFile(path, text);
}

// A page whose every pixel differs from its neighbours, so a region cut from
// the wrong place or turned the wrong way shows.
QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba((x * 37) % 256, (y * 53) % 256, (x * y) % 256, 255));
    return image;
}

struct Figures {
    int frames = 0;
    int regions = 0;
    double maxPosition = 0, maxMatrix = 0, maxVertex = 0, maxVertexExported = 0;
    int colors = 0, drawOrders = 0;
    double maxColor = 0, maxDark = 0;
    json lookMismatches, drawOrderMismatches;
    json mismatches;
};

// Imports `dir/skeleton.json`, then plays the original and the imported
// project's own export in the runtime against the imported project's poses.
Figures importAndPlay(const QTemporaryDir& dir, const QStringList& extra, std::string* report) {
    Figures f;
    const QString project = dir.filePath("imported.json");
    const CliRun imported = runCli(QStringList{"import-spine", dir.filePath("skeleton.json"), project} + extra);
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    if (report) *report = imported.out;
    if (imported.exitCode != 0) return f;
    const json poses = posesOfProject(project);
    writeText(dir.filePath("poses.json"), poses.dump());
    const QString atlas = dir.filePath("skeleton.atlas");
    const json bones =
        runRuntimeScript("pose-in-runtime.mjs", {dir.filePath("skeleton.json"), atlas, dir.filePath("poses.json")});
    f.frames = bones.value("frames", 0);
    f.maxPosition = bones.value("maxPosition", 1e9);
    f.maxMatrix = bones.value("maxMatrix", 1e9);
    f.mismatches = bones.value("attachmentMismatches", json::array());
    f.colors = bones.value("colors", 0);
    f.drawOrders = bones.value("drawOrders", 0);
    f.maxColor = bones.value("maxColor", 1e9);
    f.maxDark = bones.value("maxDark", 1e9);
    f.lookMismatches = bones.value("lookMismatches", json::array());
    f.drawOrderMismatches = bones.value("drawOrderMismatches", json::array());

    const QString package = dir.filePath("again.zip");
    const CliRun exported = runCli({"export-spine", project, package});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    testing::unpackPackage(package, dir.filePath("again"));
    json request = {{"packages", json::array({{{"skeleton", dir.filePath("skeleton.json").toStdString()},
                                               {"atlas", atlas.toStdString()}},
                                              {{"skeleton", dir.filePath("again/skeleton.json").toStdString()},
                                               {"atlas", dir.filePath("again/atlas.atlas").toStdString()}}})},
                    {"poses", poses}};
    writeText(dir.filePath("request.json"), request.dump());
    const json played = runRuntimeScript("package-in-runtime.mjs", {dir.filePath("request.json")});
    if (played.is_null()) return f;
    f.regions = played["packages"][0]["regions"];
    f.maxVertex = played["packages"][0]["maxVertex"];
    f.maxVertexExported = played["packages"][1]["maxVertex"];
    for (const auto& p : played["packages"])
        for (const auto& m : p["attachmentMismatches"]) f.mismatches.push_back(m);
    EXPECT_EQ(played["packages"][1]["regions"], played["packages"][0]["regions"]);
    return f;
}

// Bones in every way of inheriting, with shear and a setup pose, keyed by
// every bone timeline: straight, stepped and Bezier segments (one curve per
// component), a first key after the start, keys on 24 fps frames.
constexpr const char* kBones = R"({
 "skeleton": {"spine": "4.1.17"},
 "bones": [
  {"name": "root"},
  {"name": "hip", "parent": "root", "x": 10, "y": -20, "rotation": 15, "length": 40, "scaleX": 1.2, "scaleY": 0.8,
   "shearX": 5, "shearY": -10},
  {"name": "arm", "parent": "hip", "x": 40, "rotation": -30, "length": 30, "transform": "noScale"},
  {"name": "hand", "parent": "arm", "x": 30, "scaleX": -1, "transform": "onlyTranslation"},
  {"name": "head", "parent": "hip", "y": 50, "shearY": 20, "transform": "noRotationOrReflection"},
  {"name": "hat", "parent": "head", "y": 10, "scaleY": 2, "transform": "noScaleOrReflection"}
 ],
 "animations": {
  "wave": {"bones": {
   "hip": {
    "rotate": [{"value": 0, "curve": [0.1, 0, 0.2, 30]}, {"time": 0.5, "value": 30, "curve": "stepped"},
               {"time": 1, "value": -20}],
    "translate": [{"time": 0.25, "x": 5, "y": 3, "curve": [0.3, 5, 0.4, 10, 0.35, 3, 0.45, -4]},
                  {"time": 0.75, "x": 20, "y": -4}],
    "scale": [{"x": 1, "y": 1, "curve": [0.2, 1, 0.3, 2, 0.25, 1, 0.4, 1.5]}, {"time": 0.5, "x": 2, "y": 0.5}],
    "shear": [{"time": 0.125, "x": 0, "y": 0}, {"time": 0.5, "x": 10, "y": -15}]
   },
   "arm": {"rotate": [{"time": 0.041666, "value": 45}, {"time": 0.9583, "value": -45}]},
   "hat": {"scale": [{"time": 0.25, "x": -1, "y": 1.5, "curve": "stepped"}, {"time": 0.5, "x": 1, "y": 1}]}
  }},
  "bob": {"bones": {
   "head": {"translate": [{"y": 0, "curve": [0.1, 0, 0.2, 12, 0.1, 0, 0.3, 12]}, {"time": 0.375, "x": 4, "y": 12}]},
   "hand": {"shear": [{"x": 20}, {"time": 0.25, "y": 30}]}
  }}
 }
})";

// Regions over two atlas pages, one turned, one stripped of its margin, one
// both; setup attachments, a slot shown empty, attachment keys that swap and
// hide; keys on 25 fps frames.
constexpr const char* kRegions = R"({
 "skeleton": {"spine": "4.1.17"},
 "bones": [
  {"name": "root"},
  {"name": "body", "parent": "root", "x": 5, "rotation": 10, "length": 60},
  {"name": "arm", "parent": "body", "x": 30, "rotation": 20, "scaleX": 1.5}
 ],
 "slots": [
  {"name": "body", "bone": "body", "attachment": "torso"},
  {"name": "arm", "bone": "arm", "attachment": "fist"},
  {"name": "face", "bone": "body", "attachment": "smile"},
  {"name": "gem", "bone": "root"}
 ],
 "skins": [{"name": "default", "attachments": {
  "body": {"torso": {"path": "parts/torso", "x": 3, "y": 4, "rotation": 12, "width": 40, "height": 60}},
  "arm": {"fist": {"x": 10, "rotation": -90, "width": 20, "height": 10},
          "fist-open": {"path": "open", "width": 20, "height": 12, "scaleX": 1.5}},
  "face": {"smile": {"y": 20, "width": 16, "height": 16, "scaleX": 0.5, "scaleY": -1},
           "frown": {"y": 20, "width": 16, "height": 16}},
  "gem": {"gem": {"width": 8, "height": 8, "rotation": 45}}
 }}],
 "animations": {
  "swap": {
   "slots": {
    "arm": {"attachment": [{"time": 0.2, "name": "fist-open"}, {"time": 0.48, "name": null}, {"time": 1, "name": "fist"}]},
    "face": {"attachment": [{"name": "frown"}, {"time": 0.04, "name": "smile"}]},
    "gem": {"attachment": [{"time": 0.2, "name": "gem"}]}
   },
   "bones": {
    "arm": {"rotate": [{"time": 0.04, "value": 0, "curve": [0.2, 0, 0.4, 90]}, {"time": 1, "value": 90}]},
    "body": {"translate": [{"x": 0, "y": 0}, {"time": 0.48, "x": -10, "y": 15}]}
   }
  }
 }
})";

constexpr const char* kRegionsAtlas = R"(
page1.png
size: 128,64
filter: Linear,Linear
parts/torso
  bounds: 2,2,40,60
fist
  bounds: 44,2,20,10
  rotate: 90
smile
  bounds: 60,2,12,10
  offsets: 2,3,16,16

page2.png
size: 32,32
filter: Linear,Linear
open
  bounds: 0,0,20,12
  rotate: true
frown
  bounds: 14,0,14,13
  offsets: 1,0,16,16
  rotate: 90
gem
  bounds: 0,22,8,8
)";

void writeRegionsPackage(const QTemporaryDir& dir) {
    writeText(dir.filePath("skeleton.json"), kRegions);
    writeText(dir.filePath("skeleton.atlas"), kRegionsAtlas);
    ASSERT_TRUE(pattern(128, 64).save(dir.filePath("page1.png")));
    ASSERT_TRUE(pattern(32, 32).save(dir.filePath("page2.png")));
}

void expectExact(const Figures& f, int frames) {
    EXPECT_EQ(f.frames, frames);
    EXPECT_LT(f.maxPosition, 0.05);
    EXPECT_LT(f.maxMatrix, 1e-3);
    EXPECT_LT(f.maxVertex, 0.05);
    EXPECT_LT(f.maxVertexExported, 0.05);
    EXPECT_TRUE(f.mismatches.empty()) << f.mismatches.dump();
    EXPECT_LT(f.maxColor, 1.0 / 255);
    EXPECT_LT(f.maxDark, 1.0 / 255);
    EXPECT_TRUE(f.lookMismatches.empty()) << f.lookMismatches.dump();
    EXPECT_TRUE(f.drawOrderMismatches.empty()) << f.drawOrderMismatches.dump();
}

TEST(SpineImportRuntime, BonesInEveryInheritanceAndEveryCurvePoseAsTheRuntimePlaysThem) {
    QTemporaryDir dir;
    writeText(dir.filePath("skeleton.json"), kBones);
    writeText(dir.filePath("skeleton.atlas"), "");
    std::string report;
    const Figures f = importAndPlay(dir, {}, &report);
    EXPECT_NE(report.find("at 24 fps"), std::string::npos) << report;
    // wave: frames 0..23 (its end at 1 s), bob: 0..8 (0.375 s).
    expectExact(f, 24 + 9);
    std::printf("bones: %d frames, max position %.3g, max matrix %.3g\n", f.frames, f.maxPosition, f.maxMatrix);
}

TEST(SpineImportRuntime, RegionsCutFromTwoPagesTurnedAndStrippedDrawWhereTheRuntimeDrawsThem) {
    QTemporaryDir dir;
    writeRegionsPackage(dir);
    std::string report;
    const Figures f = importAndPlay(dir, {}, &report);
    EXPECT_NE(report.find("at 25 fps"), std::string::npos) << report;
    EXPECT_NE(report.find("2 pages, 6 regions"), std::string::npos) << report;
    expectExact(f, 25);
    EXPECT_GT(f.regions, 25 * 2);
    std::printf("regions: %d frames, %d regions, max position %.3g, max vertex %.3g (exported again %.3g)\n", f.frames,
                f.regions, f.maxPosition, f.maxVertex, f.maxVertexExported);
}

TEST(SpineImportRuntime, AnImagesFolderStandsInForTheAtlas) {
    QTemporaryDir dir;
    json skeleton = json::parse(kRegions);
    skeleton["skeleton"]["images"] = "./pictures/";
    writeText(dir.filePath("skeleton.json"), skeleton.dump());
    QDir().mkpath(dir.filePath("pictures/parts"));
    for (const auto& [name, w, h] : std::vector<std::tuple<QString, int, int>>{
             {"parts/torso", 40, 60}, {"fist", 20, 10}, {"open", 20, 12}, {"smile", 16, 16}, {"frown", 16, 16},
             {"gem", 8, 8}})
        ASSERT_TRUE(pattern(w, h).save(dir.filePath("pictures/" + name + ".png")));
    // The runtime plays the original through an atlas of whole pictures.
    writeText(dir.filePath("skeleton.atlas"),
              "p.png\nsize: 64,64\nparts/torso\n bounds: 0,0,40,60\nfist\n bounds: 40,0,20,10\nopen\n bounds: 40,10,20,12\n"
              "smile\n bounds: 40,22,16,16\nfrown\n bounds: 40,38,16,16\ngem\n bounds: 56,0,8,8\n");
    const QString project = dir.filePath("imported.json");
    std::string report;
    const CliRun imported = runCli({"import-spine", dir.filePath("skeleton.json"), project, "--atlas",
                                    dir.filePath("none.atlas")});
    EXPECT_EQ(imported.exitCode, 1);  // a named atlas that is not there is refused
    EXPECT_NE(imported.err.find("none.atlas"), std::string::npos) << imported.err;
    QFile::rename(dir.filePath("skeleton.atlas"), dir.filePath("elsewhere.atlas-text"));
    const CliRun fromFolder = runCli({"import-spine", dir.filePath("skeleton.json"), project});
    ASSERT_EQ(fromFolder.exitCode, 0) << fromFolder.err;
    EXPECT_NE(fromFolder.out.find("pictures from"), std::string::npos) << fromFolder.out;
    QFile::rename(dir.filePath("elsewhere.atlas-text"), dir.filePath("skeleton.atlas"));
    const json poses = posesOfProject(project);
    writeText(dir.filePath("poses.json"), poses.dump());
    const json played = runRuntimeScript("pose-in-runtime.mjs",
                                {dir.filePath("skeleton.json"), dir.filePath("skeleton.atlas"), dir.filePath("poses.json")});
    EXPECT_EQ(played.value("frames", 0), 25);
    EXPECT_LT(played.value("maxPosition", 1e9), 0.05);
    EXPECT_LT(played.value("maxVertex", 1e9), 0.05);
    EXPECT_TRUE(played["attachmentMismatches"].empty()) << played.dump();
}

}  // namespace
}  // namespace rigwell

namespace rigwell {
namespace {

// Rigwell projects exported (their pictures packed into pages, stripped and
// turned), imported again and played against the runtime's view of that export.
TEST(SpineImportRuntime, ExportsOfRigwellProjectsComeBackAsTheRuntimePlaysThem) {
    QTemporaryDir made;
    writeRegionsPackage(made);
    const QString pictured = made.filePath("pictured.json");
    ASSERT_EQ(runCli({"import-spine", made.filePath("skeleton.json"), pictured}).exitCode, 0);
    const QString data = QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")) + "/project/";
    for (const QString& project : {data + "eased-1.2.json", data + "tables-1.1.json",
                                   data + "animation-named-1.2.json", pictured}) {
        SCOPED_TRACE(project.toStdString());
        QTemporaryDir dir;
        const CliRun exported = runCli({"export-spine", project, dir.filePath("package.zip")});
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        testing::unpackPackage(dir.filePath("package.zip"), dir.path(), "skeleton.atlas");
        const Figures f = importAndPlay(dir, {}, nullptr);
        // The imported animations last as long as the project's own (their
        // frame rates may differ: the import takes the lowest rate that holds the keys).
        int frames = 0;
        double seconds = 0, ownSeconds = 0;
        const json imported = posesOfProject(dir.filePath("imported.json"));
        for (const json& pose : imported["animations"]) {
            frames += static_cast<int>(pose["frames"].size());
            seconds += pose["frames"].size() / pose["fps"].get<double>();
            const CliRun own = runCli({"pose", project, "--animation", QString::fromStdString(pose["animation"])});
            ASSERT_EQ(own.exitCode, 0) << own.err;
            const json ownPose = json::parse(own.out);
            ownSeconds += ownPose["frames"].size() / ownPose["fps"].get<double>();
        }
        EXPECT_GT(frames, 0);
        EXPECT_NEAR(seconds, ownSeconds, 1e-9);
        expectExact(f, frames);
        std::printf("%s: %d frames, %d regions, max position %.3g, max matrix %.3g, max vertex %.3g\n",
                    qPrintable(QFileInfo(project).fileName()), f.frames, f.regions, f.maxPosition, f.maxMatrix,
                    f.maxVertex);
    }
}

// A refused import writes nothing: a project already at the output path
// stays as it was.
TEST(SpineImportRuntime, ARefusedImportLeavesTheOutputFileAsItWas) {
    QTemporaryDir dir;
    writeRegionsPackage(dir);
    writeText(dir.filePath("skeleton.atlas"), std::string(kRegionsAtlas).replace(std::string(kRegionsAtlas).find("gem"), 3, "jewel"));
    writeText(dir.filePath("out.json"), "{\"keep\": true}");
    const CliRun refused = runCli({"import-spine", dir.filePath("skeleton.json"), dir.filePath("out.json")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("no region \"gem\""), std::string::npos) << refused.err;
    QFile out(dir.filePath("out.json"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll().toStdString(), "{\"keep\": true}");

    // --strict refuses what the project cannot hold, and the rest imports with the list.
    json skeleton = json::parse(kRegions);
    skeleton["transform"] = json::array({{{"name", "aim"}, {"bones", {"arm"}}, {"target", "body"}}});
    writeText(dir.filePath("skeleton.json"), skeleton.dump());
    writeText(dir.filePath("skeleton.atlas"), kRegionsAtlas);
    const CliRun strict = runCli({"import-spine", dir.filePath("skeleton.json"), dir.filePath("out.json"), "--strict"});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(strict.err.find("transform constraint: transform[0] \"aim\""), std::string::npos) << strict.err;
    QFile still(dir.filePath("out.json"));
    ASSERT_TRUE(still.open(QIODevice::ReadOnly));
    EXPECT_EQ(still.readAll().toStdString(), "{\"keep\": true}");
    const CliRun listed = runCli({"import-spine", dir.filePath("skeleton.json"), dir.filePath("out.json")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("transform constraint: transform[0] \"aim\""), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace rigwell

namespace rigwell {
namespace {

// Slots tinted, two-colour tinted and blended, in a draw order that is not
// the bones', and keyed by every colour timeline with straight, stepped and
// Bezier segments (one curve per channel).
TEST(SpineImportRuntime, SlotColoursBlendModesAndDrawOrderLookAsInTheRuntime) {
    QTemporaryDir dir;
    writeRegionsPackage(dir);
    json skeleton = json::parse(kRegions);
    auto& slotList = skeleton["slots"];
    slotList[0]["color"] = "ff8040c0";
    slotList[1]["dark"] = "203040";
    slotList[1]["blend"] = "additive";
    slotList[2]["blend"] = "multiply";
    slotList[3]["color"] = "80ff80ff";
    slotList[3]["blend"] = "screen";
    std::swap(slotList[0], slotList[2]);  // face drawn behind the body
    auto& keyed = skeleton["animations"]["swap"]["slots"];
    keyed["body"]["rgba"] = json::parse(
        R"([{"color": "ffffffff", "curve": [0.1, 1, 0.2, 0.5, 0.1, 1, 0.2, 0.2, 0.1, 1, 0.3, 0, 0.1, 1, 0.2, 0.6]},
            {"time": 0.4, "color": "8040a080", "curve": "stepped"}, {"time": 0.8, "color": "00ff00ff"}])");
    keyed["face"]["alpha"] = json::parse(R"([{"time": 0.2, "value": 1, "curve": [0.3, 1, 0.4, 0]}, {"time": 0.6, "value": 0.25}])");
    keyed["gem"]["rgb"] = json::parse(R"([{"color": "ff0000"}, {"time": 1, "color": "0000ff"}])");
    keyed["arm"]["rgba2"] = json::parse(
        R"([{"light": "ffffffff", "dark": "000000"}, {"time": 0.48, "light": "ff00ff80", "dark": "40ff20"}])");
    // The slots now stand face, arm, body, gem: the arm goes to the back, then the gem, then back to setup.
    skeleton["animations"]["swap"]["drawOrder"] = json::parse(
        R"([{"time": 0.2, "offsets": [{"slot": "arm", "offset": -1}]},
            {"time": 0.4, "offsets": [{"slot": "face", "offset": 2}, {"slot": "gem", "offset": -3}]},
            {"time": 0.8}])");
    writeText(dir.filePath("skeleton.json"), skeleton.dump());
    std::string report;
    const Figures f = importAndPlay(dir, {}, &report);
    EXPECT_EQ(report.find("Not imported"), std::string::npos) << report;
    expectExact(f, 25);
    EXPECT_GT(f.colors, 25 * 3);
    EXPECT_EQ(f.drawOrders, 25);
    std::printf("looks: %d frames, %d colours, max colour %.3g, max dark %.3g, max vertex %.3g\n", f.frames, f.colors,
                f.maxColor, f.maxDark, f.maxVertex);
}

}  // namespace
}  // namespace rigwell

namespace rigwell {
namespace {

// What the runtime made of a package against the poses, and what must hold
// for the two to count as the same.
void expectPlayedAlike(const json& played, int frames, const std::string& which) {
    SCOPED_TRACE(which);
    ASSERT_FALSE(played.is_null());
    EXPECT_EQ(played.value("frames", 0), frames);
    EXPECT_LT(played.value("maxPosition", 1e9), 0.05);
    EXPECT_LT(played.value("maxMatrix", 1e9), 1e-3);
    EXPECT_LT(played.value("maxVertex", 1e9), 0.05);
    EXPECT_LT(played.value("maxGuide", 1e9), 0.05);
    EXPECT_LT(played.value("maxColor", 1e9), 1.0 / 255);
    for (const char* list : {"attachmentMismatches", "skinMismatches", "eventMismatches", "sequenceMismatches",
                             "lookMismatches", "drawOrderMismatches"})
        EXPECT_TRUE(played[list].empty()) << list << ": " << played[list].dump();
}

struct SkinFigures {
    json original, again, reimported;
    std::string report;
    json project;  // the imported project file
};

// Imports dir/skeleton.json (with dir/skeleton.atlas), then plays in every
// skin the original, the imported project's own export, and that export
// imported once more, each against its project's poses.
SkinFigures importAndPlayInSkins(const QTemporaryDir& dir, const QStringList& skins) {
    SkinFigures f;
    const testing::ImportPlayed played = testing::importAndPlayBoth(dir, {}, skins, "skeleton.atlas");
    f.report = played.report;
    f.original = played.original;
    f.again = played.again;
    if (played.poses.is_null()) return f;  // not imported
    QFile file(dir.filePath("imported.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    f.project = json::parse(file.readAll().toStdString());

    // The export, a Rigwell project's package, imported again.
    const QString twice = dir.filePath("again/imported.json");
    const CliRun again = runCli({"import-spine", dir.filePath("again/skeleton.json"), twice});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    if (again.exitCode != 0) return f;
    writeText(dir.filePath("again/poses.json"), posesOfProject(twice, skins).dump());
    f.reimported = runRuntimeScript("pose-in-runtime.mjs",
                                    {dir.filePath("again/skeleton.json"), dir.filePath("again/skeleton.atlas"),
                                     dir.filePath("again/poses.json")});
    return f;
}

void expectAllAlike(const SkinFigures& f, int frames) {
    expectPlayedAlike(f.original, frames, "the original");
    expectPlayedAlike(f.again, frames, "the imported project's export");
    expectPlayedAlike(f.reimported, frames, "the export imported again");
}

QImage pageOf(int width, int height) { return pattern(width, height); }

// Three skins over four slots: regions, a bounding box and a point of the
// default skin, replaced or added to by the named skins; attachment keys
// naming placeholders only some skins fill; animations in an order that is
// not their names'.
constexpr const char* kSkins = R"({
 "skeleton": {"spine": "4.1.17"},
 "bones": [
  {"name": "root"},
  {"name": "body", "parent": "root", "x": 5, "y": 3, "rotation": 10, "length": 60},
  {"name": "arm", "parent": "body", "x": 30, "rotation": 20, "scaleX": 1.5}
 ],
 "slots": [
  {"name": "body", "bone": "body", "attachment": "torso"},
  {"name": "arm", "bone": "arm", "attachment": "hand"},
  {"name": "hit", "bone": "body", "attachment": "box"},
  {"name": "tip", "bone": "arm", "attachment": "muzzle"}
 ],
 "skins": [
  {"name": "default", "attachments": {
   "body": {"torso": {"x": 3, "y": 4, "rotation": 12, "width": 40, "height": 60}},
   "arm": {"hand": {"x": 10, "rotation": -90, "width": 20, "height": 10}},
   "hit": {"box": {"type": "boundingbox", "vertexCount": 4, "vertices": [-10, -5, 12, -6, 14, 20, -9, 22]}},
   "tip": {"muzzle": {"type": "point", "x": 18, "y": -2, "rotation": 35}}
  }},
  {"name": "red", "attachments": {
   "body": {"torso": {"path": "red/torso", "x": -2, "y": 1, "width": 44, "height": 58, "scaleX": 0.9}},
   "arm": {"glove": {"path": "red/glove", "x": 12, "width": 24, "height": 12}},
   "hit": {"box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 30, 2, 10, 25]}}
  }},
  {"name": "blue", "attachments": {
   "arm": {"hand": {"path": "blue/hand", "x": 8, "y": 2, "rotation": 15, "width": 20, "height": 10}},
   "tip": {"muzzle": {"type": "point", "x": -4, "y": 6, "rotation": -120}}
  }}
 ],
 "animations": {
  "walk": {
   "slots": {"arm": {"attachment": [{"time": 0.2, "name": "glove"}, {"time": 0.6, "name": "hand"}]}},
   "bones": {"body": {"rotate": [{"value": 0}, {"time": 0.8, "value": 40}]},
             "arm": {"rotate": [{"value": 0, "curve": [0.2, 0, 0.4, -60]}, {"time": 0.8, "value": -60}]}}
  },
  "attack": {
   "slots": {"hit": {"attachment": [{"name": null}, {"time": 0.4, "name": "box"}]},
             "tip": {"attachment": [{"time": 0.2, "name": null}, {"time": 0.32, "name": "muzzle"}]}},
   "bones": {"arm": {"translate": [{"x": 0, "y": 0}, {"time": 0.48, "x": 15, "y": -8}]}}
  },
  "idle": {"bones": {"body": {"scale": [{"x": 1, "y": 1}, {"time": 0.4, "x": 1.1, "y": 0.9}]}}}
 }
})";

constexpr const char* kSkinsAtlas = R"(
page.png
size: 128,128
filter: Linear,Linear
torso
  bounds: 0,0,40,60
hand
  bounds: 40,0,20,10
red/torso
  bounds: 60,0,44,58
red/glove
  bounds: 40,60,24,12
blue/hand
  bounds: 0,60,20,10
)";

TEST(SpineImportLooks, SkinsBoundingBoxesAndPointsPlayAsTheRuntimePlaysThemInEverySkin) {
    QTemporaryDir dir;
    writeText(dir.filePath("skeleton.json"), kSkins);
    writeText(dir.filePath("skeleton.atlas"), kSkinsAtlas);
    ASSERT_TRUE(pageOf(128, 128).save(dir.filePath("page.png")));
    const SkinFigures f = importAndPlayInSkins(dir, {"", "red", "blue"});
    EXPECT_EQ(f.report.find("Not imported"), std::string::npos) << f.report;
    // Names kept, animations in the file's order.
    std::vector<std::string> animations, skins;
    for (const json& a : f.project["animations"]) animations.push_back(a["name"]);
    for (const json& s : f.project["attachmentSkins"]) skins.push_back(s["name"]);
    EXPECT_EQ(animations, (std::vector<std::string>{"walk", "attack", "idle"}));
    EXPECT_EQ(skins, (std::vector<std::string>{"red", "blue"}));
    // walk: frames 0..19 at 25 fps (its end at 0.8 s), attack 0..11, idle 0..9; in three skins.
    const int frames = 3 * (20 + 12 + 10);
    expectAllAlike(f, frames);
    EXPECT_GT(f.original.value("guides", 0), frames);
    std::printf("skins: %d frames in 3 skins, max position %.3g, max vertex %.3g, max guide %.3g, %d guides; "
                "exported again: max vertex %.3g, max guide %.3g\n",
                f.original.value("frames", 0), f.original.value("maxPosition", 0.0), f.original.value("maxVertex", 0.0),
                f.original.value("maxGuide", 0.0), f.original.value("guides", 0), f.again.value("maxVertex", 0.0),
                f.again.value("maxGuide", 0.0));
}


// A WAV file of a few silent samples: the runtime never plays it, the
// project keeps it and the export writes it out again.
QByteArray silentWav() {
    QByteArray wav("RIFF");
    const auto put32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xff)); };
    const auto put16 = [&](quint16 v) { for (int i = 0; i < 2; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xff)); };
    put32(36 + 8);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    wav.append("data");
    put32(8);
    wav.append(QByteArray(8, '\0'));
    return wav;
}

// Events with every value, one with a sound at its own volume and balance;
// keys that take the event's values and keys with their own, in two
// animations (one keyed only by events, the first after the start), played
// once and looped as a game plays them.
constexpr const char* kEvents = R"({
 "skeleton": {"spine": "4.1.17", "audio": "./sounds"},
 "bones": [{"name": "root"}, {"name": "leg", "parent": "root", "length": 20}],
 "events": {
  "step": {"int": 3, "float": 0.25, "string": "left", "audio": "step.wav", "volume": 0.8, "balance": -0.25},
  "shout": {"string": "hey"},
  "land": {}
 },
 "animations": {
  "run": {
   "bones": {"leg": {"rotate": [{"value": 0}, {"time": 1, "value": 30}]}},
   "events": [
    {"name": "step", "volume": 0.8, "balance": -0.25},
    {"time": 0.25, "name": "shout", "int": 7, "float": -1.5},
    {"time": 0.5, "name": "step", "int": -2, "string": "right", "volume": 0.8, "balance": -0.25},
    {"time": 0.75, "name": "land", "string": ""},
    {"time": 0.875, "name": "shout", "string": "ho", "float": 2}
   ]
  },
  "fall": {"events": [{"time": 0.125, "name": "land", "int": 1}, {"time": 0.5, "name": "shout"}],
           "drawOrder": [{"time": 0.625}]}
 }
})";

TEST(SpineImportLooks, EventsFireWithTheirValuesAsInTheRuntime) {
    QTemporaryDir dir;
    writeText(dir.filePath("skeleton.json"), kEvents);
    writeText(dir.filePath("skeleton.atlas"), "");
    QDir().mkpath(dir.filePath("sounds"));
    const QByteArray wav = silentWav();
    writeText(dir.filePath("sounds/step.wav"), wav.toStdString());
    const SkinFigures f = importAndPlayInSkins(dir, {""});
    EXPECT_EQ(f.report.find("Not imported"), std::string::npos) << f.report;
    EXPECT_NE(f.report.find("at 24 fps"), std::string::npos) << f.report;
    // run: frames 0..23, fall 0..14 (its end at 0.625 s); fall's first key
    // comes later than its start and stays on its frame.
    expectAllAlike(f, 24 + 15);
    // Every key fired once: five in run, two in fall.
    EXPECT_EQ(f.original.value("events", 0), 7);
    EXPECT_EQ(f.again.value("events", 0), 7);
    std::vector<std::string> names;
    for (const json& e : f.project["events"]) names.push_back(e["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"step", "shout", "land"}));
    // The sound came along: the export wrote it out again, byte for byte.
    QFile sound(dir.filePath("again/audio/step.wav"));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly)) << "the export holds no audio/step.wav";
    EXPECT_EQ(sound.readAll(), wav);

    // Looped twice over, as a game plays it: each loop fires the keys again.
    QFile posesFile(dir.filePath("poses.json"));
    ASSERT_TRUE(posesFile.open(QIODevice::ReadOnly));
    json poses = json::parse(posesFile.readAll().toStdString());
    for (json& pose : poses["animations"]) pose["loops"] = 2;
    writeText(dir.filePath("looped.json"), poses.dump());
    const json looped = runRuntimeScript("pose-in-runtime.mjs",
                                {dir.filePath("skeleton.json"), dir.filePath("skeleton.atlas"), dir.filePath("looped.json")});
    EXPECT_EQ(looped.value("events", 0), 14);
    EXPECT_TRUE(looped["eventMismatches"].empty()) << looped["eventMismatches"].dump();
    std::printf("events: %d frames, %d events fired (looped twice: %d), max position %.3g\n",
                f.original.value("frames", 0), f.original.value("events", 0), looped.value("events", 0),
                f.original.value("maxPosition", 0.0));
}

// Regions shown as sequences: numbered pictures with padded digits, a setup
// picture, keys in every mode (the delay carried from the key before where
// a key has none), a sequence of a named skin keyed under that skin, and a
// sequence no key moves; keys on 25 fps frames.
constexpr const char* kSequences = R"({
 "skeleton": {"spine": "4.1.17"},
 "bones": [{"name": "root"}, {"name": "torch", "parent": "root", "x": 20, "rotation": 30}],
 "slots": [
  {"name": "flame", "bone": "torch", "attachment": "flame"},
  {"name": "smoke", "bone": "root", "attachment": "puff"}
 ],
 "skins": [
  {"name": "default", "attachments": {
   "flame": {"flame": {"x": 4, "y": 10, "width": 16, "height": 24, "sequence": {"count": 4, "start": 1, "digits": 2, "setup": 1}}},
   "smoke": {"puff": {"path": "smoke", "width": 12, "height": 12, "sequence": {"count": 3, "start": 0, "setup": 2}}}
  }},
  {"name": "blue", "attachments": {
   "flame": {"flame": {"path": "blue", "x": 4, "y": 10, "width": 16, "height": 24, "sequence": {"count": 3, "start": 5}}}
  }}
 ],
 "animations": {
  "burn": {
   "bones": {"torch": {"rotate": [{"value": 0}, {"time": 2, "value": 20}]}},
   "attachments": {
    "default": {"flame": {"flame": {"sequence": [
     {"mode": "loop", "delay": 0.08},
     {"time": 0.4, "mode": "pingpong", "index": 1},
     {"time": 0.8, "mode": "once", "index": 2, "delay": 0.12},
     {"time": 1.0, "mode": "hold", "index": 3},
     {"time": 1.2, "mode": "onceReverse", "delay": 0.04},
     {"time": 1.4, "mode": "loopReverse", "index": 1},
     {"time": 1.6, "mode": "pingpongReverse"}
    ]}}},
    "blue": {"flame": {"flame": {"sequence": [
     {"mode": "loop", "delay": 0.08},
     {"time": 0.4, "mode": "pingpong", "index": 1},
     {"time": 0.8, "mode": "once", "index": 2, "delay": 0.12},
     {"time": 1.0, "mode": "hold", "index": 3},
     {"time": 1.2, "mode": "onceReverse", "delay": 0.04},
     {"time": 1.4, "mode": "loopReverse", "index": 1},
     {"time": 1.6, "mode": "pingpongReverse"}
    ]}}}
   }
  },
  "still": {"attachments": {"default": {"flame": {"flame": {"sequence": [{"time": 0.2, "mode": "hold", "index": 3}]}}},
                            "blue": {"flame": {"flame": {"sequence": [{"time": 0.2, "mode": "hold", "index": 3}]}}}},
            "drawOrder": [{"time": 0.6}]}
 }
})";

TEST(SpineImportLooks, SequencesShowThePicturesTheRuntimeShows) {
    QTemporaryDir dir;
    writeText(dir.filePath("skeleton.json"), kSequences);
    std::string atlas = "page.png\nsize: 128,64\nfilter: Linear,Linear\n";
    int x = 0;
    const auto region = [&](const std::string& name, int w, int h) {
        atlas += name + "\n  bounds: " + std::to_string(x) + ",0," + std::to_string(w) + "," + std::to_string(h) + "\n";
        x += w;
    };
    for (const char* name : {"flame01", "flame02", "flame03", "flame04"}) region(name, 16, 24);
    for (const char* name : {"smoke0", "smoke1", "smoke2"}) region(name, 12, 12);
    for (const char* name : {"blue5", "blue6", "blue7"}) region(name, 8, 24);
    writeText(dir.filePath("skeleton.atlas"), atlas);
    ASSERT_TRUE(pageOf(128, 64).save(dir.filePath("page.png")));
    const SkinFigures f = importAndPlayInSkins(dir, {"", "blue"});
    EXPECT_EQ(f.report.find("Not imported"), std::string::npos) << f.report;
    // burn: frames 0..49 at 25 fps, still 0..14; in two skins.
    const int frames = 2 * (50 + 15);
    expectAllAlike(f, frames);
    // Both sequences of every frame compared.
    EXPECT_EQ(f.original.value("sequences", 0), 2 * frames);
    // Each picture of the sequence is the region of its number.
    const json& flame = f.project["attachments"][0];
    ASSERT_EQ(flame["sequence"]["images"].size(), 4u);
    EXPECT_EQ(flame["sequence"]["images"][3]["imagePath"], "flame04.png");
    EXPECT_EQ(flame["sequence"]["setup"], 1);
    std::printf("sequences: %d frames in 2 skins, %d sequences compared, max position %.3g, max vertex %.3g\n",
                f.original.value("frames", 0), f.original.value("sequences", 0), f.original.value("maxPosition", 0.0),
                f.original.value("maxVertex", 0.0));
}

// One-axis bone timelines: alone, on both axes with keys at other times
// (each axis's Bezier cut by the other's keys), beside the two-axis
// timeline before and after it in the file (the later one wins, as the
// runtime applies them in order), and starting after the animation does;
// keys on 30 fps frames.
constexpr const char* kAxes = R"({
 "skeleton": {"spine": "4.1.17"},
 "bones": [
  {"name": "root"},
  {"name": "a", "parent": "root", "x": 10, "y": 5, "length": 30},
  {"name": "b", "parent": "a", "x": 30, "rotation": 40, "scaleX": 1.5, "scaleY": 0.75, "length": 20},
  {"name": "c", "parent": "root", "y": -20, "shearX": 10, "shearY": -5, "length": 25},
  {"name": "d", "parent": "c", "x": 25, "rotation": -30, "shearY": 15, "length": 15},
  {"name": "e", "parent": "root", "x": -15, "y": 12, "rotation": 90, "length": 10}
 ],
 "animations": {
  "axes": {"bones": {
   "a": {"translatex": [{"value": 0, "curve": [0.1, 0, 0.2, 30]}, {"time": 0.5, "value": 30, "curve": "stepped"},
                        {"time": 0.8, "value": -10}]},
   "b": {"scalex": [{"value": 1, "curve": [0.15, 1, 0.3, 2.5]}, {"time": 0.5, "value": 2}],
         "scaley": [{"time": 0.2, "value": 1}, {"time": 0.4, "value": 0.5, "curve": [0.5, 0.5, 0.7, 2]},
                    {"time": 0.9, "value": 1.5}]},
   "c": {"shear": [{"x": 0, "y": 0}, {"time": 0.6, "x": 40, "y": -30}],
         "shearx": [{"time": 0.1, "value": -20, "curve": [0.2, -20, 0.3, 10]}, {"time": 0.4, "value": 10}]},
   "d": {"sheary": [{"value": 50}, {"time": 0.9, "value": -50}],
         "shear": [{"time": 0.3, "x": 5, "y": 5, "curve": "stepped"}, {"time": 0.7, "x": -5, "y": 20}]},
   "e": {"translate": [{"x": 0, "y": 0, "curve": "stepped"}, {"time": 0.3, "x": 20, "y": 40}, {"time": 0.6, "x": -5, "y": 0}],
         "translatey": [{"time": 0.3, "value": -8}, {"time": 0.9, "value": 16}]}
  }},
  "one": {"bones": {
   "e": {"translatey": [{"time": 0.1, "value": 5, "curve": "stepped"}, {"time": 0.4, "value": -5}]},
   "a": {"scaley": [{"time": 0.2, "value": 2, "curve": [0.3, 2, 0.35, 0.5]}, {"time": 0.5, "value": 0.5}]}
  }}
 }
})";

TEST(SpineImportLooks, OneAxisTimelinesSampleAsTheRuntimeSamplesThem) {
    QTemporaryDir dir;
    writeText(dir.filePath("skeleton.json"), kAxes);
    writeText(dir.filePath("skeleton.atlas"), "");
    const SkinFigures f = importAndPlayInSkins(dir, {""});
    EXPECT_EQ(f.report.find("Not imported"), std::string::npos) << f.report;
    EXPECT_NE(f.report.find("at 30 fps"), std::string::npos) << f.report;
    // The cut Beziers are keyed frame by frame, and the timelines a later
    // one overrides are left out: both are said.
    EXPECT_NE(f.report.find("keyed on every frame: animations.axes.bones.b.scalex[0].curve"), std::string::npos)
        << f.report;
    EXPECT_NE(f.report.find("keyed on every frame: animations.axes.bones.b.scaley[1].curve"), std::string::npos)
        << f.report;
    EXPECT_NE(f.report.find("as the runtime plays it: animations.axes.bones.d.sheary"), std::string::npos) << f.report;
    // axes: frames 0..26 (its end at 0.9 s), one: 0..14.
    expectAllAlike(f, 27 + 15);
    std::printf("one-axis timelines: %d frames, max position %.3g, max matrix %.3g; exported again %.3g, %.3g\n",
                f.original.value("frames", 0), f.original.value("maxPosition", 0.0), f.original.value("maxMatrix", 0.0),
                f.again.value("maxPosition", 0.0), f.again.value("maxMatrix", 0.0));
}
}  // namespace
}  // namespace rigwell
