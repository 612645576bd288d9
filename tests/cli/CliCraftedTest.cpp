// Crafted projects through the command-line tool: each is exported correctly
// or refused with a message that names the cause, and nothing is left behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include "cli/CliRun.h"
#include "io/ProjectFile.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"
#include "support/CraftedFiles.h"
#include "support/StoreAccess.h"

namespace rigwell {
namespace {

using testing::svgDataUrl;

// The name serves as slot name and attachment name, and error messages quote it, so the cases can
// check which picture was blamed.
struct Picture {
    std::string name;
    std::string dataUrl;
};

// One bone at the origin; every picture in a slot of its own, shown, 40 x 40.
std::string projectOf(const std::vector<Picture>& pictures, const std::string& background = {}, int duration = 2) {
    // Builds the project in memory and returns its file text. An empty background leaves none set,
    // and the default duration of 2 makes a frame export write exactly two files.
    Stores stores;
    Bone hip;
    hip.name = "hip";
    stores.skeleton.addBone(hip);
    for (const Picture& picture : pictures) {
        const Slot slot = stores.slots.addSlot(0, picture.name);
        Attachment attachment;
        attachment.name = picture.name;
        attachment.imageData = makeSharedText(picture.dataUrl);
        attachment.width = 40;
        attachment.height = 40;
        stores.slots.addAttachment(slot.id, attachment);
        // Adding an attachment is followed by naming it in the slot, which is what makes the slot
        // show it.
        SlotPatch shown;
        shown.attachmentName = std::optional<std::string>(picture.name);
        stores.slots.updateSlot(slot.id, shown);
    }
    if (!background.empty()) stores.editor.setBackgroundImage(makeSharedText(background));
    StoreAccess::assign(stores.animation, [duration](AnimationFields& a) {
        a.duration = duration;
        a.fps = 12;
    });
    return projectText(stores);
}

// Its text makes the export draw with a font; the cases that use it also demand an empty standard
// error.
constexpr const char* kTextSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\"><rect width=\"40\" height=\"40\" "
    "fill=\"#0000ff\"/><text x=\"2\" y=\"30\" font-size=\"30\" fill=\"#ffffff\">Wy</text></svg>";

// One row of the table: the project text, the command to run on it, and the expected exit code and
// message.
struct Crafted {
    const char* name;
    std::string project;
    QStringList command;  // before the input and the output
    int exitCode;
    const char* says;  // part of standard error; empty when it must stay silent
};

class CliCrafted : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Everything in the temporary folder but the input: what a run left.
    QStringList leftBehind(const QString& input) const {
        // Hidden entries count as well, so a temporary file whose name starts with a dot is
        // noticed. QDir sorts by name by default, which the list comparisons rely on.
        QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.removeAll(QFileInfo(input).fileName());
        return entries;
    }
};

TEST_F(CliCrafted, EachIsExportedOrRefusedNamingTheCauseAndLeavesNothingBehind) {
    // A picture on disk that an SVG in the project names.
    const QString secret = path("secret.png");
    // The red file stays in the folder for the whole test, so each expected list of leftovers
    // includes it.
    testing::solidImage(40, 40, Qt::red).save(secret);
    const std::string pointsOut = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                  "width=\"40\" height=\"40\"><image width=\"40\" height=\"40\" xlink:href=\"" +
                                  secret.toStdString() + "\"/></svg>";
    std::vector<Picture> bombs;
    // At 4 bytes a pixel, 5600 x 5600 takes 119.6 MB, reported as 120 and below the 256 MB allowed
    // for one picture. Sixteen take 1914.1 MB, reported as 1915, so only the joint limit of 1024
    // MB refuses them. The number passed in sets each picture's data apart.
    for (int i = 0; i < 16; ++i) bombs.push_back({"bomb" + std::to_string(i), testing::pngBombDataUrl(5600, 5600, std::to_string(i))});
    std::string longest = projectOf({});
    // Edits the text itself to put in the largest 32-bit int. The search text is 13 characters
    // long and depends on the default duration of 2 and on the writer's spacing; if it were not
    // found, replace would throw.
    longest.replace(longest.find("\"duration\": 2"), 13, "\"duration\": 2147483647");

    // An empty message goes with exit code 0 and a silent run. The others expect exit code 1 and a
    // part of the message that gives the cause with its numbers.
    const Crafted cases[] = {
        {"svg text, frames", projectOf({{"label", svgDataUrl(kTextSvg)}}), {"export-frames"}, 0, ""},
        {"svg text, gif", projectOf({{"label", svgDataUrl(kTextSvg)}}), {"export-gif"}, 0, ""},
        {"svg text background, video", projectOf({}, svgDataUrl(kTextSvg)), {"export-video"}, 0, ""},
        {"svg naming a local file", projectOf({{"leak", svgDataUrl(pointsOut)}}), {"export-frames"}, 0, ""},
        {"sixteen picture bombs", projectOf(bombs), {"export-gif"}, 1,
         "The pictures of the project take 1915 MB decoded, more than the 1024 MB an export may use for them "
         "together: \"bomb0\" (5600 x 5600, 120 MB)"},
        {"3000 circles on 8000 x 8000", projectOf({{"circles", svgDataUrl(testing::manyCircles(8000, 3000))}}),
         {"export-frames"}, 1, "Failed to load attachment image: circles (the SVG image draws 3001 elements on 8000 x 8000"},
        {"20000 x 20000 PNG", projectOf({{"huge", testing::pngBombDataUrl(20000, 20000)}}), {"export-video"}, 1,
         "Failed to load attachment image: huge (the image is 20000 x 20000 pixels, which takes 1526 MB decoded; at most "
         "256 MB"},
        {"a duration past the longest", longest, {"export-frames"}, 1,
         "duration: expected a whole number from 1 to 100000, found 2147483647"},
        {"a picture as the project", testing::pngBomb(16, 16).toStdString(), {"export-gif"}, 1,
         "not a Rigwell project: a project is JSON text starting with \"{\", and this file holds binary data"},
    };
    for (const Crafted& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = path("crafted.json");
        {
            // The inner block closes the file, and so flushes it, before the tool reads it. Each
            // case overwrites the same input.
            QFile file(input);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(c.project));
        }
        // A frame export writes a folder, the other commands a single file.
        const QString output = path(c.command[0] == "export-frames" ? "frames" : "out");
        const CliRun run = runCli(QStringList(c.command) << input << output);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Tests the first character, so an empty string means that nothing may be printed.
        if (*c.says) {
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(input.toStdString()), std::string::npos) << "names the file: " << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
        const QStringList left = leftBehind(input);
        // A refused export must leave neither an output nor a partial one.
        if (c.exitCode != 0) {
            EXPECT_EQ(left, QStringList{"secret.png"});
        } else if (c.command[0] == "export-frames") {
            EXPECT_EQ(left, (QStringList{"frames", "secret.png"}));
            // A duration of 2 gives frames 0 and 1, and nothing else may be in the folder, hidden
            // files included.
            EXPECT_EQ(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{"frame-00000.png", "frame-00001.png"}));
            // Frames are 1920 x 1080 unless a width is given, so the pixel at 960, 540 is the
            // middle, where the 40 x 40 picture lies.
            const QImage frame(QDir(output).filePath("frame-00000.png"));
            ASSERT_FALSE(frame.isNull());
            // The picture stands at the centre: the one on disk is never drawn.
            EXPECT_FALSE(testing::near(frame.pixelColor(960, 540), Qt::red, 40));
        } else {
            EXPECT_EQ(left, (QStringList{"out", "secret.png"}));
        }
        // The output is a folder or a file, so both removals are tried. Without them the next case
        // would find this one's output among its leftovers.
        QDir(output).removeRecursively();
        QFile::remove(output);
    }
}

