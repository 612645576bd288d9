/*
 * Checks saving, opening and refusing project files. The writer tests fill fresh stores, save
 * them, and look at the text or the document read back from it, and also confirm that saving
 * leaves the stores alone. The loader tests pass a document to stores and check defaults, id
 * counters and the setup pose. The reader tests work on text alone and expect either a document or
 * one message naming the first bad member. Round-trip tests tie the three together by saving,
 * reopening and saving again.
 */
#include <gtest/gtest.h>

#include <limits>

#include "io/ProjectFile.h"
#include "model/BoneKeyTables.h"
#include "model/TimelineEditing.h"
#include "model/Stores.h"

namespace rigwell {
namespace {

// Fields not given here keep Bone's defaults. The id is settled by addBone, so tests that need it
// use the bone which that call returns.
Bone boneAt(std::string name, double x, double y, std::optional<BoneId> parent = std::nullopt) {
    Bone bone;
    bone.name = std::move(name);
    bone.x = x;
    bone.y = y;
    bone.parentId = parent;
    return bone;
}

// insertKeyframe takes no frame and keys the current one, so setFrame has to come first. The
// current frame stays where the last call left it.
void keyAt(Stores& stores, BoneId bone, int frame, BonePose pose) {
    stores.animation.setFrame(frame);
    stores.animation.insertKeyframe(bone, Keyframe(pose));
}

// The table must be present, as the optional is dereferenced unchecked. A bone with no entry and a
// bone with an empty one both give an empty list, so tests that care about the difference use
// find() themselves.
std::vector<int> framesOf(const std::optional<KeyframeTable>& table, BoneId bone) {
    std::vector<int> frames;
    if (const BoneKeys* keys = table->find(bone))
        for (const auto& [frame, key] : *keys) frames.push_back(frame);
    return frames;
}

// A refused text is recorded as a failure with the reader's message, and an empty document is
// returned so that the calling test can go on.
ProjectDocument read(std::string_view text) {
    auto document = readProjectText(text);
    EXPECT_TRUE(document.ok()) << document.error();
    return document.ok() ? std::move(document).value() : ProjectDocument{};
}

TEST(ProjectWriter, MovesTheEarliestKeyframeToFrameZeroInTheFileOnly) {
    Stores stores;
    const Bone a = stores.skeleton.addBone(boneAt("a", 0, 0));
    const Bone b = stores.skeleton.addBone(boneAt("b", 10, 0));
    stores.skeleton.saveSetupPose();
    keyAt(stores, a.id, 5, a.pose());
    keyAt(stores, a.id, 8, a.pose());
    keyAt(stores, b.id, 7, b.pose());
    stores.animation.setDuration(40);

    const ProjectDocument written = read(projectText(stores));
    // The shift is one number for all bones, taken from the earliest key overall. That is 5 on
    // bone a, so a's 5 and 8 become 0 and 3, and b's 7 becomes 2, not 0.
    EXPECT_EQ(framesOf(written.keyframes, a.id), (std::vector<int>{0, 3}));
    EXPECT_EQ(framesOf(written.keyframes, b.id), (std::vector<int>{2}));
    // The duration is not shortened by the five frames the keys moved.
    EXPECT_EQ(written.duration, 40);
    EXPECT_EQ(stores.animation.getKeyframesForBone(a.id), (std::vector<int>{5, 8}));
    EXPECT_EQ(stores.animation.getKeyframesForBone(b.id), (std::vector<int>{7}));

    // A key at frame 0 leaves nothing to shift, so the other keys must now keep their frames.
    keyAt(stores, b.id, 0, b.pose());
    // Here the document is built straight from the stores, without passing through text, so the
    // frames seen are the builder's own.
    const ProjectDocument unshifted = buildProjectDocument(stores);
    EXPECT_EQ(framesOf(unshifted.keyframes, a.id), (std::vector<int>{5, 8}));
    EXPECT_EQ(framesOf(unshifted.keyframes, b.id), (std::vector<int>{0, 7}));
}

TEST(ProjectWriter, InAnimateModeWritesTheSetupValuesNotThePosedOnes) {
    Stores stores;
    const Bone posed = stores.skeleton.addBone(boneAt("posed", 1, 2));
    stores.skeleton.saveSetupPose();
    // Added after the setup pose was saved, so the writer has to take this bone's setup values
    // from the bone itself.
    const Bone fresh = stores.skeleton.addBone(boneAt("fresh", 7, 8));  // no setup entry yet
    // Taken before the mode changes, to serve as the reference for the save made in animate mode.
    const std::string inSetupMode = projectText(stores);
    stores.editor.setMode(EditorMode::Animate);
    EXPECT_EQ(projectText(stores), inSetupMode) << "the file does not depend on the editor's mode";

    // Posing in animate mode keys the pose; the bones keep their setup values.
    stores.animation.setFrame(0);
    stores.animation.insertKeyframe(posed.id, Keyframe(BonePose{100, 2, 45, 1, 1}, 80.0));
    // Confirms that the displayed pose really differs from the setup pose; otherwise the checks on
    // the file below would prove nothing.
    ASSERT_EQ(stores.pose.findBone(posed.id)->x, 100);
    const ProjectDocument document = read(projectText(stores));
    ASSERT_EQ(document.bones->size(), 2u);
    const Bone& first = (*document.bones)[0];
    EXPECT_EQ(first.x, 1);
    EXPECT_EQ(first.y, 2);
    EXPECT_EQ(first.rotation, 0);
    EXPECT_EQ(first.length, posed.length) << "a keyed length is a key, not the setup length";
    // The posed bone stands at x 100 on screen, so a world value of 1 shows it was worked out from
    // the setup pose.
    EXPECT_EQ(first._wx, 1) << "the world values written are those of the setup pose";
    EXPECT_EQ((*document.bones)[1].x, 7);
    EXPECT_EQ(document.setupPose->size(), 2u) << "recorded as entering animate mode records it";
    EXPECT_EQ(document.setupPose->at(fresh.id), (BonePose{7, 8, 0, 1, 1}));
    const Keyframe& key = document.keyframes->find(posed.id)->at(0);
    EXPECT_EQ(key.pose(), (BonePose{100, 2, 45, 1, 1}));
    EXPECT_EQ(key.length, 80);
    EXPECT_EQ(stores.skeleton.findBone(posed.id)->x, 1) << "the stores are not changed";
}

TEST(ProjectWriter, InSetupModeKeepsEditsMadeSinceTheSetupPoseWasRecorded) {
    Stores stores;
    const Bone arm = stores.skeleton.addBone(boneAt("arm", 10, 20));
    const Bone leg = stores.skeleton.addBone(boneAt("leg", 0, 0));
    // Entering animate mode records the setup pose, with the arm at x 10 and scaleX 1. Later edits
    // are measured against that record.
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    keyAt(stores, arm.id, 0, BonePose{10, 20, 0, 1, 1});
    keyAt(stores, arm.id, 6, BonePose{15, 20, 30, 2, 1});
    keyAt(stores, leg.id, 6, BonePose{0, 5, 0, 1, 1});
    enterSetupMode(stores.skeleton, stores.editor);
    // Edits the arm after returning to setup mode, so the bone and the recorded setup pose now
    // disagree: x is 13 against 10, and scaleX 1.5 against 1.
    BonePatch edit;
    edit.x = 13;
    edit.scaleX = 1.5;
    stores.skeleton.updateBone(arm.id, edit);
    const Bone late = stores.skeleton.addBone(boneAt("late", 4, 4));

    const std::string text = projectText(stores);
    const ProjectDocument document = read(text);
    // The bone added last had no recorded entry, yet the file has one for it too, making three.
    ASSERT_EQ(document.setupPose->size(), 3u);
    EXPECT_EQ(document.setupPose->at(arm.id), (BonePose{13, 20, 0, 1.5, 1}));
    EXPECT_EQ(document.setupPose->at(late.id), (BonePose{4, 4, 0, 1, 1}));
    const BoneKeys& armKeys = *document.keyframes->find(arm.id);
    // Keys take on the difference between the edited bone and the recorded pose: 3 in x and 0.5 in
    // scaleX. The key at 0 goes from 10 to 13.
    EXPECT_EQ(armKeys.at(0).pose(), (BonePose{13, 20, 0, 1.5, 1}));
    // The difference is added for scale as well. At frame 6 x goes from 15 to 18 and scaleX from 2
    // to 2.5; scaling by the ratio would have given 3.
    EXPECT_EQ(armKeys.at(6).pose(), (BonePose{18, 20, 30, 2.5, 1}));
    // The leg was not edited, so its key must come through as it was set.
    EXPECT_EQ(document.keyframes->find(leg.id)->at(6).pose(), (BonePose{0, 5, 0, 1, 1}));
    EXPECT_EQ((*document.bones)[0].x, 13);

    // Nothing in the editor moved.
    EXPECT_EQ(stores.skeleton.state().setupPose.at(arm.id).x, 10);
    EXPECT_EQ(wholeBoneKey(stores.animation.state().tracks, arm.id, 6)->x, 15);
    EXPECT_EQ(stores.editor.state().mode, EditorMode::Setup);

    // Reopened, the edit is there and the motion follows it.
    Stores reopened;
    loadProjectDocument(reopened, read(text), "/tmp/arm.json");
    EXPECT_EQ(reopened.skeleton.findBone(arm.id)->x, 13);
    EXPECT_EQ(reopened.skeleton.findBone(arm.id)->scaleX, 1.5);
    // In the reopened project the setup pose and the keys already agree on the edit, so the key is
    // at 18 in the stores themselves.
    EXPECT_EQ(wholeBoneKey(reopened.animation.state().tracks, arm.id, 6)->x, 18);
}

TEST(ProjectWriter, WritesTheExactTextForm) {
    Stores stores;
    // The quotes in the name call for escaping, and negative zero must be written as 0.
    Bone root = boneAt("root \"hip\"", 0.1, -0.0);
    root.length = 12;
    stores.skeleton.addBone(root);
    stores.skeleton.addBone(boneAt("spine", 0, -40, 0));
    stores.skeleton.saveSetupPose();
    // These values need exponents or all seventeen digits, so a writer that rounds or uses fixed
    // notation would change the text.
    Keyframe key(BonePose{1e21, 1e-7, 0.30000000000000004, 1, 1}, 60.5);
    // The only key sits at frame 12, so the expected text has it at 0.
    stores.animation.setFrame(12);
    stores.animation.insertKeyframe(1, key);
    Slot slot = stores.slots.addSlot(1, "torso");
    Attachment attachment;
    attachment.name = "torso";
    attachment.imagePath = "torso.png";
    attachment.imageData = makeSharedText("data:image/png;base64,YWJj");
    attachment.width = 3;
    attachment.height = 1;
    stores.slots.addAttachment(slot.id, attachment);
    stores.slots.setSlotAttachment(slot.id, std::string("torso"));
    stores.animation.setAudioVolume(0.25);

    // Compares the whole text, so member order, indentation and which members are written at all
    // are part of the format. The spine never got a length and shows the default 50, while the key
    // has a length because it was given one. The spine's world position is its parent's 0.1 and 0
    // plus its own 0 and -40. An unset background or audio track is written as null rather than
    // left out.
    EXPECT_EQ(projectText(stores), R"({
  "version": "1.1",
  "bones": [
    {
      "id": 0,
      "name": "root \"hip\"",
      "parentId": null,
      "x": 0.1,
      "y": 0,
      "rotation": 0,
      "length": 12,
      "scaleX": 1,
      "scaleY": 1,
      "skinId": 0,
      "_wx": 0.1,
      "_wy": 0,
      "_wrot": 0
    },
    {
      "id": 1,
      "name": "spine",
      "parentId": 0,
      "x": 0,
      "y": -40,
      "rotation": 0,
      "length": 50,
      "scaleX": 1,
      "scaleY": 1,
      "skinId": 0,
      "_wx": 0.1,
      "_wy": -40,
      "_wrot": 0
    }
  ],
  "skins": [
    {
      "id": 0,
      "name": "default",
      "color": "#7c3aed"
    }
  ],
  "activeSkinId": 0,
  "setupPose": {
    "0": {
      "x": 0.1,
      "y": 0,
      "rotation": 0,
      "scaleX": 1,
      "scaleY": 1
    },
    "1": {
      "x": 0,
      "y": -40,
      "rotation": 0,
      "scaleX": 1,
      "scaleY": 1
    }
  },
  "slots": [
    {
      "id": 1,
      "name": "torso",
      "boneId": 1,
      "color": "#ffffff",
      "attachmentName": "torso",
      "drawOrder": 0
    }
  ],
  "attachments": [
    {
      "slotId": 1,
      "name": "torso",
      "type": "image",
      "imagePath": "torso.png",
      "imageData": "data:image/png;base64,YWJj",
      "width": 3,
      "height": 1,
      "x": 0,
      "y": 0,
      "rotation": 0,
      "scaleX": 1,
      "scaleY": 1
    }
  ],
  "keyframes": {
    "1": {
      "0": {
        "x": 1e+21,
        "y": 1e-7,
        "rotation": 0.30000000000000004,
        "scaleX": 1,
        "scaleY": 1,
        "length": 60.5
      }
    }
  },
  "duration": 60,
  "fps": 24,
  "backgroundImage": null,
  "audioData": null,
  "audioName": null,
  "audioVolume": 0.25,
  "audioOffsetFrames": 0
})");
}

TEST(ProjectRoundTrip, AReopenedProjectWritesTheSameText) {
    Stores stores;
    // A chain in which each bone hangs from the one before, so world values build up over twelve
    // levels. Thirds have no exact binary form and need their full digits to survive the trip.
    for (int i = 0; i < 12; ++i) stores.skeleton.addBone(boneAt("b" + std::to_string(i), i * 1.25, -i / 3.0, i ? std::optional<BoneId>(i - 1) : std::nullopt));
    stores.skeleton.addSkin("red", "#ff0000");
    // The added skin has id 1, after the default skin's 0.
    stores.skeleton.setActiveSkin(1);
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    // 3 times 0.1 gives 0.30000000000000004, another value that needs all its digits. The earliest
    // key of the project is the one at 3, so the first save moves 3, 10 and 12 to 0, 7 and 9, and
    // bone 11's key from 4 to 1.
    for (int frame : {3, 10, 12}) keyAt(stores, 2, frame, BonePose{frame * 0.1, 2, frame * 7.5, 1, -1});
    keyAt(stores, 11, 4, BonePose{});
    stores.slots.addSlot(3, "hand");
    // The name holds a character outside ASCII, which must pass through both writing and reading
    // as the same bytes.
    stores.animation.setAudioTrack(makeSharedText("data:audio/wav;base64,UklGRg=="), std::string("beat \xE2\x99\xAA.wav"));
    stores.animation.setAudioOffsetFrames(9);
    stores.editor.setBackgroundImage(makeSharedText("data:image/svg+xml;base64,PHN2Zy8+"));
    const std::string text = projectText(stores);

    Stores reopened;
    loadProjectDocument(reopened, read(text), "/tmp/r.json");
    // After the first save the earliest key is at 0 and the setup pose matches the bones, so a
    // second save has nothing left to adjust.
    EXPECT_EQ(projectText(reopened), text);
    EXPECT_EQ(reopened.animation.state().audioName, "beat \xE2\x99\xAA.wav");
    EXPECT_EQ(reopened.skeleton.state().activeSkinId, 1);
}

TEST(ProjectRoundTrip, ABoneWithAnEmptyKeyframeTableKeepsIt) {
    const char* text = R"({"bones":[{"id":0,"name":"a"},{"id":1,"name":"b"}],
        "keyframes":{"0":{},"1":{"4":{"x":2}}}})";
    Stores stores;
    loadProjectDocument(stores, read(text), "/tmp/empty-table.json");
    // The entry for bone 0 has no keys, but the tracks must still show that the bone has one.
    ASSERT_TRUE(hasBoneTracks(stores.animation.state().tracks, 0));
    // A setup edit since opening carries into the keys on saving; the empty table stays.
    BonePatch move;
    // Moves bone 0 away from its recorded setup pose, so that saving has a difference to carry
    // into that bone's keys although it has none.
    move.x = 5;
    stores.skeleton.updateBone(0, move);
    const std::string saved = projectText(stores);
    const ProjectDocument document = read(saved);
    // Presence and emptiness are checked separately, because framesOf gives the same answer for an
    // empty entry and a missing one.
    ASSERT_NE(document.keyframes->find(0), nullptr);
    EXPECT_TRUE(document.keyframes->find(0)->empty());
    // Bone 1's only key was at 4 and is the earliest in the project, so it lands on 0.
    EXPECT_EQ(framesOf(document.keyframes, 1), std::vector<int>{0});
    // The comma is part of the search because bone 1's entry follows.
    EXPECT_NE(saved.find("\"0\": {},"), std::string::npos) << saved;

    Stores reopened;
    loadProjectDocument(reopened, read(saved), "/tmp/empty-table.json");
    EXPECT_EQ(projectText(reopened), saved);
}

