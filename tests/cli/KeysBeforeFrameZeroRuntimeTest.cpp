// Keys before frame 0 (a project file may hold them, as the 1.1 keyframe
// tables of tests/data/project/tables-1.1.json do) are never written at a
// negative time: each track starts at 0 showing what the editor shows there.
// Checked against the real Spine 4.1 runtime at every frame: bones, the
// image shown, the draw order, events and a region sequence's image.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "io/ProjectFile.h"
#include "model/Events.h"
#include "model/Sequences.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"
#include "support/TestKeys.h"

using namespace rigwell;
using nlohmann::json;

namespace {

using rigwell::testing::numbers;
using rigwell::testing::orderKey;

// Every "time" in the skeleton below 0, with where it is.
void negativeTimes(const json& value, const std::string& at, std::vector<std::string>& found) {
    if (value.is_object()) {
        for (const auto& [name, member] : value.items()) {
            if (name == "time" && member.is_number() && member.get<double>() < 0)
                found.push_back(at + " " + member.dump());
            negativeTimes(member, at + "." + name, found);
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) negativeTimes(value[i], at + "[" + std::to_string(i) + "]", found);
    }
}

struct Played {
    json skeleton;
    json result;
    json pose;
};

// The project exported and posed by the commands, the pose played by the runtime.
Played exportAndPlay(const QString& project, const QString& package, int loops = 1) {
    Played out;
    const CliRun exported = runCli({"export-spine", project, package});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    const CliRun pose = runCli({"pose", project});
    EXPECT_EQ(pose.exitCode, 0) << pose.err;
    if (exported.exitCode != 0 || pose.exitCode != 0) return out;
    QFile zip(package);
    EXPECT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray bytes = zip.readAll();
    out.skeleton = json::parse(rigwell::testing::zipEntry(rigwell::testing::readZip(bytes), "skeleton.json"));
    out.pose = json::parse(pose.out);
    out.pose["loops"] = loops;
    out.result = rigwell::testing::playInRuntime(bytes, {{"animations", {out.pose}}});
    return out;
}

Key named(const char* name) {
    Key k;
    k.value.name = name;
    return k;
}

Attachment picture(const char* name, const QColor& colour) {
    Attachment a;
    a.name = name;
    a.imagePath = std::string(name) + ".png";
    a.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(12, 8, colour));
    a.width = 12;
    a.height = 8;
    a.x = 5;
    return a;
}

}  // namespace

TEST(KeysBeforeFrameZeroRuntime, TheTablesOfA11ProjectStartAtZeroAndPlayAsTheEditorShowsThem) {
    const QString source = QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")) + "/project/tables-1.1.json";
    QTemporaryDir dir;
    const Played played = exportAndPlay(source, dir.filePath("tables.zip"));
    ASSERT_FALSE(played.result.is_null());
    std::vector<std::string> negative;
    negativeTimes(played.skeleton, "", negative);
    EXPECT_TRUE(negative.empty()) << ::testing::PrintToString(negative);
    std::cout << "tables-1.1: " << played.result["frames"] << " frames, largest position difference "
              << played.result["maxPosition"] << ", matrix " << played.result["maxMatrix"] << "\n";
    EXPECT_EQ(played.result["frames"], 30);
    EXPECT_LT(played.result["maxPosition"].get<double>(), 0.05);
    EXPECT_LT(played.result["maxMatrix"].get<double>(), 1e-3);
}

