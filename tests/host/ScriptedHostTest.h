/*
 * Gives each test a real HostServices over a ScriptedDesktop and a temporary folder. SetUp() hands
 * the desktop over to the services and keeps a plain pointer to it, through which tests queue
 * answers; what the desktop was asked is read from `log`.
 */
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include "host/HostServices.h"
#include "host/ScriptedDesktop.h"

namespace rigwell::testing {

// Real host services over a scripted desktop, with a fresh folder for files.
class ScriptedHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto scripted = std::make_unique<ScriptedDesktop>(log);
        // Taken before the move, which leaves `scripted` null. The pointer is good for as long as
        // `host` lives.
        desktop = scripted.get();
        host = std::make_unique<HostServices>(std::move(scripted));
    }

    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    static void putFile(const std::string& p, const QByteArray& bytes) {
        QFile file(QString::fromStdString(p));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static std::string fileContent(const std::string& p) {
        QFile file(QString::fromStdString(p));
        // The marker tells a file that cannot be opened from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }

    QTemporaryDir dir;
    QMainWindow window;
    // Stands before `host` so that it is destroyed after it: the desktop inside holds a reference
    // to this log.
    ScriptedDesktop::Log log;
    ScriptedDesktop* desktop = nullptr;
    std::unique_ptr<HostServices> host;
};

}  // namespace rigwell::testing
