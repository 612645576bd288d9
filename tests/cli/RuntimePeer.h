#pragma once

// The real Spine 4.1 runtime (the npm package @esotericsoftware/spine-core,
// installed by scripts/setup into tests/runtime) playing an exported package
// against poses in the form `rigwell-cli pose` prints, through
// pose-in-runtime.mjs, and loading packages to compare their skeleton data,
// through package-in-runtime.mjs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "io/ZipArchiveTestReading.h"

namespace rigwell::testing {

inline void writeTextFile(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

inline std::string zipEntry(const std::vector<ReadEntry>& entries, const std::string& name) {
    for (const auto& e : entries)
        if (e.name == name) return e.data;
    ADD_FAILURE() << "no " << name << " in the package";
    return {};
}

inline QString runtimeDir() { return QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")) + "/../runtime"; }

// The comparison's JSON answer for a package and the poses
// ({"animations": [<pose output>, ...]}), the runtime loading the package's
// `skeleton` (JSON or binary); null after a failure it reports.
inline nlohmann::json playInRuntime(const QByteArray& package, const nlohmann::json& poses,
                                    const std::string& skeleton = "skeleton.json") {
    if (!QDir(runtimeDir() + "/node_modules/@esotericsoftware/spine-core").exists()) {
        ADD_FAILURE() << "the Spine runtime is not installed in tests/runtime: run scripts/setup";
        return {};
    }
    const auto entries = readZip(package);
    QTemporaryDir dir;
    const QString skeletonFile = dir.filePath(QString::fromStdString(skeleton));
    writeTextFile(skeletonFile, zipEntry(entries, skeleton));
    writeTextFile(dir.filePath("atlas.atlas"), zipEntry(entries, "atlas.atlas"));
    writeTextFile(dir.filePath("poses.json"), poses.dump());
    const QString script = QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")) + "/../cli/pose-in-runtime.mjs";
    QProcess node;
    node.start("node", {script, runtimeDir(), skeletonFile, dir.filePath("atlas.atlas"), dir.filePath("poses.json")});
    if (!node.waitForFinished(60000) || node.exitCode() != 0) {
        ADD_FAILURE() << "the runtime comparison failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    return nlohmann::json::parse(node.readAllStandardOutput().toStdString());
}

// The answer of package-in-runtime.mjs to `request` (the packages the
// runtime loads and the pairs whose skeleton data it compares), the request
// written into `dir`; null after a failure it reports.
inline nlohmann::json runPackagesInRuntime(const nlohmann::json& request, const QTemporaryDir& dir) {
    if (!QDir(runtimeDir() + "/node_modules/@esotericsoftware/spine-core").exists()) {
        ADD_FAILURE() << "the Spine runtime is not installed in tests/runtime: run scripts/setup";
        return {};
    }
    writeTextFile(dir.filePath("request.json"), request.dump());
    const QString script = QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")) + "/../cli/package-in-runtime.mjs";
    QProcess node;
    node.start("node", {script, runtimeDir(), dir.filePath("request.json")});
    if (!node.waitForFinished(60000) || node.exitCode() != 0) {
        ADD_FAILURE() << "the runtime run failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    return nlohmann::json::parse(node.readAllStandardOutput().toStdString());
}

}  // namespace rigwell::testing
