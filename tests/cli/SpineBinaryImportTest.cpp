// `rigwell-cli import-spine` of binary skeletons. Rigwell projects covering
// every feature are exported as JSON and as .skel together; the two imports
// must make the same project, pose for pose, and the .skel's project must
// pose as the real spine-core 4.1 plays the .skel. A .skel holding parts
// the export never writes has them listed by name, and a broken one is
// refused naming the byte, the output left as it was.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "io/JsonWriter.h"
#include "io/SpineBinary.h"
#include "support/JsonTree.h"

namespace rigwell {
namespace {

using nlohmann::json;
using testing::readZip;
using testing::writeTextFile;

QString dataDir() { return QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")); }

std::string fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

// The package export-spine writes, unpacked into `dir`.
void exportBoth(const QString& project, const QTemporaryDir& dir) {
    const CliRun exported = runCli({"export-spine", project, dir.filePath("package.zip"), "--format", "both"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    QFile zip(dir.filePath("package.zip"));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    for (const auto& e : readZip(zip.readAll())) {
        QDir().mkpath(QFileInfo(dir.filePath(QString::fromStdString(e.name))).absolutePath());
        writeTextFile(dir.filePath(QString::fromStdString(e.name)), e.data);
    }
}

// Every animation's pose of a project (`rigwell-cli pose`), in the default
// skin and in each of the project's other skins.
json posesOf(const QString& project) {
    json poses = {{"animations", json::array()}};
    const json document = json::parse(fileText(project));
    QStringList skins = {QString()};
    for (const json& skin : document.value("attachmentSkins", json::array()))
        skins << QString::fromStdString(skin["name"].get<std::string>());
    for (const json& animation : document["animations"])
        for (const QString& skin : skins) {
            QStringList args = {"pose", project, "--animation", QString::fromStdString(animation["name"])};
            if (!skin.isEmpty()) args << "--skin" << skin;
            const CliRun pose = runCli(args);
            EXPECT_EQ(pose.exitCode, 0) << pose.err;
            if (pose.exitCode == 0) poses["animations"].push_back(json::parse(pose.out));
        }
    return poses;
}

// What a number stands for, for the tolerance it is compared with.
enum class Kind { Plain, Colour, ColourTrack };

// The differences of two JSON values: numbers agree within `tolerance`
// (colours, which the binary holds as bytes, within 1/255; the keys of
// colour tracks within 2/255, their curve handles being fractions of the
// step between two such keys; the poses compare the colours themselves),
// all else exactly.
void differences(const json& a, const json& b, const std::string& path, double tolerance, Kind kind,
                 std::vector<std::string>& out) {
    if (out.size() > 20) return;
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        const double allowed = kind == Kind::Colour        ? 1.0 / 255 + 1e-9
                               : kind == Kind::ColourTrack ? 2.0 / 255
                                                           : tolerance * std::max(1.0, std::abs(x));
        if (!(std::abs(x - y) <= allowed)) out.push_back(path + ": " + a.dump() + " vs " + b.dump());
        return;
    }
    if (a.is_object() && b.is_object()) {
        for (const auto& [name, value] : a.items()) {
            if (!b.contains(name)) out.push_back(path + "." + name + ": only in the first");
            else if (kind == Kind::ColourTrack || name == "alpha" || name == "rgba" || name == "rgb" ||
                     name == "rgba2" || name == "rgb2")
                differences(value, b[name], path + "." + name, tolerance, Kind::ColourTrack, out);
            else
                differences(value, b[name], path + "." + name, tolerance,
                            kind == Kind::Colour || name == "color" || name == "dark" || name == "tint"
                                ? Kind::Colour
                                : Kind::Plain,
                            out);
        }
        for (const auto& [name, value] : b.items())
            if (!a.contains(name)) out.push_back(path + "." + name + ": only in the second");
        return;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) {
            out.push_back(path + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " elements");
            return;
        }
        for (std::size_t i = 0; i < a.size(); ++i)
            differences(a[i], b[i], path + "[" + std::to_string(i) + "]", tolerance, kind, out);
        return;
    }
    if (a != b) out.push_back(path + ": " + a.dump() + " vs " + b.dump());
}

std::vector<std::string> differencesOf(const json& a, const json& b, double tolerance) {
    std::vector<std::string> out;
    differences(a, b, "", tolerance, Kind::Plain, out);
    return out;
}

}  // namespace

TEST(SpineBinaryImport, ProjectsExportedAsJsonAndAsBinaryImportAlikeAndTheBinaryPosesAsTheRuntimePlaysIt) {
    const QString projects = dataDir() + "/project/";
    QStringList list;
    for (const QString& f : QDir(projects + "spine").entryList({"*.json"}, QDir::Files, QDir::Name))
        list << projects + "spine/" + f;
    list << projects + "eased-1.2.json" << projects + "tables-1.1.json" << projects + "animation-named-1.2.json";
    ASSERT_GE(list.size(), 10);
    int playedInRuntime = 0;
    for (const QString& project : list) {
        const std::string name = QFileInfo(project).fileName().toStdString();
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        exportBoth(project, dir);
        ASSERT_TRUE(QFile::exists(dir.filePath("skeleton.skel")));
        const CliRun fromJson = runCli({"import-spine", dir.filePath("skeleton.json"), dir.filePath("from-json.json")});
        ASSERT_EQ(fromJson.exitCode, 0) << fromJson.err;
        const CliRun fromSkel = runCli({"import-spine", dir.filePath("skeleton.skel"), dir.filePath("from-skel.json")});
        ASSERT_EQ(fromSkel.exitCode, 0) << fromSkel.err;
        // The same report: counts, rate, and what the project cannot hold, named alike.
        EXPECT_EQ(fromSkel.out, fromJson.out);

        // The same project, its numbers as close as the binary's 32-bit floats hold them.
        const json jsonProject = json::parse(fileText(dir.filePath("from-json.json")));
        const json skelProject = json::parse(fileText(dir.filePath("from-skel.json")));
        const auto projectDiffs = differencesOf(jsonProject, skelProject, 1e-5);
        EXPECT_TRUE(projectDiffs.empty()) << json(projectDiffs).dump(1);
        // Every frame of every animation poses the same.
        const json jsonPoses = posesOf(dir.filePath("from-json.json"));
        const json skelPoses = posesOf(dir.filePath("from-skel.json"));
        int frames = 0;
        for (const json& a : skelPoses["animations"]) frames += static_cast<int>(a["frames"].size());
        EXPECT_GT(frames, 0);
        const auto poseDiffs = differencesOf(jsonPoses, skelPoses, 1e-4);
        EXPECT_TRUE(poseDiffs.empty()) << json(poseDiffs).dump(1);

        // Where the project holds all the skeleton has, it poses as the
        // runtime plays the .skel itself.
        if (fromSkel.out.find("Not imported") != std::string::npos) {
            std::printf("%s: %d frames alike from JSON and binary (the import leaves parts out)\n", name.c_str(), frames);
            continue;
        }
        QFile zip(dir.filePath("package.zip"));
        ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
        const json played = testing::playInRuntime(zip.readAll(), skelPoses, "skeleton.skel");
        ASSERT_FALSE(played.is_null());
        ++playedInRuntime;
        EXPECT_EQ(played["frames"], frames);
        EXPECT_LT(played["maxPosition"].get<double>(), 0.05);
        EXPECT_LT(played["maxMatrix"].get<double>(), 1e-3);
        EXPECT_TRUE(played["attachmentMismatches"].empty()) << played["attachmentMismatches"].dump();
        EXPECT_LE(played["maxColor"].get<double>(), 1.0 / 255);
        EXPECT_LE(played["maxDark"].get<double>(), 1.0 / 255);
        EXPECT_TRUE(played["lookMismatches"].empty()) << played["lookMismatches"].dump();
        EXPECT_TRUE(played["drawOrderMismatches"].empty()) << played["drawOrderMismatches"].dump();
        EXPECT_TRUE(played["eventMismatches"].empty()) << played["eventMismatches"].dump();
        std::printf("%s: %d frames alike from JSON and binary; against spine-core playing the .skel: max position "
                    "%.3g, max matrix %.3g, max vertex %.3g, max colour %.3g\n",
                    name.c_str(), frames, played["maxPosition"].get<double>(), played["maxMatrix"].get<double>(),
                    played["maxVertex"].get<double>(), played["maxColor"].get<double>());
    }
    // The inheritance, shear, colour and draw-order projects at least.
    EXPECT_GE(playedInRuntime, 4);
}

}  // namespace rigwell

namespace rigwell {
namespace {

// Parts the export never writes, in a skeleton of the 4.1 JSON form: a
// transform and a path constraint keyed over time, a path the constraint
// follows, and a clipping polygon.
constexpr const char* kUnexported = R"({
 "skeleton": {"spine": "4.1.17"},
 "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 20, "rotation": 10},
           {"name": "aim", "parent": "root", "x": 30, "y": 5}],
 "slots": [{"name": "body", "bone": "arm", "attachment": "body"}, {"name": "rail", "bone": "root", "attachment": "track"},
           {"name": "mask", "bone": "root", "attachment": "cut"}],
 "transform": [{"name": "follow aim", "bones": ["arm"], "target": "aim", "mixRotate": 0.5, "mixX": 0}],
 "path": [{"name": "ride rail", "bones": ["aim"], "target": "rail", "rotateMode": "chain"}],
 "skins": [{"name": "default", "attachments": {
  "body": {"body": {"width": 10, "height": 10}},
  "rail": {"track": {"type": "path", "vertexCount": 6, "vertices": [0, 0, 10, 5, 20, 0, 30, -5, 40, 0, 50, 5],
                     "lengths": [25, 50]}},
  "mask": {"cut": {"type": "clipping", "end": "body", "vertexCount": 3, "vertices": [0, 0, 10, 0, 5, 8]}}}}],
 "animations": {"move": {
  "bones": {"arm": {"rotate": [{"value": 0}, {"time": 1, "value": 90}]}},
  "transform": {"follow aim": [{"mixRotate": 0.2}, {"time": 1}]},
  "path": {"ride rail": {"position": [{"value": 0}, {"time": 1, "value": 0.5}]}}}}
})";