TEST(ProjectLoader, AnEmptyObjectOpensAsAnEmptyProjectWithTheDefaults) {
    Stores stores;
    // Everything up to the load leaves something behind in a store: a bone, a slot, a duration,
    // playback, a selection, a background and an undo step. An empty project must clear all of it.
    stores.skeleton.addBone(boneAt("old", 1, 1));
    stores.slots.addSlot(0, "old");
    stores.animation.setDuration(99);
    stores.animation.setFrame(30);
    stores.animation.play();
    stores.editor.selectBone(0);
    stores.editor.setBackgroundImage(makeSharedText("data:image/png;base64,"));
    stores.editor.setMode(EditorMode::Animate);
    setAnimationFps(stores, 30);  // a step to undo

    loadProjectDocument(stores, read("{}"), "/home/ann/empty.json");

    const auto& skeleton = stores.skeleton.state();
    EXPECT_TRUE(skeleton.bones.empty());
    ASSERT_EQ(skeleton.skins.size(), 1u);
    EXPECT_EQ(skeleton.skins[0], (Skin{0, "default", "#7c3aed"}));
    EXPECT_EQ(skeleton.activeSkinId, 0);
    // The counter stands at 1 even though no bone exists. Fresh stores give their first bone id 0,
    // but after opening an empty project the first one gets 1, as the end of this test confirms.
    EXPECT_EQ(skeleton.boneIdCounter, 1);
    EXPECT_EQ(skeleton.skinIdCounter, 1);
    EXPECT_TRUE(stores.slots.state().slots.empty());
    EXPECT_EQ(stores.slots.state().nextSlotId, 1);
    const auto& animation = stores.animation.state();
    EXPECT_TRUE(animation.tracks.empty());
    EXPECT_EQ(animation.duration, 60);
    EXPECT_EQ(animation.fps, 24);
    EXPECT_EQ(animation.frame, 0);
    EXPECT_FALSE(animation.playing);
    EXPECT_EQ(animation.audioVolume, 0.8);
    EXPECT_EQ(animation.audioOffsetFrames, 0);
    EXPECT_FALSE(animation.audioData);
    const auto& editor = stores.editor.state();
    EXPECT_EQ(editor.currentProjectPath, "/home/ann/empty.json");
    EXPECT_FALSE(editor.backgroundImage);
    EXPECT_FALSE(editor.selectedBoneId);
    EXPECT_TRUE(editor.selectedBoneIds.empty());
    EXPECT_EQ(editor.mode, EditorMode::Animate) << "the mode is not part of the file";
    // The frame rate change above made a step to undo. It belonged to the former project, so
    // opening a file must drop it.
    EXPECT_FALSE(stores.history.canUndo());
    EXPECT_FALSE(stores.history.canRedo());

    stores.skeleton.addBone(Bone{});
    EXPECT_EQ(stores.skeleton.state().bones.back().id, 1);
}

