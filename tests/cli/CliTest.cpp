// rigwell-cli run as a program, with no display available.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "base/Version.h"
#include "io/ProjectFile.h"
#include "io/SpineExport.h"
#include "io/ZipArchiveTestReading.h"
#include "model/Stores.h"

using namespace rigwell;

namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliRun runCli(const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Any attempt to open a window would fail here.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(RIGWELL_CLI_PATH), args);
    CliRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

const char* kProject = R"({"bones":[
 {"id":0,"name":"hip","parentId":null,"x":10,"y":20,"rotation":30,"length":50,"scaleX":1,"scaleY":1,"skinId":0,"_wx":0,"_wy":0,"_wrot":0},
 {"id":1,"name":"leg","parentId":0,"x":50,"y":0,"rotation":-30,"length":50,"scaleX":1,"scaleY":1,"skinId":0,"_wx":0,"_wy":0,"_wrot":0}],
 "slots":[{"id":1,"name":"s","boneId":1,"color":"#ffffff","attachmentName":"shoe","drawOrder":0}],
 "attachments":[{"slotId":1,"name":"shoe","type":"image","imagePath":"shoe.png","imageData":"data:image/png;base64,YWJj",
   "width":4,"height":2,"x":0,"y":0,"rotation":0,"scaleX":1,"scaleY":1}],
 "keyframes":{"1":{"8":{"x":50,"y":0,"rotation":0,"scaleX":1,"scaleY":1},"5":{"x":60,"y":5,"rotation":10,"scaleX":2,"scaleY":1}},
              "0":{"7":{"x":10,"y":20,"rotation":30,"scaleX":1,"scaleY":1}}}})";

struct RigwellCli : ::testing::Test {
    QTemporaryDir dir;

    QString path(const char* name) const { return QDir(dir.path()).filePath(name); }

    QString write(const char* name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    static QByteArray read(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The stores as the editor has them after opening the text.
    static Stores& open(Stores& stores, const std::string& text, const QString& from) {
        auto document = readProjectText(text);
        EXPECT_TRUE(document.ok());
        loadProjectDocument(stores, std::move(document).value(), from.toStdString());
        return stores;
    }
};

}  // namespace

TEST_F(RigwellCli, UsageErrorsExitWithTwo) {
    const QString project = write("p.json", kProject);
    const std::vector<QStringList> cases{
        {},
        {"frobnicate", project},
        {"check"},
        {"check", project, project},
        {"format", project},
        {"export-spine", project, project, project},
        {"check", "--verbose", project},
    };
    for (const QStringList& args : cases) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << args.join(' ').toStdString();
    }
}

TEST_F(RigwellCli, HelpAndVersion) {
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("export-spine <in.json> <out.zip>"), std::string::npos);
    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("rigwell-cli ") + kRigwellVersion + "\n");
}

TEST_F(RigwellCli, CheckPrintsASummary) {
    // A byte-order mark is dropped as the editor drops it.
    const QString project = write("walk.json", QByteArray("\xEF\xBB\xBF") + kProject);
    const CliRun run = runCli({"check", project});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, project.toStdString() + ": 2 bones, 1 slots, 1 attachments, 3 keyframes, 60 frames at 24 fps\n");
}

TEST_F(RigwellCli, FailuresExitWithOneAndNameTheFile) {
    const QString missing = path("missing.json");
    const QString broken = write("broken.json", "{\"bones\": [");
    const QString wrongType = write("wrong.json", R"({"bones":[{"id":0,"name":"a","x":"far"}]})");
    for (const QString& file : {missing, broken, wrongType}) {
        const CliRun run = runCli({"check", file});
        EXPECT_EQ(run.exitCode, 1) << file.toStdString();
        EXPECT_NE(run.err.find(file.toStdString()), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(RigwellCli, FormatWritesTheEditorsSetupModeSave) {
    const QString in = write("in.json", kProject);
    const QString out = path("out.json");
    const CliRun run = runCli({"format", in, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    Stores stores;
    EXPECT_EQ(read(out).toStdString(), projectText(open(stores, kProject, in)));
    // The earliest key moves to frame 0, as the editor's save does.
    EXPECT_NE(read(out).indexOf("\"0\": {"), -1);

    // Formatting the formatted text changes nothing.
    const QString again = path("again.json");
    ASSERT_EQ(runCli({"format", out, again}).exitCode, 0);
    EXPECT_EQ(read(again), read(out));
}

TEST_F(RigwellCli, FailedFormatLeavesTheOutputAsItWas) {
    const QString broken = write("broken.json", "not json");
    const QString out = write("out.json", "previous content");
    const CliRun run = runCli({"format", broken, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(read(out), "previous content");

    const QString in = write("in.json", kProject);
    const QString unwritable = path("no-such-folder/out.json");
    const CliRun write = runCli({"format", in, unwritable});
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_NE(write.err.find(unwritable.toStdString()), std::string::npos) << write.err;
}

TEST_F(RigwellCli, ExportSpineWritesThePackage) {
    const QString in = write("in.json", kProject);
    const QString out = path("out.zip");
    const CliRun run = runCli({"export-spine", in, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    Stores stores;
    const auto expected = buildSpinePackage(open(stores, kProject, in));
    ASSERT_TRUE(expected.ok());
    const auto written = rigwell::testing::readZip(read(out));
    const auto wanted = rigwell::testing::readZip(expected.value());
    ASSERT_EQ(written.size(), 3u);
    ASSERT_EQ(wanted.size(), 3u);
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].name, wanted[i].name);
        EXPECT_EQ(written[i].data, wanted[i].data);
    }
}

TEST_F(RigwellCli, ExportSpineWithABadImageWritesNothing) {
    std::string project = kProject;
    project.replace(project.find("YWJj"), 4, "Y*Jj");
    const QString in = write("in.json", QByteArray::fromStdString(project));
    const QString out = path("out.zip");
    const CliRun run = runCli({"export-spine", in, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(in.toStdString()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Base64"), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(out));
}