// A frame export killed at any moment leaves the old set or the new one,
// never a mixture; what it left beside the folder goes with the next export.
TEST_F(CliCrafted, AKilledFrameExportLeavesOneWholeSet) {
    const QString shortProject = path("short.json");
    const QString longProject = path("long.json");
    // The short project has 3 frames and the long one 400, so the number of files alone tells
    // which set is in the folder.
    for (const auto& [file, duration] : {std::pair{shortProject, 3}, std::pair{longProject, 400}}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(projectOf({{"label", svgDataUrl(kTextSvg)}}, {}, duration)));
    }
    const QString folder = path("frames");
    // The old set is made 64 pixels wide, hence 64 x 36, so its frames also differ in size from
    // the 1920 x 1080 ones of the long export.
    ASSERT_EQ(runCli({"export-frames", shortProject, folder, "--width", "64"}).exitCode, 0);

    QProcess killed;
    // Started through QProcess and not runCli, because the test needs to kill the process while it
    // runs.
    killed.start(QStringLiteral(RIGWELL_CLI_PATH), {"export-frames", longProject, folder});
    ASSERT_TRUE(killed.waitForStarted());
    // The delay is not exact: the kill may come before or after the new set is in place, and the
    // checks accept both.
    QThread::msleep(400);
    killed.kill();
    killed.waitForFinished();

    const QStringList frames = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Any other count would mean a mixture or a partly written set.
    ASSERT_TRUE(frames.size() == 3 || frames.size() == 400) << frames.size() << " frames";
    const QSize size = QImage(QDir(folder).filePath(frames.last())).size();
    EXPECT_EQ(size, frames.size() == 3 ? QSize(64, 36) : QSize(1920, 1080));
    // Checks every frame, since the right count could still hide frames of the other size. An
    // image that can't be loaded has size 0 x 0 and fails too.
    for (const QString& frame : frames) EXPECT_EQ(QImage(QDir(folder).filePath(frame)).size(), size) << frame.toStdString();

    // A complete export after the kill must also clear what the killed one left beside the folder,
    // so only the folder and the two projects remain.
    ASSERT_EQ(runCli({"export-frames", shortProject, folder}).exitCode, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"frames", "long.json", "short.json"}));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

}  // namespace
}  // namespace rigwell