TEST(ProjectLoader, CountersFollowTheLargestIdsInTheFile) {
    Stores stores;
    // The largest ids stand in the middle of the lists. Taking the last id plus one would give 4
    // for bones and 3 for slots, and counting entries would give 3, all of which could hand out an
    // id again.
    loadProjectDocument(stores, read(R"({"bones":[{"id":0},{"id":7},{"id":3}],
        "skins":[{"id":4,"name":"a","color":"#000000"}],
        "slots":[{"id":1},{"id":7},{"id":2}]})"),
                        "/p.json");
    EXPECT_EQ(stores.skeleton.state().boneIdCounter, 8);
    EXPECT_EQ(stores.skeleton.state().skinIdCounter, 5);
    EXPECT_EQ(stores.skeleton.state().activeSkinId, 4) << "the first skin's id when the file names none";
    EXPECT_EQ(stores.slots.state().nextSlotId, 8);
    // Checks that the counters are really used for new ids, not just set.
    EXPECT_EQ(stores.skeleton.addBone(Bone{}).id, 8);
    EXPECT_EQ(stores.slots.addSlot(0, "s").id, 8);
}

TEST(ProjectLoader, RecordsTheSetupPoseWhenTheFileHasNoneAndAppliesItWhenItHasOne) {
    Stores recorded;
    loadProjectDocument(recorded, read(R"({"bones":[{"id":2,"x":5,"rotation":30}]})"), "/p.json");
    // With no setup pose in the file, the bones' own values become the record, and scales the file
    // leaves out count as 1.
    EXPECT_EQ(recorded.skeleton.state().setupPose.at(2), (BonePose{5, 0, 30, 1, 1}));

    Stores applied;
    // Only bone 2 has an entry, and it disagrees with the bone's own values, so the test shows
    // which of the two wins.
    loadProjectDocument(applied,
                        read(R"({"bones":[{"id":2,"x":5,"rotation":30},{"id":3,"x":9}],
                                 "setupPose":{"2":{"x":-1,"y":4,"rotation":0,"scaleX":2,"scaleY":1}}})"),
                        "/p.json");
    const Bone* bone = applied.skeleton.findBone(2);
    ASSERT_TRUE(bone);
    // The setup pose wins over the values in the bone list: x is -1, not 5.
    EXPECT_EQ(bone->pose(), (BonePose{-1, 4, 0, 2, 1}));
    EXPECT_EQ(applied.skeleton.findBone(3)->x, 9);
    // Bone 3 keeps its own values and gets no entry, so a record read from a file is not completed
    // on opening.
    EXPECT_EQ(applied.skeleton.state().setupPose.size(), 1u);
}

