// Skins, events, bounding boxes, points and region sequences in the project
// file (version 1.3) and in the Spine 4.1 package.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include <set>

// Qt's headers first: the model's undoes Qt's "slots" for its own members.
#include "io/SpineExport.h"
#include "io/ZipArchiveTestReading.h"
#include "io/ProjectFile.h"
#include "model/Events.h"
#include "model/Sequences.h"
#include "model/Stores.h"

using namespace rigwell;
using nlohmann::json;

namespace {

// The picture and the sound are held as data URI text inside the project, so the tests need no
// such files on disk.
const char* kPicture = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
const char* kSound = "data:audio/wav;base64,UklGRiQAAABXQVZFZm10IBAAAAABAAEAQB8AAIA+AAACABAAZGF0YQAAAAA=";

// The width is what tells apart two attachments that share a name and a slot but belong to
// different skins. Skin 0 is the default skin.
Attachment image(SlotId slot, const std::string& name, AttachmentSkinId skin, double width) {
    Attachment a;
    a.slotId = slot;
    a.name = name;
    a.imagePath = name + ".png";
    a.imageData = makeSharedText(kPicture);
    a.width = width;
    a.height = 1;
    a.skin = skin;
    return a;
}

// A rig using every new member: two named skins, a sequence, a box, a point
// and two events, keyed in the animation.
void buildLooks(Stores& s) {
    // The tests compare against literal ids and array indexes, so the order of adding in this
    // function matters. The body slot is 1, the skins are 1 and 2, the events are 1 and 2, and the
    // attachments are written in the order they are added. Insert anything new after its own kind,
    // or the expected texts must change.
    Bone bone;
    bone.name = "root";
    const BoneId root = s.skeleton.addBone(bone).id;
    const SlotId body = s.slots.addSlot(root, "body").id;
    const SlotId box = s.slots.addSlot(root, "box").id;
    const SlotId gun = s.slots.addSlot(root, "gun").id;
    const AttachmentSkinId goblin = s.slots.addAttachmentSkin("goblin");
    // This skin gets no attachments, so the export's count of three skins also checks that an
    // empty one is kept.
    s.slots.addAttachmentSkin("goblin girl");
    // The same name on the same slot twice is allowed because the skins differ: width 10 in the
    // default skin, 20 in the goblin's.
    s.slots.addAttachment(body, image(body, "body", 0, 10));
    s.slots.addAttachment(body, image(body, "body", goblin, 20));
    Attachment flame = image(body, "flame", 0, 4);
    RegionSequence sequence;
    // Start 1 with two digits matches the numbers in the names, 01 and 02. The setup index counts
    // from 0, so 1 means the second image.
    sequence.images = {{"flame01.png", makeSharedText(kPicture)}, {"flame02.png", makeSharedText(kPicture)}};
    sequence.start = 1;
    sequence.digits = 2;
    sequence.setupIndex = 1;
    flame.sequence = sequence;
    s.slots.addAttachment(body, flame);
    Attachment hit;
    hit.name = "hit";
    hit.type = "boundingbox";
    // The negative y makes the export's change of direction visible: the project file keeps -5,
    // the package has 5.
    hit.vertices = {{0, 0}, {10, 0}, {10, -5}};
    s.slots.addAttachment(box, hit);
    Attachment muzzle;
    muzzle.name = "muzzle";
    muzzle.type = "point";
    // A y and a rotation other than zero are needed for the same reason, as both change sign in
    // the package.
    muzzle.x = 3;
    muzzle.y = 4;
    muzzle.rotation = 30;
    s.slots.addAttachment(gun, muzzle);
    s.slots.setSlotAttachment(body, std::string("body"));
    s.slots.setSlotAttachment(box, std::string("hit"));
    s.slots.setSlotAttachment(gun, std::string("muzzle"));
    EventDefinition step;
    step.name = "step";
    step.intValue = 2;
    step.audioName = "step.wav";
    step.audioData = makeSharedText(kSound);
    step.volume = 0.5;
    step.balance = -1;
    const EventId stepId = s.animation.addEventDefinition(step);
    EventDefinition hitEvent;
    hitEvent.name = "hit";
    // This is the event's own text. The key at frame 6 replaces it with "ouch", so a writer that
    // mixed the two up would be caught.
    hitEvent.text = "ow";
    const EventId hitId = s.animation.addEventDefinition(hitEvent);
    Tracks tracks;
    // The second field marks which values the key has of its own. The first key marks none and is
    // written as just its event id, while kOwnText makes the second one write its string as well.
    tracks.set(kEventTrack, {{0, makeEventKey({stepId, 0, 0, 0, ""})}, {6, makeEventKey({hitId, kOwnText, 0, 0, "ouch"})}});
    // The delay is given in frames, like the key's own position; the export turns both into
    // seconds.
    tracks.set({TrackKind::SlotSequence, body}, {{2, makeSequenceKey(SequenceMode::PingPong, 1, 2)}});
    s.animation.setAnimations({Animation{"walk", 12, tracks}}, 0);
}

}  // namespace

