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
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"

namespace rigwell::testing {

// A script of tests/cli run in Node with the runtime's folder first; its
// JSON answer, or null after a failure it reports.
inline nlohmann::json runRuntimeScript(const QString& script, const QStringList& args) {
    if (!QDir(runtimeDir() + "/node_modules/@esotericsoftware/spine-core").exists()) {
        ADD_FAILURE() << "the Spine runtime is not installed in tests/runtime: run scripts/setup";
        return {};
    }
    QProcess node;
    node.start("node", QStringList{QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")) + "/../cli/" + script,
                                   runtimeDir()} + args);
    if (!node.waitForFinished(60000) || node.exitCode() != 0) {
        ADD_FAILURE() << script.toStdString() << " failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    return nlohmann::json::parse(node.readAllStandardOutput().toStdString());
}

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

struct ImportPlayed {
    std::string report;      // import-spine's output
    nlohmann::json poses;    // the imported project's
    nlohmann::json original; // pose-in-runtime.mjs's answer for the original skeleton
    nlohmann::json again;    // and for the imported project's export
};

// Imports `dir`/skeleton.json (its atlas `dir`/skeleton.atlas) into
// `dir`/imported.json and plays both packages against its poses (in each
// of `skins` when given).
inline ImportPlayed importAndPlayBoth(const QTemporaryDir& dir, const QStringList& extra = {},
                                      const QStringList& skins = {}) {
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
    QFile zip(package);
    EXPECT_TRUE(zip.open(QIODevice::ReadOnly));
    QDir().mkpath(dir.filePath("again"));
    for (const auto& e : readZip(zip.readAll()))
        writeTextFile(dir.filePath("again/" + QString::fromStdString(e.name)), e.data);
    out.again = runRuntimeScript("pose-in-runtime.mjs", {dir.filePath("again/skeleton.json"),
                                                         dir.filePath("again/atlas.atlas"), dir.filePath("poses.json")});
    return out;
}

}  // namespace rigwell::testing