TEST(ProjectRoundTrip, NumbersThatAreNotFiniteReopenAsTheirDefaults) {
    // Such a value is written as null; the file must still open.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Stores stores;
    // One field of each kind is not finite, while y is an ordinary 4 and shows that its neighbours
    // are unaffected.
    Bone bone = boneAt("b", nan, 4);
    bone.scaleX = inf;
    bone.rotation = -inf;
    stores.skeleton.addBone(bone);
    const Slot slot = stores.slots.addSlot(0, "s");
    Attachment attachment;
    attachment.name = "a";
    attachment.width = nan;
    attachment.y = 2;
    stores.slots.addAttachment(slot.id, attachment);
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    // Mixes finite and non-finite values in a single key, so the defaults must be filled in member
    // by member.
    stores.animation.insertKeyframe(0, Keyframe(BonePose{1, nan, 3, inf, 1}, nan));
    const std::string text = projectText(stores);
    ASSERT_NE(text.find("null"), std::string::npos);

    const ProjectDocument document = read(text);
    ASSERT_TRUE(document.bones && document.attachments && document.keyframes);
    const Bone& back = document.bones->at(0);
    // Compared with a default Bone instead of fixed numbers, so the test still holds if a default
    // changes.
    EXPECT_EQ(back.x, Bone{}.x);
    EXPECT_EQ(back.y, 4);
    EXPECT_EQ(back.scaleX, Bone{}.scaleX);
    EXPECT_EQ(back.rotation, Bone{}.rotation);
    EXPECT_EQ(document.attachments->at(0).width, Attachment{}.width);
    EXPECT_EQ(document.attachments->at(0).y, 2);
    const Keyframe& key = document.keyframes->find(0)->at(0);
    EXPECT_EQ(key.pose(), (BonePose{1, BonePose{}.y, 3, BonePose{}.scaleX, 1}));
    // A key's length is optional, so null means that the key has none rather than a default
    // number.
    EXPECT_FALSE(key.length);
}