TEST(ProjectLooks, EveryNewMemberIsWrittenAsVersion13AndComesBackAsItWas) {
    Stores s;
    buildLooks(s);
    const std::string text = projectText(s);
    const json file = json::parse(text);
    EXPECT_EQ(file["version"], "1.3");
    EXPECT_EQ(file["attachmentSkins"], json::parse(R"([{"id": 1, "name": "goblin"}, {"id": 2, "name": "goblin girl"}])"));
    EXPECT_EQ(file["events"][0]["name"], "step");
    EXPECT_EQ(file["events"][0]["balance"], -1);
    EXPECT_EQ(file["attachments"][1]["skin"], 1);
    // Leaving the skin out stands for id 0, so attachments in a project with no named skins need
    // no extra member.
    EXPECT_FALSE(file["attachments"][0].contains("skin")) << "the default skin's attachments say nothing";
    EXPECT_EQ(file["attachments"][2]["sequence"]["setup"], 1);
    // The points are flattened to x, y, x, y and keep the model's direction of y.
    EXPECT_EQ(file["attachments"][3]["vertices"], json::parse("[0, 0, 10, 0, 10, -5]"));
    EXPECT_EQ(file["attachments"][4]["rotation"], 30);
    EXPECT_EQ(file["animations"][0]["events"], json::parse(R"({"0": {"event": 1}, "6": {"event": 2, "string": "ouch"}})"));
    // The "1" is the body slot's id and the "2" the frame. The mode is stored as a number here,
    // while the package names it "pingpong".
    EXPECT_EQ(file["animations"][0]["slots"]["1"]["sequence"]["2"], json::parse(R"({"mode": 3, "index": 1, "delay": 2})"));

    auto read = readProjectText(text);
    // The result must hold a document before its value is moved out below.
    ASSERT_TRUE(read) << read.error();
    Stores back;
    loadProjectDocument(back, std::move(read).value(), "/tmp/looks.json");
    EXPECT_EQ(projectText(back), text);
    EXPECT_EQ(back.slots.state().attachmentSkins, s.slots.state().attachmentSkins);
    EXPECT_EQ(back.animation.state().events, s.animation.state().events);
    EXPECT_TRUE(back.animation.state().tracks == s.animation.state().tracks);
    // New ids go on after the file's.
    EXPECT_EQ(back.slots.addAttachmentSkin("orc"), 3);
    // These two additions change the reopened project, so they have to come after the comparisons.
    // With ids 1 and 2 in the file, the next one is 3 for skins and for events alike.
    EXPECT_EQ(back.animation.addEventDefinition({}), 3);
}

// What a project that uses none of these writes is unchanged, even after
// they came and went.
TEST(ProjectLooks, AProjectWithoutThemIsWrittenAsBefore) {
    Stores s;
    Bone bone;
    bone.name = "root";
    const BoneId root = s.skeleton.addBone(bone).id;
    const SlotId slot = s.slots.addSlot(root, "body").id;
    s.slots.addAttachment(slot, image(slot, "body", 0, 10));
    // Two animations without tracks, so the project starts with nothing that calls for 1.3.
    s.animation.setAnimations({Animation{"walk", 12, {}}, Animation{"run", 8, {}}}, 0);
    const std::string before = projectText(s);
    EXPECT_EQ(json::parse(before)["version"], "1.2");
    const auto skin = newAttachmentSkin(s, "goblin");
    const EventId event = addEventDefinition(s, "step");
    keyEvent(s, event);
    // Shows that the additions did raise the version; without this, the final comparison would
    // also pass if they had done nothing.
    EXPECT_EQ(json::parse(projectText(s))["version"], "1.3");
    // The event was also keyed, so deleting it has to take its key out of the animation, or the
    // text would still hold an "events" member.
    deleteEventDefinition(s, event);
    deleteAttachmentSkin(s, *skin);
    // The ids used up in between must leave no trace in the text either.
    EXPECT_EQ(projectText(s), before);
}