TEST(KeysBeforeFrameZeroRuntime, EveryKindOfTrackThatStartsBeforeZeroPlaysAsTheEditorShowsIt) {
    Stores stores;
    Bone arm;
    arm.name = "arm";
    arm.x = 100;
    arm.y = 80;
    const BoneId armId = stores.skeleton.addBone(arm).id;
    Bone hand;
    hand.name = "hand";
    hand.parentId = armId;
    hand.x = 50;
    const BoneId handId = stores.skeleton.addBone(hand).id;
    const SlotId glove = stores.slots.addSlot(handId, "glove").id;
    stores.slots.addAttachment(glove, picture("open", QColor(200, 40, 40)));
    stores.slots.addAttachment(glove, picture("fist", QColor(40, 200, 40)));
    stores.slots.setSlotAttachment(glove, std::string("open"));
    const SlotId sleeve = stores.slots.addSlot(armId, "sleeve").id;
    stores.slots.addAttachment(sleeve, picture("sleeve", QColor(40, 40, 200)));
    stores.slots.setSlotAttachment(sleeve, std::string("sleeve"));
    const SlotId flame = stores.slots.addSlot(armId, "flame").id;
    Attachment fire = picture("flame", QColor(255, 120, 0));
    RegionSequence sequence;
    for (int i = 0; i < 4; ++i)
        sequence.images.push_back({"flame" + std::to_string(i + 1) + ".png",
                                   rigwell::testing::pngDataUrl(rigwell::testing::solidImage(12, 8, QColor(255, 60 * i, 0)))});
    fire.sequence = sequence;
    stores.slots.addAttachment(flame, fire);
    stores.slots.setSlotAttachment(flame, std::string("flame"));
    EventDefinition clap;
    clap.name = "clap";
    const EventId clapId = stores.animation.addEventDefinition(clap);

    Tracks tracks;
    // An eased turn, a straight move and a stepped scale, each from before 0.
    tracks.set({TrackKind::BoneRotate, armId},
               {{-5, numbers({10}, KeyCurve::bezier(0.42, 0, 0.58, 1))}, {10, numbers({80})}, {20, numbers({30})}});
    tracks.set({TrackKind::BoneTranslate, handId}, {{-3, numbers({40, 0})}, {6, numbers({60, 10})}});
    tracks.set({TrackKind::BoneScale, handId}, {{-2, numbers({1.5, 0.5}, KeyCurve::stepped())}, {8, numbers({1, 1})}});
    // Held kinds: the image, the draw order and the sequence keyed before 0.
    tracks.set({TrackKind::SlotAttachment, glove}, {{-2, named("fist")}, {12, named("open")}});
    tracks.set({TrackKind::DrawOrder, 0}, {{-4, orderKey({flame, glove, sleeve})}, {15, orderKey({glove, sleeve, flame})}});
    // A loop of 3 frames an image from frame -7: at 0 it has taken two steps and a third of one.
    tracks.set({TrackKind::SlotSequence, flame}, {{-7, makeSequenceKey(SequenceMode::Loop, 1, 3)}});
    // An event before 0 never fires; the one at 5 does.
    tracks.set(kEventTrack, {{-1, makeEventKey({clapId, 0, 0, 0, ""})}, {5, makeEventKey({clapId, 0, 0, 0, ""})}});
    stores.animation.setAnimations({Animation{"early", 24, tracks}}, 0);

    QTemporaryDir dir;
    const QString project = dir.filePath("early.json");
    ASSERT_TRUE(writeProjectFile(project.toStdString(), buildProjectDocument(stores)));
    const Played played = exportAndPlay(project, dir.filePath("early.zip"), 2);
    ASSERT_FALSE(played.result.is_null());
    std::vector<std::string> negative;
    negativeTimes(played.skeleton, "", negative);
    EXPECT_TRUE(negative.empty()) << ::testing::PrintToString(negative);
    const json& r = played.result;
    std::cout << "keys before 0: " << r["frames"] << " frames, largest position difference " << r["maxPosition"]
              << ", matrix " << r["maxMatrix"] << ", " << r["events"] << " events, " << r["sequences"]
              << " sequence images, " << r["drawOrders"] << " draw orders\n";
    EXPECT_EQ(r["frames"], 2 * 24);
    EXPECT_LT(r["maxPosition"].get<double>(), 0.05);
    EXPECT_LT(r["maxMatrix"].get<double>(), 1e-3);
    EXPECT_TRUE(r["attachmentMismatches"].empty()) << r["attachmentMismatches"].dump();
    EXPECT_TRUE(r["drawOrderMismatches"].empty()) << r["drawOrderMismatches"].dump();
    EXPECT_TRUE(r["eventMismatches"].empty()) << r["eventMismatches"].dump();
    EXPECT_TRUE(r["sequenceMismatches"].empty()) << r["sequenceMismatches"].dump();
    EXPECT_EQ(r["events"], 2);  // frame 5 of each loop
    EXPECT_EQ(r["sequences"], 2 * 24);
    // The keys before 0 show: the fist from frame 0, the flame already two
    // images on (1 + 2, the loop's fourth image).
    const json& first = played.pose["frames"][0];
    std::map<std::string, json> slots;
    for (const json& slot : first["slots"]) slots[slot["name"].get<std::string>()] = slot;
    EXPECT_EQ(slots["glove"]["attachment"], "fist");
    EXPECT_EQ(slots["flame"]["sequenceIndex"], 3);
    EXPECT_EQ(first["drawOrder"], json({"flame", "glove", "sleeve"}));
}