TEST(ProjectReader, RefusesAFileWholeAndNamesTheFirstOffendingMember) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A path uses an index for list items, a dot before ordinary names and a quoted name in
    // brackets for numeric ones. The largest id allowed is one below the largest 32-bit int, which
    // leaves room for a counter of largest id plus one. 3000000000 does not fit such an int, so
    // ranges must be checked before narrowing. "07" is refused because it would name the same
    // frame as "7". 1e300 is a valid double outside the size range, while 1e400 has no double and
    // is quoted as it was written.
    const Case cases[] = {
        {R"({"bones":[{"id":0},{"id":1},{"id":2},{"id":3,"x":"12"}]})", "bones[3].x: expected a number, found text"},
        {R"([1,2])", "the project must be a JSON object, found an array"},
        {R"({"bones":{}})", "bones: expected an array, found an object"},
        {R"({"bones":[{"name":"no id"}]})", "bones[0].id: expected a non-negative whole number, found nothing"},
        {R"({"bones":[{"id":-1}]})", "bones[0].id: expected a non-negative whole number, found -1"},
        {R"({"bones":[{"id":2.5}]})", "bones[0].id: expected a non-negative whole number, found 2.5"},
        {R"({"bones":[{"id":2147483647}]})", "bones[0].id: expected a whole number from 0 to 2147483646, found 2147483647"},
        {R"({"bones":[{"id":1,"parentId":"root"}]})", "bones[0].parentId: expected a number, found text"},
        {R"({"bones":[{"id":1,"name":null}]})", "bones[0].name: expected text, found null"},
        {R"({"skins":[{"id":0,"color":7}]})", "skins[0].color: expected text, found a number"},
        {R"({"slots":[{"id":1,"attachmentName":false}]})", "slots[0].attachmentName: expected text or null, found a boolean"},
        {R"({"slots":[{"id":1,"drawOrder":0.5}]})", "slots[0].drawOrder: expected a whole number, found 0.5"},
        {R"({"attachments":[{"slotId":1,"imageData":"/home/ann/arm.png"}]})",
         "attachments[0].imageData: expected a data: URL, found other text"},
        {R"({"attachments":[{"slotId":1,"imageData":7}]})", "attachments[0].imageData: expected a data: URL or null, found a number"},
        {R"({"attachments":[{"slotId":1,"width":1e300}]})", "attachments[0].width: expected a size from 0 to 1000000, found 1e+300"},
        {R"({"attachments":[{"slotId":1,"height":-4}]})", "attachments[0].height: expected a size from 0 to 1000000, found -4"},
        {R"({"setupPose":{"root":{"x":1}}})", "setupPose.root: expected a bone id as the member name, found \"root\""},
        {R"({"setupPose":{"1":{"scaleX":[]}}})", "setupPose[\"1\"].scaleX: expected a number, found an array"},
        {R"({"keyframes":{"1":{"07":{"x":1}}}})", "keyframes[\"1\"][\"07\"]: expected a whole frame number as the member name, found \"07\""},
        {R"({"keyframes":{"1":{"4":{"length":"long"}}}})", "keyframes[\"1\"][\"4\"].length: expected a number, found text"},
        {R"({"keyframes":{"1":[]}})", "keyframes[\"1\"]: expected an object, found an array"},
        {R"({"duration":12.5})", "duration: expected a whole number, found 12.5"},
        {R"({"fps":"24"})", "fps: expected a number, found text"},
        {R"({"fps":0})", "fps: expected a whole number from 1 to 1000, found 0"},
        {R"({"fps":3000000000})", "fps: expected a whole number from 1 to 1000, found 3000000000"},
        {R"({"keyframes":{"1":{"1.5":{"x":1}}}})",
         "keyframes[\"1\"][\"1.5\"]: expected a whole frame number as the member name, found \"1.5\""},
        {R"({"bones":[{"id":1,"x":1e400}]})", "bones[0].x: expected a number, found 1e400, which is too large"},
        {R"({"duration":-5})", "duration: expected a whole number from 1 to 100000, found -5"},
        {R"({"duration":2147483647})", "duration: expected a whole number from 1 to 100000, found 2147483647"},
        {R"({"audioData":"beat.wav"})", "audioData: expected a data: URL, found other text"},
        {R"({"audioName":5})", "audioName: expected text or null, found a number"},
        {R"({"audioVolume":true})", "audioVolume: expected a number, found a boolean"},
        {R"({"backgroundImage":{}})", "backgroundImage: expected a data: URL or null, found an object"},
        {R"({"version":1.1})", "version: expected text, found a number"},
    };
    for (const auto& c : cases) {
        auto result = readProjectText(c.text);
        // Stops on an accepted text, since the next line needs an error to read.
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.error(), c.error) << c.text;
    }
}