TEST(ProjectLooks, BadMembersAreRefusedNamingThem) {
    // The text stops inside the open animation object. A case that starts with a closing brace
    // ends the animation and adds members to the project; one that starts with a comma adds to the
    // animation first and closes it afterwards.
    const std::string head = R"({"version": "1.3", "animations": [{"name": "a", "duration": 5, "bones": {}, "slots": {})";
    struct Case {
        std::string text;
        std::string message;
    };
    // The id 0 and the name "default" are refused because both already mean the default skin. The
    // last case has a single image, so 0 is the only index allowed and the range reads "from 0 to
    // 0".
    const std::vector<Case> cases{
        {head + R"(}], "attachmentSkins": [{"id": 0, "name": "x"}]})", "attachmentSkins[0].id: expected a whole number from 1, found 0"},
        {head + R"(}], "attachmentSkins": [{"id": 1, "name": "default"}]})",
         "attachmentSkins[0].name: expected a skin name other than \"default\", found \"default\""},
        {head + R"(}], "events": [{"id": 1}]})", "events[0].name: expected a non-empty name, found nothing"},
        {head + R"(}], "events": [{"id": 1, "name": "e", "int": 1.5}]})", "events[0].int: expected a whole number, found 1.5"},
        {head + R"(, "events": {"3": {"int": 1}}}]})", "animations[0].events[\"3\"].event: expected the id of an event, found nothing"},
        {head + R"(, "events": {"x": {"event": 1}}}]})",
         "animations[0].events.x: expected a whole frame number as the member name, found \"x\""},
        {head + R"(}], "attachments": [{"slotId": 1, "name": "b", "type": "boundingbox", "vertices": [1, 2, 3]}]})",
         "attachments[0].vertices: expected x and y for every vertex (an even count of numbers), found 3 numbers"},
        {head + R"(}], "attachments": [{"slotId": 1, "name": "f", "sequence": {"images": []}}]})",
         "attachments[0].sequence.images: expected one image or more, found none"},
        {head + R"(}], "attachments": [{"slotId": 1, "name": "f", "sequence": {"setup": 1, "images": [{"imagePath": "a"}]}}]})",
         "attachments[0].sequence.setup: expected an image index from 0 to 0, found 1"},
    };
    for (const Case& c : cases) {
        const auto read = readProjectText(c.text);
        ASSERT_FALSE(read) << c.text;
        // The expected text may stand anywhere in the message, so the reader is free to put words
        // around it.
        EXPECT_NE(read.error().find(c.message), std::string::npos) << read.error();
    }
}

// The package as the 4.1 loader reads it: the default skin first, each
// skin's own attachments; events with the sound's volume and balance on
// every key; the sequence, the box and the point; the sound under audio/.
TEST(SpineExportLooks, SkinsEventsSequencesAndGuidesAreWrittenAsTheLoaderReadsThem) {
    Stores s;
    buildLooks(s);
    const auto package = buildSpinePackage(s);
    ASSERT_TRUE(package) << package.error();
    const auto entries = rigwell::testing::readZip(package.value());
    json skeleton;
    std::set<std::string> names;
    // One pass collects the entry names for the file checks and parses the skeleton for everything
    // after them.
    for (const auto& e : entries) {
        names.insert(e.name);
        if (e.name == "skeleton.json") skeleton = json::parse(e.data);
    }
    EXPECT_TRUE(names.contains("audio/step.wav"));
    EXPECT_TRUE(names.contains("flame01.png") && names.contains("flame02.png")) << "each image of the sequence";
    // The event names its sound as "step.wav", relative to this folder, which is why the entry
    // itself is audio/step.wav.
    EXPECT_EQ(skeleton["skeleton"]["audio"], "./audio/");
    ASSERT_EQ(skeleton["skins"].size(), 3u);
    EXPECT_EQ(skeleton["skins"][0]["name"], "default");
    EXPECT_EQ(skeleton["skins"][1]["name"], "goblin");
    EXPECT_EQ(skeleton["skins"][2]["name"], "goblin girl");
    // The path goes by names, from skin to slot to attachment. A width of 10 here would mean that
    // the default skin's body had been written for the goblin.
    EXPECT_EQ(skeleton["skins"][1]["attachments"]["body"]["body"]["width"], 20);
    EXPECT_FALSE(skeleton["skins"][1]["attachments"].contains("box")) << "the goblin has no box of its own";
    const json& base = skeleton["skins"][0]["attachments"];
    // The package gives the number of images rather than a list; start and digits let the loader
    // build the names 01 and 02.
    EXPECT_EQ(base["body"]["flame"]["sequence"], json::parse(R"({"count": 2, "start": 1, "digits": 2, "setup": 1})"));
    EXPECT_EQ(base["box"]["hit"], json::parse(R"({"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 10, 0, 10, 5]})"));
    // Spine's y points up and the model's down, so y goes from 4 to -4 and the rotation from 30 to
    // -30.
    EXPECT_EQ(base["gun"]["muzzle"], json::parse(R"({"type": "point", "x": 3, "y": -4, "rotation": -30})"));
    EXPECT_EQ(skeleton["events"], json::parse(R"({"step": {"int": 2, "audio": "step.wav", "volume": 0.5, "balance": -1},
                                                  "hit": {"string": "ow"}})"));
    const json& walk = skeleton["animations"]["walk"];
    // Times are in seconds at 24 frames each, so frame 6 is 6 / 24 = 0.25. The second key has no
    // volume or balance because its event has no sound.
    EXPECT_EQ(walk["events"], json::parse(R"([{"time": 0, "name": "step", "volume": 0.5, "balance": -1},
                                              {"time": 0.25, "name": "hit", "string": "ouch"}])"));
    // Every sequence attachment of the slot, in each skin that has one.
    EXPECT_EQ(walk["attachments"], json::parse(R"({"default": {"body": {"flame": {"sequence": [
                                                  {"time": 0.08333333333333333, "mode": "pingpong", "index": 1,
                                                   "delay": 0.08333333333333333}]}}}})"));
}
