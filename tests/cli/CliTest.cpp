// rigwell-cli run as a program, with no display available.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliRun.h"
#include "support/StoreAccess.h"
#include "base/Version.h"
#include "host/HostServices.h"
#include "io/ProjectFile.h"
#include "io/SpineExport.h"
#include "media/SpineGamePackage.h"
#include "io/ZipArchiveTestReading.h"
#include "media/WebmReading.h"
#include "render/ImageTestSupport.h"
#include "model/Stores.h"
#include "support/DeferredScriptedDesktop.h"
#include "app/DocumentFlows.h"
#include "app/SpineExportFlow.h"

extern "C" {
#include <libavutil/macros.h>
#include <libavutil/version.h>
}

using namespace rigwell;

namespace {

// Runs the command-line tool on project files in a temporary folder and judges it by its exit
// code, its two output streams and the files it leaves. Exit code 2 stands for a mistake in the
// arguments, 1 for work that failed, and the failure tests also look at what is on disk
// afterwards. Where the editor can do the same job, its own code runs in this process and the two
// results are compared. The text below is the shared input: its keys start at frame 5 and are
// listed out of order, and its image is not a picture, which the failing exports rely on.
const char* kProject = R"({"bones":[
 {"id":0,"name":"hip","parentId":null,"x":10,"y":20,"rotation":30,"length":50,"scaleX":1,"scaleY":1,"skinId":0,"_wx":0,"_wy":0,"_wrot":0},
 {"id":1,"name":"leg","parentId":0,"x":50,"y":0,"rotation":-30,"length":50,"scaleX":1,"scaleY":1,"skinId":0,"_wx":0,"_wy":0,"_wrot":0}],
 "slots":[{"id":1,"name":"s","boneId":1,"color":"#ffffff","attachmentName":"shoe","drawOrder":0}],
 "attachments":[{"slotId":1,"name":"shoe","type":"image","imagePath":"shoe.png","imageData":"data:image/png;base64,YWJj",
   "width":4,"height":2,"x":0,"y":0,"rotation":0,"scaleX":1,"scaleY":1}],
 "keyframes":{"1":{"8":{"x":50,"y":0,"rotation":0,"scaleX":1,"scaleY":1},"5":{"x":60,"y":5,"rotation":10,"scaleX":2,"scaleY":1}},
              "0":{"7":{"x":10,"y":20,"rotation":30,"scaleX":1,"scaleY":1}}}})";

// GoogleTest makes a new fixture for each test, so the folder starts empty and goes away with the
// test; no test can see another's files.
struct RigwellCli : ::testing::Test {
    QTemporaryDir dir;

    QString path(const char* name) const { return QDir(dir.path()).filePath(name); }