TEST(ProjectReader, TakesNullAsMissingAndIgnoresUnknownMembers) {
    // Covers null for known members, unknown members at the top and inside a skin, a key at a
    // negative frame and a key with no values.
    const ProjectDocument document = read(R"({"bones":null,"fps":null,"future":{"deep":[1,{"x":"y"}]},
        "keyframes":{"0":{"-3":{"x":1},"4":{}}},"audioName":null,
        "bones_extra":1,"skins":[{"id":0,"name":"s","color":"#fff","shade":"dark"}]})");
    EXPECT_FALSE(document.bones);
    EXPECT_FALSE(document.fps);
    EXPECT_FALSE(document.audioName);
    ASSERT_TRUE(document.skins);
    EXPECT_EQ(document.skins->at(0).name, "s");
    // Negative frames are accepted when reading, although a duration must be at least 1.
    EXPECT_EQ(framesOf(document.keyframes, 0), (std::vector<int>{-3, 4}));
    EXPECT_EQ(document.keyframes->find(0)->at(4).pose(), BonePose{}) << "missing pose values take the defaults";
}

TEST(ProjectReader, SurvivesHostileText) {
    // A parser that calls itself for each level could run out of stack on a hundred thousand
    // brackets, so the depth has to be limited while parsing.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The nesting sits in a member the reader would otherwise ignore, which shows that the limit
    // covers skipped parts as well.
    const std::string deepInUnknown = "{\"x\":" + std::string(300, '[') + std::string(300, ']') + "}";
    struct Case {
        std::string text;
        const char* errorPart;
    };
    // The PNG header contains zero bytes, so its length of 16 is passed explicitly; otherwise the
    // string would end at the first of them. The byte FF never occurs in UTF-8, and "{} {}" has a
    // second value after a complete one.
    const Case cases[] = {
        {deep, "nests deeper than 256 levels"},
        {deepInUnknown, "nests deeper than 256 levels"},
        {R"({"bones":[{"id":1,"x":1e999}]})", "bones[0].x: expected a number, found 1e999, which is too large"},
        {"", "not a Rigwell project: a project is JSON text starting with \"{\", and this file is empty"},
        {"{\"bones\":[", "parse error"},
        {"not json", "not a Rigwell project: a project is JSON text starting with \"{\", and this text starts with \"not json\""},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a Rigwell project: a project is JSON text starting with \"{\", and this file holds binary data"},
        {"{} {}", "parse error"},
        {std::string("{\"a\":\"\xFF\"}"), "parse error"},
    };
    for (const auto& c : cases) {
        auto result = readProjectText(c.text);
        // Prints just the first 40 characters, as the first case is 200000 long.
        ASSERT_FALSE(result.ok()) << c.text.substr(0, 40);
        // Looks for a part of the message only, so the parser's own wording after "parse error" is
        // not pinned down.
        EXPECT_NE(result.error().find(c.errorPart), std::string::npos) << result.error();
    }
}

