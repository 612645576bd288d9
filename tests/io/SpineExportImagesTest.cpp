/*
 * Checks the names under which pictures go into the Spine package, and that a renamed picture
 * still reaches its slot. The first test hands spineImageNames a list of attachments and compares
 * the names by position. The second builds a whole package, unpacks it into a temporary folder and
 * has a node script report which image file each slot shows. The pictures are short words in place
 * of image bytes, so the content of an unpacked file tells whose picture it is.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "io/SpineExport.h"
#include "io/SpineExportImages.h"
#include "io/ZipArchiveTestReading.h"

namespace rigwell {
namespace {

using json = nlohmann::json;

// Equal data strings count as the same picture. The size is set by hand, as the bytes hold no
// image to read one from.
Attachment picture(SlotId slot, std::string name, std::string data) {
    Attachment attachment;
    attachment.slotId = slot;
    attachment.name = std::move(name);
    attachment.imageData = makeSharedText("data:image/png;base64," + QByteArray::fromStdString(data).toBase64().toStdString());
    attachment.width = 4;
    attachment.height = 4;
    return attachment;
}

// Names that collide once made safe, by letter case, as a file and a folder,
// or with the package's own entries, and names some systems cannot hold.
TEST(SpineImageNames, EveryEntryIsUniqueAndPortable) {
    struct Case {
        const char* name;
        const char* picture;
        // Written without the extension: "dir" becomes the file dir.png, which is why a later
        // folder of that name has to give way.
        const char* written;
    };
    // Order matters: the first to take a name keeps it and later ones are numbered. The number
    // goes on the part that clashes, the folder in "dir.png_2/inner" but the leaf in "Sub/leaf_2".
    // Windows reserves device names even with an extension, hence "lpt1_.old".
    const Case cases[] = {
        {"eye:open", "red", "eye_open"},
        {"eye_open", "blue", "eye_open_2"},      // the same once safe
        {"Case", "green", "Case"},
        {"case", "yellow", "case_2"},             // the same without letter case
        {"dir", "a", "dir"},
        {"dir.png/inner", "b", "dir.png_2/inner"},  // "dir.png" is a file already
        {"sub/leaf", "c", "sub/leaf"},
        {"sub", "e", "sub"},                      // a file beside the folder "sub" is no clash
        {"Sub/leaf", "f", "Sub/leaf_2"},
        {"CON", "g", "CON_"},
        {"lpt1.old", "h", "lpt1_.old"},
        {"aux/nul", "i", "aux_/nul_"},
        {"dots./end", "j", "dots._/end"},
        {"what?*", "k", "what__"},
        {"atlas.atlas/x", "l", "atlas.atlas_2/x"},  // the atlas is a file of the package
        {"skeleton", "m", "skeleton"},
        {"same", "n", "same"},
        {"same", "n", "same"},                    // same name, same picture: one image
        {"same", "o", "same_2"},
        {"same", "p", "same_3"},
    };
    std::vector<Attachment> attachments;
    for (const Case& c : cases) attachments.push_back(picture(1, c.name, c.picture));
    attachments.push_back(picture(1, "no picture", ""));
    // An attachment without a picture still takes its place in the result, as an empty name, so
    // names and attachments keep the same positions.
    attachments.back().imageData = nullptr;
    const std::vector<std::string> names = spineImageNames(attachments);
    ASSERT_EQ(names.size(), attachments.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(names[i], cases[i].written) << cases[i].name;
    EXPECT_EQ(names.back(), "");
}

// The package played by the real runtime: every slot draws the image file
// that holds its own picture, renamed or not.
TEST(SpineImageNames, EverySlotShowsItsOwnPictureInTheRuntime) {
    const QString runtimeDir = QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")) + "/../runtime";
    ASSERT_TRUE(QDir(runtimeDir + "/node_modules/@esotericsoftware/spine-core").exists())
        << "the Spine runtime is not installed in tests/runtime: run scripts/setup";
    // Ten slots but nine pictures, since "same" with "d" comes twice. The slots get names of their
    // own, slot0 to slot9, by which the script's answer is read.
    const std::vector<std::pair<std::string, std::string>> shown{
        {"eye:open", "red"}, {"eye_open", "blue"}, {"Case", "green"}, {"case", "yellow"}, {"dir", "a"},
        {"dir.png/inner", "b"}, {"CON", "c"}, {"same", "d"}, {"same", "d"}, {"same", "e"}};
    ProjectDocument document;
    Bone root;
    root.name = "root";
    document.bones = std::vector<Bone>{root};
    document.slots.emplace();
    document.attachments.emplace();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        Slot slot;
        slot.id = static_cast<SlotId>(i + 1);
        slot.name = "slot" + std::to_string(i);
        slot.boneId = root.id;
        slot.attachmentName = shown[i].first;
        slot.drawOrder = static_cast<int>(i);
        document.slots->push_back(slot);
        document.attachments->push_back(picture(slot.id, shown[i].first, shown[i].second));
    }
    document.fps = 30;
    const auto built = buildSpinePackage(document);
    ASSERT_TRUE(built.ok()) << built.error();

    QTemporaryDir dir;
    std::map<std::string, std::string> files;
    for (const auto& entry : testing::readZip(built.value())) {
        files[entry.name] = entry.data;
        // Entry names may hold folders, as "dir.png_2/inner" does, and QFile does not create them.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(QString::fromStdString(entry.name))).path()));
        QFile file(dir.filePath(QString::fromStdString(entry.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << entry.name << " extracts";
        file.write(entry.data.data(), static_cast<qint64>(entry.data.size()));
    }
    // The 2 are skeleton.json and atlas.atlas.
    EXPECT_EQ(files.size(), 2 + 9u) << "one image per picture, the repeated one shared";

    QProcess node;
    node.setWorkingDirectory(runtimeDir);
    node.start("node", {runtimeDir + "/slot-pictures.mjs", dir.filePath("skeleton.json"), dir.filePath("atlas.atlas")});
    // The exit code means something only once the process has ended, so the wait, at most 60
    // seconds, comes first.
    ASSERT_TRUE(node.waitForFinished(60000) && node.exitCode() == 0) << node.readAllStandardError().toStdString();
    const json pages = json::parse(node.readAllStandardOutput().toStdString());
    ASSERT_EQ(pages.size(), shown.size()) << pages.dump();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const json& page = pages["slot" + std::to_string(i)];
        ASSERT_TRUE(page.is_string()) << "slot" << i << " shows nothing: " << pages.dump();
        // Checked before the lookup below, because operator[] on the map would add an empty entry
        // for an unknown page.
        ASSERT_TRUE(files.contains(page.get<std::string>())) << page;
        EXPECT_EQ(files[page.get<std::string>()], shown[i].second) << "slot" << i << " (" << shown[i].first << ")";
    }
}

}  // namespace
}  // namespace rigwell