    // The file closes when the function returns, so the tool finds all the bytes. A name may lead
    // into a subfolder, but the caller has to create that folder first.
    QString write(const char* name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A missing file reads as empty bytes, just like an empty one. A test that compares two reads
    // must therefore know by other means that the files exist, from an exit code or a check that
    // one is not empty.
    static QByteArray read(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The stores as the editor has them after opening the text.
    static Stores& open(Stores& stores, const std::string& text, const QString& from) {
        // A document that cannot be read is reported, but the expectation does not stop the test,
        // so pass only text that is known to load. The same stores come back, which lets the call
        // stand inside another one.
        auto document = readProjectText(text);
        EXPECT_TRUE(document.ok());
        loadProjectDocument(stores, std::move(document).value(), from.toStdString());
        return stores;
    }
};

}  // namespace

TEST_F(RigwellCli, UsageErrorsExitWithTwo) {
    const QString project = write("p.json", kProject);
    // In turn: no command, an unknown command, no input, an input too many, no output, a path too
    // many, and an option the command does not know.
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
    EXPECT_NE(help.out.find("export-video <in.json> <out.webm> [--camera X,Y,ZOOM] [--animation NAME]"), std::string::npos);
    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared, so the version line must stand alone on standard output.
    EXPECT_EQ(version.out, std::string("rigwell-cli ") + kRigwellVersion + "\n");
}

TEST_F(RigwellCli, CheckPrintsASummary) {
    // A byte-order mark is dropped as the editor drops it.
    const QString project = write("walk.json", QByteArray("\xEF\xBB\xBF") + kProject);
    const CliRun run = runCli({"check", project});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The three keyframes are the leg's two and the hip's one. The input gives neither a length
    // nor a rate, so 60 frames at 24 fps are the defaults, and its unnamed keyframes are reported
    // as one animation called "animation".
    EXPECT_EQ(run.out, project.toStdString() + ": 2 bones, 1 slots, 1 attachments, 3 keyframes, 60 frames at 24 fps\n" +
                           "  animation \"animation\": 60 frames, 3 keyframes, 0 slot keys\n");
}

TEST_F(RigwellCli, ChecksListsTheAnimationsAndVideoExportPicksOneByName) {
    // The first animation has two bone keys and one slot key, the second none, so each count in
    // the summary has a value of its own. A slot key of null, which hides the slot, still counts
    // as a key.
    const QString project = write("moves.json", R"({"version": "1.2",
      "bones": [{"id": 0, "name": "hip", "length": 40}],
      "animations": [
        {"name": "walk", "duration": 4, "keyframes": {"0": {"0": {"x": 0, "curve": "stepped"}, "3": {"x": 30}}},
         "slotKeys": {"1": {"2": null}}},
        {"name": "run", "duration": 2, "keyframes": {}, "slotKeys": {}}]})");
    const CliRun check = runCli({"check", project});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.out.find("  animation \"walk\": 4 frames, 2 keyframes, 1 slot keys\n"
                             "  animation \"run\": 2 frames, 0 keyframes, 0 slot keys\n"),
              std::string::npos)
        << check.out;

    const QString out = path("run.webm");
    // The name is looked up before the output is made: the mistake counts as one of usage, the
    // message lists the names that exist, and no video file appears.
    const CliRun unknown = runCli({"export-video", project, out, "--animation", "jump"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("no animation named \"jump\"; the project's animations are \"walk\", \"run\""),
              std::string::npos)
        << unknown.err;
    EXPECT_FALSE(QFile::exists(out));

    const CliRun run = runCli({"export-video", project, out, "--animation", "run", "--camera", "0,0,1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(QFile::exists(out));
}

TEST_F(RigwellCli, FailuresExitWithOneAndNameTheFile) {
    const QString missing = path("missing.json");
    const QString broken = write("broken.json", "{\"bones\": [");
    const QString wrongType = write("wrong.json", R"({"bones":[{"id":0,"name":"a","x":"far"}]})");
    const QString stillFps = write("still.json", R"({"fps":0})");
    // Four stages of reading fail here: no file, JSON cut short, a text where a number belongs,
    // and a number out of range. The arguments themselves are in order, hence exit code 1 and not
    // 2.
    for (const QString& file : {missing, broken, wrongType, stillFps}) {
        const CliRun run = runCli({"check", file});
        EXPECT_EQ(run.exitCode, 1) << file.toStdString();
        EXPECT_NE(run.err.find(file.toStdString()), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // An export reads the project by the same rules, so a rate of 0 stops it before a package is
    // written.
    const CliRun still = runCli({"export-spine", stillFps, path("still.zip")});
    EXPECT_EQ(still.exitCode, 1);
    EXPECT_NE(still.err.find("fps: expected a whole number from 1 to 1000, found 0"), std::string::npos) << still.err;
    EXPECT_FALSE(QFile::exists(path("still.zip")));
}

TEST_F(RigwellCli, FormatWritesTheEditorsSetupModeSave) {
    const QString in = write("in.json", kProject);
    const QString out = path("out.json");
    const CliRun run = runCli({"format", in, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    Stores stores;
    // The expected text comes from the editor's own load and save code, run here on the same
    // input, so a change to the saved form needs no change in this test.
    EXPECT_EQ(read(out).toStdString(), projectText(open(stores, kProject, in)));
    // The earliest key moves to frame 0, as the editor's save does.
    EXPECT_NE(read(out).indexOf("\"0\": {"), -1);

    // Formatting the formatted text changes nothing.
    const QString again = path("again.json");
    // Both runs are needed in this order: the second reads what the first wrote. A difference
    // would mean that saving alters a project nobody edited.
    ASSERT_EQ(runCli({"format", out, again}).exitCode, 0);
    EXPECT_EQ(read(again), read(out));
}

TEST_F(RigwellCli, FormatIsStableOnAParentCycle) {
    // "a" and "b" are each other's parent; "tip" hangs from "b". Their world
    // values must not grow around the cycle from one format to the next.
    const char* cycle = R"({"bones":[
 {"id":0,"name":"a","parentId":1,"x":10,"y":0,"rotation":90,"length":50,"scaleX":1,"scaleY":1,"skinId":0,"_wx":5,"_wy":6,"_wrot":90},
 {"id":1,"name":"b","parentId":0,"x":10,"y":0,"rotation":100,"length":50,"scaleX":1,"scaleY":1,"skinId":0,"_wx":7,"_wy":8,"_wrot":100},
 {"id":2,"name":"tip","parentId":1,"x":10,"y":0,"rotation":0,"length":50,"scaleX":1,"scaleY":1,"skinId":0,"_wx":0,"_wy":0,"_wrot":0}],
 "slots":[],"attachments":[],"keyframes":{}})";
    QString previous = write("cycle.json", cycle);
    QByteArray first;
    // Each round formats the output of the round before. The first result is kept, and the second
    // and third must equal it, so values that drift a little with each pass are caught.
    for (const char* name : {"once.json", "twice.json", "thrice.json"}) {
        const QString out = path(name);
        const CliRun run = runCli({"format", previous, out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        if (first.isEmpty()) first = read(out);
        EXPECT_EQ(read(out), first) << name;
        previous = out;
    }
    const auto bones = nlohmann::json::parse(first.toStdString())["bones"];
    // The two bones in the cycle keep the world values stored in the file, 90 and 100, instead of
    // adding up each other's rotations.
    EXPECT_EQ(bones[0]["_wrot"], 90);
    EXPECT_EQ(bones[1]["_wrot"], 100);
    EXPECT_EQ(bones[2]["_wrot"], 100);
    // The tip hangs from "b", stored at (7, 8) and turned by 100 degrees. Ten units along that
    // direction give about 7 - 1.74 = 5.26 and 8 + 9.85 = 17.85.
    EXPECT_NEAR(bones[2]["_wx"].get<double>(), 7 + 10 * std::cos(100 * M_PI / 180), 1e-9);
    EXPECT_NEAR(bones[2]["_wy"].get<double>(), 8 + 10 * std::sin(100 * M_PI / 180), 1e-9);
}

TEST_F(RigwellCli, FailedFormatLeavesTheOutputAsItWas) {
    const QString broken = write("broken.json", "not json");
    const QString out = write("out.json", "previous content");
    // The input is read in full before the output is touched, so a failed run leaves the earlier
    // content in place.
    const CliRun run = runCli({"format", broken, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(read(out), "previous content");

    const QString in = write("in.json", kProject);
    const QString unwritable = path("no-such-folder/out.json");
    // This variable hides the fixture's method of the same name from here on, so the input file
    // has to be written above it.
    const CliRun write = runCli({"format", in, unwritable});
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_NE(write.err.find(unwritable.toStdString()), std::string::npos) << write.err;
}

// kProject with its shoe a real 4 x 2 picture.
std::string projectWithPicture() {
    std::string project = kProject;
    const std::string picture = *rigwell::testing::pngDataUrl(rigwell::testing::solidImage(4, 2, QColor(200, 40, 40)));
    // Only the first match is replaced, and the shared project has just one image. The text
    // searched for must stay the same as in that project: without a match, replace would throw.
    // The picture's 4 x 2 pixels agree with the width and height given there.
    project.replace(project.find("data:image/png;base64,YWJj"), std::strlen("data:image/png;base64,YWJj"), picture);
    return project;
}

TEST_F(RigwellCli, ExportSpineWritesThePackage) {
    const std::string project = projectWithPicture();
    const QString in = write("in.json", QByteArray::fromStdString(project));
    const QString out = path("out.zip");
    const CliRun run = runCli({"export-spine", in, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    char size[32];
    // The size is worked out from the file itself and printed with one decimal, so 1536 bytes
    // would read "1.5 KB". The compressed size can then change without breaking the test.
    std::snprintf(size, sizeof size, "%.1f KB\n", static_cast<double>(read(out).size()) / 1024);
    // The only image is 4 x 2 and the page is just as large, hence 100% filled.
    EXPECT_EQ(run.out, out.toStdString() + ": 1 page (4 x 2), 100% filled, " + size);

    Stores stores;
    // Default settings match a command without options, as the project remembers none of its own.
    const auto expected = buildGameSpinePackage(buildProjectDocument(open(stores, project.c_str(), in)),
                                                SpineExportSettings{});
    ASSERT_TRUE(expected.ok()) << expected.error();
    const auto written = rigwell::testing::readZip(read(out));
    const auto wanted = rigwell::testing::readZip(expected.value().bytes);
    ASSERT_EQ(written.size(), 3u);
    ASSERT_EQ(wanted.size(), 3u);
    // Names and contents are compared entry by entry, since the raw archives also hold time stamps
    // that may differ between the two builds.
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].name, wanted[i].name);
        EXPECT_EQ(written[i].data, wanted[i].data);
    }
}

// The options change the project's remembered settings; wrong ones are usage errors.
TEST_F(RigwellCli, ExportSpineOptionsAndTheirMistakes) {
    const QString in = write("in.json", QByteArray::fromStdString(projectWithPicture()));
    const QString out = path("out.zip");
    const CliRun both = runCli({"export-spine", in, out, "--format", "both", "--pma", "--scale", "0.5"});
    ASSERT_EQ(both.exitCode, 0) << both.err;
    const auto entries = rigwell::testing::readZip(read(out));
    // One entry more than the usual three: the binary skeleton comes second and moves the atlas
    // text to index 2. At scale 0.5 the 4 x 2 picture becomes the 2 x 1 page that the text names.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "skeleton.json");
    EXPECT_EQ(entries[1].name, "skeleton.skel");
    EXPECT_NE(entries[2].data.find("size: 2, 1\nfilter: Linear, Linear\npma: true"), std::string::npos) << entries[2].data;
    // The good package has to go first, or the checks below that nothing was written would find
    // it.
    QFile::remove(out);
    struct Mistake {
        QStringList args;
        const char* message;
    };
    // The rows mix values that are missing, that do not parse and that lie outside their range,
    // such as 32 below the least page size of 64. A bad range given as an option is a usage error,
    // exit code 2, while one inside the project file gives 1.
    for (const Mistake& m : std::vector<Mistake>{{{"--format", "xml"}, "--format needs json, binary or both, not xml"},
                                                 {{"--format"}, "--format needs json, binary or both"},
                                                 {{"--max-page", "big"}, "--max-page needs a whole number of pixels"},
                                                 {{"--max-page", "32"}, "the largest page size must be from 64"},
                                                 {{"--padding", "99"}, "the padding must be from 0 to 64"},
                                                 {{"--scale", "0"}, "the scale must be from 0.01 to 4"},
                                                 {{"--scale", "half"}, "--scale needs a number such as 0.5"}}) {
        const CliRun run = runCli(QStringList{"export-spine", in, out} + m.args);
        EXPECT_EQ(run.exitCode, 2) << m.args.join(' ').toStdString();
        EXPECT_NE(run.err.find(m.message), std::string::npos) << run.err;
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(RigwellCli, ExportSpineWithABadImageWritesNothing) {
    std::string project = kProject;
    // An asterisk is not in the Base64 alphabet, so the decoding itself fails, earlier than the
    // reading of the picture tried further down.
    project.replace(project.find("YWJj"), 4, "Y*Jj");
    const QString in = write("in.json", QByteArray::fromStdString(project));
    const QString out = path("out.zip");
    const CliRun run = runCli({"export-spine", in, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(in.toStdString()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Base64"), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(out));

    // Valid Base64 that holds no picture cannot be packed either.
    const QString notAPicture = write("abc.json", kProject);
    const CliRun packed = runCli({"export-spine", notAPicture, out});
    EXPECT_EQ(packed.exitCode, 1);
    EXPECT_NE(packed.err.find("image \"shoe\" cannot be read"), std::string::npos) << packed.err;
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(RigwellCli, ExportingTheSavedFileGivesTheEditorsPackageByteForByte) {
    // Keyed in animate mode from frame 3, then edited in setup mode: Save
    // carries the edits into the keys and moves the first key to frame 0.
    Stores stores;
    // The rate differs from the default of 24, so the key times checked at the end also show that
    // it was saved and read back.
    stores.animation.setFps(30);
    Bone hip;
    hip.name = "hip";
    hip.x = 40;
    hip.rotation = 10;
    const BoneId hipId = stores.skeleton.addBone(hip).id;
    Bone leg;
    leg.name = "leg";
    leg.parentId = hipId;
    leg.x = 50;
    leg.scaleX = leg.scaleY = 1.5;
    const BoneId legId = stores.skeleton.addBone(leg).id;
    const Slot slot = stores.slots.addSlot(legId, "foot");
    Attachment shoe;
    shoe.name = "shoe";
    shoe.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(64, 32, QColor(20, 20, 200)));
    shoe.width = 64;
    shoe.height = 32;
    shoe.x = 10;
    shoe.y = -5;
    shoe.rotation = -20;
    shoe.scaleX = shoe.scaleY = 0.75;
    stores.slots.addAttachment(slot.id, shoe);
    stores.slots.setSlotAttachment(slot.id, std::string("shoe"));
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    // The key goes in at the current frame, so the frame is set first, then the bone is turned,
    // then its new pose is read for the key. The keys lie at 3, 10 and 17, which the save moves to
    // 0, 7 and 14.
    for (const auto& [frame, rotation] : {std::pair{3, 10.0}, {10, 55.0}, {17, -30.0}}) {
        stores.animation.setFrame(frame);
        BonePatch turn;
        turn.rotation = rotation;
        stores.skeleton.updateBone(hipId, turn);
        stores.animation.insertKeyframe(hipId, Keyframe(stores.skeleton.findBone(hipId)->pose()));
    }
    // The edit has to come after the return to setup mode. Made in animate mode it would change
    // the current pose and not the setup pose that the save carries into the keys.
    enterSetupMode(stores.skeleton, stores.editor);
    BonePatch edit;
    edit.x = 65;
    edit.rotation = 25;
    // The rotation goes from the setup value 10 to 25, so the save adds 15 to the keys: 10, 55 and
    // -30 become 25, 70 and -15.
    stores.skeleton.updateBone(hipId, edit);

    auto script = std::make_shared<rigwell::testing::DesktopScript>();
    HostServices host{std::make_unique<rigwell::testing::DeferredScriptedDesktop>(script)};
    const QString project = path("walk.json");
    const QString editorZip = path("editor.zip");
    // One answer for each file dialog, in the order they open: the project's path for the save,
    // then the package's path for the export. Swapping the two calls below would swap the files.
    script->saveAnswers = {project.toStdString(), editorZip.toStdString()};
    bool saved = false, exported = false;
    saveProject(stores, host, false, [&](std::optional<std::string> p) { saved = p.has_value(); });
    // The dialogs answer later, not within the call, so the test waits for the save to report a
    // path before it starts the export. The flags are captured by reference and must outlive the
    // callbacks.
    ASSERT_TRUE(rigwell::testing::waitUntil([&] { return saved; }));
    runSpineExport(stores, host, [&](std::optional<std::string> p) { exported = p.has_value(); });
    ASSERT_TRUE(rigwell::testing::waitUntil([&] { return exported; }));

    const QString cliZip = path("cli.zip");
    const CliRun run = runCli({"export-spine", project, cliZip});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QByteArray fromEditor = read(editorZip);
    // Two files that could not be read would compare as equal, so the editor's package must be
    // shown to hold something first.
    ASSERT_FALSE(fromEditor.isEmpty());
    EXPECT_EQ(rigwell::testing::withoutTimeStamps(fromEditor), rigwell::testing::withoutTimeStamps(read(cliZip)));

    // The setup edit is in the package, with the keys following it.
    const auto entries = rigwell::testing::readZip(fromEditor);
    ASSERT_FALSE(entries.empty());
    const nlohmann::json skeleton = nlohmann::json::parse(entries[0].data);
    EXPECT_EQ(skeleton["bones"][0]["x"], 65);
    // The export turns the y axis up, which flips the sign of the rotation: 25 becomes -25.
    EXPECT_EQ(skeleton["bones"][0]["rotation"], -25);
    const nlohmann::json& rotate = skeleton["animations"]["animation"]["bones"]["hip"]["rotate"];
    ASSERT_EQ(rotate.size(), 3u);
    // The middle key was set at frame 10 and moved 3 frames back with the first one, so at 30 fps
    // it falls on 7/30 of a second.
    EXPECT_EQ(rotate[1]["time"], 7.0 / 30);
    EXPECT_EQ(rotate[1]["value"], -45);  // the key 55 carried on by the edit to 70, less the new setup 25, y up
}

namespace {

// A short project: one bone at the world origin showing a 40 x 40 red square.
std::string redSquareProject() {
    Stores stores;
    Bone hip;
    hip.name = "hip";
    stores.skeleton.addBone(hip);
    // The slot hangs from bone 0, which relies on the first bone added getting that id.
    const Slot slot = stores.slots.addSlot(0, "body");
    Attachment square;
    square.name = "square";
    square.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(40, 40, Qt::red));
    square.width = 40;
    square.height = 40;
    stores.slots.addAttachment(slot.id, square);
    SlotPatch active;
    active.attachmentName = std::optional<std::string>("square");
    stores.slots.updateSlot(slot.id, active);
    // Three frames at 12 fps keep the encoding short, and the tests below count on exactly three
    // frames.
    rigwell::StoreAccess::assign(stores.animation, [](AnimationFields& a) {
        a.duration = 3;
        a.fps = 12;
    });
    return projectText(stores);
}

// The tolerance leaves room for colours that shift a little in lossy video.
bool isRed(const QImage& frame, int x, int y) { return rigwell::testing::near(frame.pixelColor(x, y), Qt::red, 24); }

}  // namespace

TEST_F(RigwellCli, ExportVideoWritesTheWebmThroughTheCamera) {
    const QString in = write("in.json", QByteArray::fromStdString(redSquareProject()));
    struct Case {
        QStringList extra;
        int originX, originY, halfSide;
    };
    // The world origin lands at 960 - x * zoom, 540 - y * zoom. For the camera -100,50,2 that is
    // 960 + 200 = 1160 and 540 - 100 = 440. The 40 pixel picture is drawn 20 units wide, so half a
    // side is 10 times the zoom: 10, 20, and 100 at the limit.
    const Case cases[] = {
        {{}, 960, 540, 10},
        {{"--camera", "-100,50,2"}, 1160, 440, 20},
        {{"--camera", "0,0,50"}, 960, 540, 100},  // zoom limited to 10
    };
    for (const Case& c : cases) {
        const QString out = path("out.webm");
        QFile::remove(out);
        QStringList args{"export-video", in, out};
        args += c.extra;
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun run = runCli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "") << "no progress when standard error is not a terminal";
        // Only frame 0 is asked for as an image, which is why one image comes back although three
        // frames are counted.
        const auto video = rigwell::testing::readWebm(read(out), {0});
        ASSERT_EQ(video.error, "");
        EXPECT_EQ(video.codec, AV_CODEC_ID_VP8);
        EXPECT_EQ(video.frameCount, 3);
        ASSERT_EQ(video.frames.size(), 1u);
        EXPECT_TRUE(isRed(video.frames[0], c.originX, c.originY));
        // The right edge is probed 3 pixels inside and 4 outside, not on the edge itself, where
        // encoding blurs the colours. In the second case x = 1177 must be red and x = 1184 must
        // not.
        EXPECT_TRUE(isRed(video.frames[0], c.originX + c.halfSide - 3, c.originY));
        EXPECT_FALSE(isRed(video.frames[0], c.originX + c.halfSide + 4, c.originY));
    }
}

TEST_F(RigwellCli, ExportVideoFailuresWriteNothing) {
    const QString project = write("p.json", kProject);  // its image is not a picture
    const QString out = path("out.webm");
    const CliRun run = runCli({"export-video", project, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Failed to load attachment image: shoe"), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(out));

    // This project's image would fail with exit code 1, so a 2 shows that the arguments are judged
    // before the project is rendered. The last row gives a camera to a command that does not take
    // one.
    for (const QStringList& args : std::vector<QStringList>{{"export-video", project},
                                                             {"export-video", project, out, "--camera"},
                                                             {"export-video", project, out, "--camera", "1,2"},
                                                             {"export-video", project, out, "--camera", "1,x,2"},
                                                             {"export-spine", project, out, "--camera", "1,2,3"}}) {
        const CliRun usage = runCli(args);
        EXPECT_EQ(usage.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(RigwellCli, FFmpegLoadsOnlyWhenAnExportNeedsItAndItsAbsenceIsNamed) {
    // An FFmpeg library that cannot load stands first on the search path: the
    // tool must still start and format, since it maps FFmpeg only for codecs,
    // and the exports that need it must fail saying so, writing nothing.
    QDir(dir.path()).mkdir("libs");
    // The major version comes from the headers this test is built with, so the false library bears
    // the name the loader looks for.
    const QByteArray soname = QByteArray("libavutil.so.") + AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
    write(("libs/" + soname).constData(), "not a library");
    // The variable is set for the child process only and replaces an inherited value; this test
    // program keeps its own libraries.
    const std::vector<std::pair<QString, QString>> broken{{"LD_LIBRARY_PATH", path("libs")}};
    // The project has no images, so a picture that cannot be read is ruled out as the cause of the
    // failures below.
    const QString project = write("p.json", R"({"bones":[
 {"id":0,"name":"hip","parentId":null,"x":0,"y":0,"rotation":0,"length":50,"scaleX":1,"scaleY":1,"skinId":0,"_wx":0,"_wy":0,"_wrot":0}],
 "slots":[],"attachments":[],
 "keyframes":{"0":{"0":{"x":0,"y":0,"rotation":0,"scaleX":1,"scaleY":1},"3":{"x":9,"y":0,"rotation":0,"scaleX":1,"scaleY":1}}}})");

    const CliRun format = runCli({"format", project, path("formatted.json")}, broken);
    EXPECT_EQ(format.exitCode, 0) << format.err;
    EXPECT_TRUE(QFile::exists(path("formatted.json")));

    const struct {
        const char* command;
        const char* out;
    } exports[] = {{"export-video", "out.webm"}, {"export-frames", "frames"}, {"export-gif", "out.gif"}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.command);
        const CliRun run = runCli({e.command, project, path(e.out)}, broken);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("Could not load FFmpeg"), std::string::npos) << run.err;
        // The message must also name the library that failed, so a user can tell which one to look
        // for.
        EXPECT_NE(run.err.find(soname.constData()), std::string::npos) << run.err;
        // No file: a frame folder may be there, but empty. (The other tests
        // make each of these exports with the real libraries.)
        const QFileInfo written(path(e.out));
        EXPECT_TRUE(!written.exists() || (written.isDir() && QDir(written.filePath()).isEmpty()));
    }
}

TEST_F(RigwellCli, FrameExportUsageErrorsSayWhatIsWrong) {
    const QString project = write("p.json", QByteArray::fromStdString(redSquareProject()));
    const QString gif = path("out.gif");
    const QString frames = path("frames");
    struct Case {
        QStringList args;
        const char* says;
    };
    // A width of -480 is taken as the option's value and refused as not being a whole number,
    // while 8 and 9000 parse and then fail the range of 16 to 7680. The last three rows give a
    // command an option it does not take.
    const Case cases[] = {
        {{"export-frames", project}, "export-frames takes an input file and an output folder"},
        {{"export-gif", project, gif, gif}, "export-gif takes an input and an output file"},
        {{"export-gif", project, gif, "--width"}, "--width needs a number of pixels"},
        {{"export-gif", project, gif, "--width", "wide"}, "--width needs a whole number of pixels, not wide"},
        {{"export-gif", project, gif, "--width", "-480"}, "--width needs a whole number of pixels, not -480"},
        {{"export-frames", project, frames, "--width", "8"}, "The width must be from 16 to 7680 pixels, not 8"},
        {{"export-frames", project, frames, "--width", "9000"}, "The width must be from 16 to 7680 pixels, not 9000"},
        {{"export-frames", project, frames, "--camera", "1,2"}, "--camera needs three numbers X,Y,ZOOM, not 1,2"},
        {{"export-gif", project, gif, "--transparent"}, "unknown option --transparent"},
        {{"export-video", project, gif, "--width", "480"}, "unknown option --width"},
        {{"export-spine", project, gif, "--transparent"}, "unknown option --transparent"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        // The program's name in front and the line end behind make this a match of the whole line,
        // so no extra words can slip in.
        EXPECT_NE(run.err.find(std::string("rigwell-cli: ") + c.says + "\n"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(QFile::exists(gif));
    EXPECT_FALSE(QFile::exists(frames));
}

TEST_F(RigwellCli, ExportFramesWritesNumberedPngsAndGifALoopingAnimation) {
    const QString in = write("in.json", QByteArray::fromStdString(redSquareProject()));
    const QString folder = path("frames");
    // The camera is the one from the video test's second case, so the square lies at the same
    // place, 1160, 440, with half a side of 20.
    CliRun run = runCli({"export-frames", in, folder, "--camera", "-100,50,2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QDir written(folder);
    // Hidden files and folders are listed too, so a temporary file left behind would fail the
    // comparison.
    EXPECT_EQ(written.entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot),
              (QStringList{"frame-00000.png", "frame-00001.png", "frame-00002.png"}));
    const QImage first(written.filePath("frame-00000.png"));
    ASSERT_EQ(first.size(), QSize(1920, 1080));
    EXPECT_TRUE(isRed(first, 1160, 440));
    EXPECT_TRUE(isRed(first, 1160 + 17, 440));
    EXPECT_FALSE(isRed(first, 1160 + 24, 440));

    // The same folder is used again, so this run must replace the earlier frames. The last one is
    // checked: 640 wide at 16:9 is 360 high.
    run = runCli({"export-frames", in, folder, "--width", "640"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(QImage(written.filePath("frame-00002.png")).size(), QSize(640, 360));

    const QString gif = path("out.gif");
    run = runCli({"export-gif", in, gif});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The video reader also decodes a GIF, and the codec check below makes sure it was one.
    // Without a width option the picture is 480 wide, hence 270 high.
    const auto video = rigwell::testing::readWebm(read(gif));
    ASSERT_EQ(video.error, "");
    EXPECT_EQ(video.codec, AV_CODEC_ID_GIF);
    EXPECT_EQ(video.frameCount, 3);
    EXPECT_EQ(video.width, 480);
    EXPECT_EQ(video.height, 270);
}

TEST_F(RigwellCli, AFailedFrameExportLeavesTheFolderAsItWas) {
    const QString project = write("p.json", kProject);  // its image is not a picture
    const QString folder = path("frames");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The old file has the name of the first frame the export would write, so an export that wrote
    // before it had loaded the images would overwrite it.
    write("frames/frame-00000.png", "old frame");
    const CliRun run = runCli({"export-frames", project, folder});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Failed to load attachment image: shoe"), std::string::npos) << run.err;
    // The listing shows that nothing was added or removed, and the read below that the old frame
    // kept its content.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot),
              QStringList{"frame-00000.png"});
    EXPECT_EQ(read(QDir(folder).filePath("frame-00000.png")), "old frame");
}
