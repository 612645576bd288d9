#pragma once

// The real Spine 4.1 runtime (the npm package @esotericsoftware/spine-core,
// installed by scripts/setup into tests/runtime) playing an exported package
// against poses in the form `rigwell-cli pose` prints, through
// pose-in-runtime.mjs, loading packages to compare their skeleton data,
// through package-in-runtime.mjs, and checking a package against expected
// frames, through check-package.mjs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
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

inline QString testsDir() { return QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")) + "/.."; }

inline QString runtimeDir() { return testsDir() + "/runtime"; }

// `script` (a path under tests/) run in Node with `args`; its JSON answer,
// or null after a failure it reports.
inline nlohmann::json runInNode(const QString& script, const QStringList& args) {
    if (!QDir(runtimeDir() + "/node_modules/@esotericsoftware/spine-core").exists()) {
        ADD_FAILURE() << "the Spine runtime is not installed in tests/runtime: run scripts/setup";
        return {};
    }
    QProcess node;
    node.setWorkingDirectory(runtimeDir());
    node.start("node", QStringList{testsDir() + "/" + script} + args);
    if (!node.waitForFinished(60000) || node.exitCode() != 0) {
        ADD_FAILURE() << script.toStdString() << " failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    return nlohmann::json::parse(node.readAllStandardOutput().toStdString());
}

// A script of tests/cli run in Node with the runtime's folder first; its
// JSON answer, or null after a failure it reports.
inline nlohmann::json runRuntimeScript(const QString& script, const QStringList& args) {
    return runInNode("cli/" + script, QStringList{runtimeDir()} + args);
}

// The comparison's JSON answer for a package and the poses
// ({"animations": [<pose output>, ...]}), the runtime loading the package's
// `skeleton` (JSON or binary); null after a failure it reports.
inline nlohmann::json playInRuntime(const QByteArray& package, const nlohmann::json& poses,
                                    const std::string& skeleton = "skeleton.json") {
    const auto entries = readZip(package);
    QTemporaryDir dir;
    const QString skeletonFile = dir.filePath(QString::fromStdString(skeleton));
    writeTextFile(skeletonFile, zipEntry(entries, skeleton));
    writeTextFile(dir.filePath("atlas.atlas"), zipEntry(entries, "atlas.atlas"));
    writeTextFile(dir.filePath("poses.json"), poses.dump());
    return runRuntimeScript("pose-in-runtime.mjs", {skeletonFile, dir.filePath("atlas.atlas"), dir.filePath("poses.json")});
}

// The answer of package-in-runtime.mjs to `request` (the packages the
// runtime loads and the pairs whose skeleton data it compares), the request
// written into `dir`; null after a failure it reports.
inline nlohmann::json runPackagesInRuntime(const nlohmann::json& request, const QTemporaryDir& dir) {
    writeTextFile(dir.filePath("request.json"), request.dump());
    return runRuntimeScript("package-in-runtime.mjs", {dir.filePath("request.json")});
}

// The answer of check-package.mjs for a package's skeleton and atlas texts
// and the frames `expected` of it; null after a failure it reports.
inline nlohmann::json checkPackageInRuntime(const std::string& skeleton, const std::string& atlas,
                                            const nlohmann::json& expected) {
    QTemporaryDir dir;
    writeTextFile(dir.filePath("skeleton.json"), skeleton);
    writeTextFile(dir.filePath("atlas.atlas"), atlas);
    writeTextFile(dir.filePath("expected.json"), expected.dump());
    return runInNode("runtime/check-package.mjs",
                     {dir.filePath("skeleton.json"), dir.filePath("atlas.atlas"), dir.filePath("expected.json")});
}

}  // namespace rigwell::testing
