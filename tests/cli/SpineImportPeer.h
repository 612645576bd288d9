#pragma once

// A Spine skeleton imported by `rigwell-cli import-spine`, posed by
// `rigwell-cli pose`, and played by the real Spine 4.1 runtime
// (pose-in-runtime.mjs) against those poses: once as the original skeleton,
// once as the imported project's own export.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"

namespace rigwell::testing {

// `rigwell-cli pose` of every animation of the project, as pose-in-runtime.mjs
// takes them; with `skins`, of every animation in each of those skins.
inline nlohmann::json posesOfProject(const QString& project, const QStringList& skins = {}) {
    QFile file(project);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const nlohmann::json document = nlohmann::json::parse(file.readAll().toStdString());
    nlohmann::json poses = {{"animations", nlohmann::json::array()}};
    for (const QString& skin : skins.isEmpty() ? QStringList{QString()} : skins)
        for (const nlohmann::json& animation : document["animations"]) {
            QStringList args{"pose", project, "--animation", QString::fromStdString(animation["name"])};
            if (!skin.isEmpty()) args << "--skin" << skin;
            const CliRun pose = runCli(args);
            EXPECT_EQ(pose.exitCode, 0) << pose.err;
            poses["animations"].push_back(nlohmann::json::parse(pose.out));
        }
    return poses;
}

// The entries of a package written by export-spine as files under `folder`
// (made where missing), its atlas named `atlasName`.
inline void unpackPackage(const QString& package, const QString& folder, const QString& atlasName = "atlas.atlas") {
    QFile zip(package);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly)) << package.toStdString();
    for (const auto& e : readZip(zip.readAll())) {
        const QString path = folder + "/" + (e.name == "atlas.atlas" ? atlasName : QString::fromStdString(e.name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeTextFile(path, e.data);
    }
}

struct ImportPlayed {
    std::string report;      // import-spine's output
    nlohmann::json poses;    // the imported project's
    nlohmann::json original; // pose-in-runtime.mjs's answer for the original skeleton
    nlohmann::json again;    // and for the imported project's export
};

// Imports `dir`/skeleton.json (its atlas `dir`/skeleton.atlas) into
// `dir`/imported.json and plays both packages against its poses (in each
// of `skins` when given); the export is unpacked into `dir`/again, its
// atlas named `atlasName`.
inline ImportPlayed importAndPlayBoth(const QTemporaryDir& dir, const QStringList& extra = {},
                                      const QStringList& skins = {}, const QString& atlasName = "atlas.atlas") {
    ImportPlayed out;
    const QString project = dir.filePath("imported.json");
    const CliRun imported = runCli(QStringList{"import-spine", dir.filePath("skeleton.json"), project} + extra);
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    out.report = imported.out;
    if (imported.exitCode != 0) return out;
    out.poses = posesOfProject(project, skins);
    writeTextFile(dir.filePath("poses.json"), out.poses.dump());
    out.original = runRuntimeScript("pose-in-runtime.mjs", {dir.filePath("skeleton.json"), dir.filePath("skeleton.atlas"),
                                                            dir.filePath("poses.json")});
    const QString package = dir.filePath("again.zip");
    const CliRun exported = runCli({"export-spine", project, package});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    unpackPackage(package, dir.filePath("again"), atlasName);
    out.again = runRuntimeScript("pose-in-runtime.mjs", {dir.filePath("again/skeleton.json"),
                                                         dir.filePath("again/" + atlasName), dir.filePath("poses.json")});
    return out;
}

}  // namespace rigwell::testing
