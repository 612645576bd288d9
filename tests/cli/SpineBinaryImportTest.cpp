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
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "io/JsonWriter.h"
#include "io/SpineBinary.h"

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

// Every animation's pose of a project (`rigwell-cli pose`).
json posesOf(const QString& project) {
    json poses = {{"animations", json::array()}};
    const json document = json::parse(fileText(project));
    for (const json& animation : document["animations"]) {
        const CliRun pose = runCli({"pose", project, "--animation", QString::fromStdString(animation["name"])});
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
