#pragma once

// A project exported as a user exports it from the command line: written as
// a project file, `rigwell-cli export-spine` run on it, the package read back.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "cli/CliRun.h"
#include "io/ProjectFile.h"
#include "model/Stores.h"

namespace rigwell {

// The export command's run, and the package it wrote (empty where it failed).
struct CliExport : CliRun {
    QByteArray package;
};

// `stores` written as the project file `project`, then exported to
// `package` with `options` after the two paths. A project that cannot be
// written, or a package that cannot be read after the command succeeded,
// fails the test; the first gives exit code -1.
inline CliExport exportProject(const Stores& stores, const QString& project, const QString& package,
                               const QStringList& options = {}) {
    CliExport out;
    const auto written = writeProjectFile(project.toStdString(), buildProjectDocument(stores));
    if (!written.ok()) {
        ADD_FAILURE() << "the project could not be written to " << project.toStdString() << ": " << written.error();
        return out;
    }
    static_cast<CliRun&>(out) = runCli(QStringList{"export-spine", project, package} + options);
    if (out.exitCode != 0) return out;
    QFile zip(package);
    if (!zip.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the package " << package.toStdString() << " could not be read";
        return out;
    }
    out.package = zip.readAll();
    return out;
}

}  // namespace rigwell
