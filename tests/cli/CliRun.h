/*
 * Starts the tool as a child process, waits for it, and hands back its exit code and both output
 * streams.
 */
#pragma once

// rigwell-cli run as a program, with no display available.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace rigwell {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline CliRun runCli(const QStringList& args,
                     const std::vector<std::pair<QString, QString>>& extraEnvironment = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inserted first, so the display settings below win over the caller's.
    for (const auto& [name, value] : extraEnvironment) env.insert(name, value);
    // Any attempt to open a window would fail here.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(RIGWELL_CLI_PATH), args);
    CliRun run;
    // Not started or not done in 30 seconds: the exit code stays -1 and the texts empty.
    if (!process.waitForFinished(30000)) {
        process.kill();
        return run;
    }
    // A crash gives -2, apart from the tool's own codes.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

}  // namespace rigwell