void writeUnexported(const QTemporaryDir& dir, std::string* bytes) {
    const auto binary = encodeSpineBinary(testing::jsonTree(json(nlohmann::ordered_json::parse(kUnexported))));
    ASSERT_TRUE(binary.ok()) << binary.error();
    *bytes = binary.value();
    writeTextFile(dir.filePath("rig.skel"), binary.value());
    writeTextFile(dir.filePath("rig.atlas"), "page.png\nsize: 16,16\nbody\n  bounds: 0,0,10,10\n");
    QImage page(16, 16, QImage::Format_ARGB32);
    page.fill(Qt::red);
    ASSERT_TRUE(page.save(dir.filePath("page.png")));
}

}  // namespace

TEST(SpineBinaryImport, PartsTheProjectCannotHoldAreListedByNameFromABinarySkeletonTheRuntimeReads) {
    QTemporaryDir dir;
    std::string bytes;
    writeUnexported(dir, &bytes);
    // spine-core builds them all from the file.
    const json result = testing::runPackagesInRuntime(
        json{{"packages",
              {{{"skeleton", dir.filePath("rig.skel").toStdString()}, {"atlas", dir.filePath("rig.atlas").toStdString()}}}}},
        dir);
    ASSERT_FALSE(result.is_null());
    const json data = result["packages"][0]["data"];
    EXPECT_EQ(data["transform"][0]["name"], "follow aim");
    EXPECT_EQ(data["path"][0]["name"], "ride rail");
    EXPECT_EQ(data["skins"]["default"]["attachments"]["rail/track"]["type"], "PathAttachment");
    EXPECT_EQ(data["skins"]["default"]["attachments"]["mask/cut"]["type"], "ClippingAttachment");
    EXPECT_EQ(data["animations"]["move"]["timelines"].size(), 3u);

    const CliRun imported = runCli({"import-spine", dir.filePath("rig.skel"), dir.filePath("rig.json")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const auto listed = [&](const std::string& kind, const std::string& name) {
        std::size_t at = 0;
        while ((at = imported.out.find(kind, at)) != std::string::npos) {
            const std::string line = imported.out.substr(at, imported.out.find('\n', at) - at);
            if (line.find(name) != std::string::npos) return true;
            ++at;
        }
        return false;
    };
    EXPECT_TRUE(listed("transform constraint", "\"follow aim\"")) << imported.out;
    EXPECT_TRUE(listed("path constraint", "\"ride rail\"")) << imported.out;
    EXPECT_TRUE(listed("path attachment", "track")) << imported.out;
    EXPECT_TRUE(listed("clipping attachment", "cut")) << imported.out;
    EXPECT_TRUE(listed("transform timeline", "move")) << imported.out;
    EXPECT_TRUE(listed("path timeline", "move")) << imported.out;
    // What it can hold is there: the bones, the region and the rotate keys.
    const json project = json::parse(fileText(dir.filePath("rig.json")));
    EXPECT_EQ(project["bones"].size(), 3u);
    EXPECT_EQ(project["animations"][0]["name"], "move");
    // --strict refuses it, naming the same parts.
    const CliRun strict = runCli({"import-spine", dir.filePath("rig.skel"), dir.filePath("strict.json"), "--strict"});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(strict.err.find("\"follow aim\""), std::string::npos) << strict.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("strict.json")));

    // Named any other way, the file is known by its content.
    writeTextFile(dir.filePath("rig.skel.bytes"), bytes);
    const CliRun byContent = runCli({"import-spine", dir.filePath("rig.skel.bytes"), dir.filePath("by-content.json"),
                                     "--atlas", dir.filePath("rig.atlas")});
    ASSERT_EQ(byContent.exitCode, 0) << byContent.err;
    EXPECT_EQ(fileText(dir.filePath("by-content.json")), fileText(dir.filePath("rig.json")));
    // And a JSON text under a .skel name is read as the JSON it is.
    writeTextFile(dir.filePath("text.skel"), kUnexported);
    const CliRun jsonText = runCli({"import-spine", dir.filePath("text.skel"), dir.filePath("text.json"), "--atlas",
                                    dir.filePath("rig.atlas")});
    ASSERT_EQ(jsonText.exitCode, 0) << jsonText.err;
    EXPECT_EQ(jsonText.out, imported.out);
}

TEST(SpineBinaryImport, ABrokenBinarySkeletonIsRefusedNamingTheByteAndTheOutputStaysAsItWas) {
    QTemporaryDir dir;
    std::string bytes;
    writeUnexported(dir, &bytes);
    writeTextFile(dir.filePath("out.json"), "{\"keep\": true}");
    struct Case {
        const char* label;
        std::string content;
        const char* says;
    };
    std::string badVersion = bytes;
    badVersion.replace(8, 7, std::string("\x07") + "3.8.99");
    const Case cases[] = {
        {"cut short", bytes.substr(0, bytes.size() / 2), "the file ends inside"},
        {"of another version", badVersion, "at byte 8: the skeleton is for Spine 3.8.99"},
        {"empty", "", "at byte 0: the file ends inside the header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeTextFile(dir.filePath("rig.skel"), c.content);
        const CliRun refused = runCli({"import-spine", dir.filePath("rig.skel"), dir.filePath("out.json")});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find(dir.filePath("rig.skel").toStdString() + " at byte "), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
        EXPECT_EQ(fileText(dir.filePath("out.json")), "{\"keep\": true}");
    }
}

}  // namespace rigwell