TEST(ProjectFileName, ComesFromTheCurrentProject) {
    // The folder is dropped for both kinds of separator, so a Windows path works on any platform.
    // Dots inside the name stay, and .json is added when the name has no extension.
    EXPECT_EQ(defaultProjectFileName(std::nullopt), "rigwell-project.json");
    EXPECT_EQ(defaultProjectFileName("C:\\anim\\walk.final.json"), "walk.final.json");
    EXPECT_EQ(defaultProjectFileName("/home/ann/README"), "README.json");
}

}  // namespace
}  // namespace rigwell

namespace rigwell {
namespace {

// Whatever the reader accepts, the writer must write in a form it accepts again.
TEST(ProjectReader, WritesBackEverythingItAcceptsReadably) {
    // The texts are sparse on purpose: missing members, negative frames, empty tracks, null
    // coordinates and null in a list of curves. In 1.3 a rotate key has one curve in its list and
    // a translate key has two, for x and y.
    for (const char* text : {R"({"attachments":[{"scaleY":1}]})", R"({"bones":[{"id":4,"parentId":null}],"audioName":"a"})",
                             R"({"keyframes":{"2":{"-1":{"length":3}}},"slots":[{"id":3,"attachmentName":null}]})",
                             R"({"version":"1.3","animations":[{"name":"a","bones":{"2":{"rotate":{"-3":{"curve":[[0,0,1,1]]}},
                                 "scale":{}}},"slots":{"1":{"attachment":{"4":null}}}},{"name":"b"}]})",
                             R"({"version":"1.3","animations":[{"name":"a","bones":{"0":{"translate":{"1":{"x":null,
                                 "curve":[null,[0.5,0,0.5,1]]},"0":{"y":null,"x":-0}}}}}]})"}) {
        auto first = readProjectText(text);
        ASSERT_TRUE(first.ok()) << text << ": " << first.error();
        // Writes the document directly, without stores in between, so this concerns the reader and
        // the writer alone.
        const std::string written = serializeProject(first.value());
        auto second = readProjectText(written);
        ASSERT_TRUE(second.ok()) << written << ": " << second.error();
        // The two written texts are compared, not the input, because writing fills in what a
        // sparse text leaves out. One pass must reach a form that further passes do not change.
        EXPECT_EQ(serializeProject(second.value()), written);
    }
}

}  // namespace
}  // namespace rigwell
