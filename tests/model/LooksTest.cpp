// Skins of attachments, events, region sequences, bounding boxes and points
// in the model: the lookups as the Spine 4.1 runtime makes them, and the
// undo of every edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/AttachmentKinds.h"
#include "model/AttachmentSkins.h"
#include "model/Events.h"
#include "model/GuideEditing.h"
#include "model/Pose.h"
#include "model/PoseMath.h"
#include "model/Sequences.h"
#include "model/SlotEditing.h"
#include "model/Stores.h"

using namespace rigwell;

namespace {

// The width serves as a marker: tests give attachments of the same name different widths, so the
// width of whatever a lookup returns tells which skin's attachment it was.
Attachment named(SlotId slot, const std::string& name, AttachmentSkinId skin, double width) {
    Attachment a;
    a.slotId = slot;
    a.name = name;
    a.skin = skin;
    a.width = width;
    return a;
}

}  // namespace

// Skeleton.getAttachment: the active skin's, then the default skin's.
TEST(SkinLookup, TheShownSkinFirstThenTheDefaultSkin) {
    // The skins are listed out of order on purpose. Slot 1's first "hat" belongs to skin 2, so a
    // lookup that took the first match by slot and name would give 30 where the default skin's 10
    // is due.
    const std::vector<Attachment> list{named(1, "hat", 2, 30), named(1, "hat", 0, 10), named(1, "hat", 1, 20),
                                       named(1, "eye", 0, 5),  named(2, "hat", 1, 40), named(1, "crown", 2, 50)};
    struct Case {
        SlotId slot;
        const char* placeholder;
        AttachmentSkinId shown;
        double width;  // 0: none
    };
    // The fallback goes to skin 0 and nowhere else. "crown" exists in skin 2 alone, so with skin 1
    // shown there is none, and slot 2's "hat" belongs to skin 1, so the default skin shows nothing
    // there.
    const Case cases[] = {
        {1, "hat", 0, 10},  {1, "hat", 1, 20},   {1, "hat", 2, 30},  {1, "hat", 7, 10},  // a skin with nothing of its own
        {1, "eye", 1, 5},   {1, "eye", 2, 5},    {2, "hat", 0, 0},   {2, "hat", 1, 40},
        {1, "crown", 0, 0}, {1, "crown", 1, 0},  {1, "crown", 2, 50}, {3, "hat", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placeholder) + " in slot " + std::to_string(c.slot) + ", skin " + std::to_string(c.shown));
        const Attachment* found = skinAttachment(list, c.slot, c.placeholder, c.shown);
        if (c.width == 0) {
            EXPECT_EQ(found, nullptr);
            // Placeholders without an attachment end here, as the checks below need one to compare
            // with.
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->width, c.width);
        // The resolved list holds exactly what the lookup gives, once per placeholder.
        const std::vector<Attachment> shown = attachmentsShownIn(list, c.shown);
        // Counting catches a list that keeps both the skin's attachment and the default one it
        // covers. For slot 1, "hat" and skin 1, the source holds three hats and the resolved list
        // must hold just the one 20 wide.
        int matches = 0;
        for (const Attachment& a : shown)
            if (a.slotId == c.slot && a.name == c.placeholder) {
                ++matches;
                EXPECT_EQ(a.width, c.width);
            }
        EXPECT_EQ(matches, 1);
    }
}

// Five edits run in a row, then five undos must empty the history again. A refused edit that still
// recorded a step would break that count.
TEST(SkinEdits, NewDuplicateRenameDeleteAreEachOneUndoStep) {
    Stores s;
    const BoneId bone = s.skeleton.addBone(Bone{}).id;
    const SlotId slot = s.slots.addSlot(bone, "head").id;
    s.slots.addAttachment(slot, named(slot, "face", 0, 10));
    // The bone, slot and default face are the ground state. Without clearing, their steps could
    // remain below the five edits and the last canUndo check could not tell them apart.
    s.history.clearHistory();

    const auto goblin = newAttachmentSkin(s, "goblin");
    ASSERT_TRUE(goblin);
    // Creating a skin also shows it, and the attach that follows relies on this: attachToSlot
    // takes the shown skin, although the attachment passed in says skin 0.
    EXPECT_EQ(s.slots.state().shownSkin, *goblin);
    // An image added while the goblin is shown joins the goblin under its name.
    attachToSlot(s, slot, named(slot, "face", 0, 99));
    EXPECT_EQ(skinAttachment(s.slots.state().attachments, slot, "face", *goblin)->width, 99);
    // The default skin's face keeps its width of 10, so the attach added a second "face" and did
    // not replace the first.
    EXPECT_EQ(skinAttachment(s.slots.state().attachments, slot, "face", 0)->width, 10);

    const auto copy = duplicateAttachmentSkin(s, *goblin, "goblin girl");
    ASSERT_TRUE(copy);
    // The skin is compared, not just the pointer: if the duplicate had copied nothing, the lookup
    // would fall back to the default face and still return an attachment, but one with skin 0.
    EXPECT_EQ(skinAttachment(s.slots.state().attachments, slot, "face", *copy)->skin, *copy);
    // Names must be unique among the skins, and "default" is taken although no such entry was
    // added. Renaming onto another skin's name is refused in the same way.
    EXPECT_FALSE(newAttachmentSkin(s, "goblin")) << "a name another skin has";
    EXPECT_FALSE(newAttachmentSkin(s, "default"));
    EXPECT_FALSE(renameAttachmentSkin(s, *copy, "goblin"));
    EXPECT_TRUE(renameAttachmentSkin(s, *copy, "girl"));
    deleteAttachmentSkin(s, *goblin);
    EXPECT_EQ(s.slots.state().attachmentSkins.size(), 1u);
    // Three faces existed: the default's, the goblin's and the duplicate's. Deleting the goblin
    // removes one, and the duplicate's stays because it is an attachment of its own.
    EXPECT_EQ(s.slots.state().attachments.size(), 2u) << "the goblin's face went with it";

    // Newest edit first, the order in which undo meets them. The strings only say in a failure
    // message which step was missing; they are not compared with the history.
    const std::vector<std::string> steps{"Delete Skin", "Rename Skin", "Duplicate Skin", "Attach Image", "New Skin"};
    for (const std::string& step : steps) {
        ASSERT_TRUE(s.history.canUndo()) << step;
        s.history.undo();
    }
    EXPECT_TRUE(s.slots.state().attachmentSkins.empty());
    EXPECT_EQ(s.slots.state().attachments.size(), 1u);
    EXPECT_EQ(s.slots.state().shownSkin, 0) << "a skin the undo takes away is no longer shown";
    EXPECT_FALSE(s.history.canUndo());
    for (std::size_t i = 0; i < steps.size(); ++i) s.history.redo();
    // Redoing all five ends with the renamed duplicate alone, under the same id 2 it had before,
    // so attachments that refer to the skin by id still match.
    EXPECT_EQ(s.slots.state().attachmentSkins, (std::vector<AttachmentSkin>{{2, "girl"}}));
}

// The range is open at its start and closed at its end, so playing on from frame to frame fires
// each key once. When the end lies before the start, playback has wrapped round the loop.
TEST(EventFiring, KeysAfterTheLastFrameUpToThisOneAndOverTheLoop) {
    Stores s;
    const auto definition = [](const char* name, int i, double f, const char* text) {
        EventDefinition e;
        e.name = name;
        e.intValue = i;
        e.floatValue = f;
        e.text = text;
        return e;
    };
    const EventId step = s.animation.addEventDefinition(definition("step", 1, 0.5, "left"));
    const EventId hit = s.animation.addEventDefinition(definition("hit", 0, 0, ""));
    Tracks tracks;
    // The flags in a key say which values are its own. The key at frame 5 brings an int and a
    // text, the one at 9 only a float; whatever is not flagged comes from the definition.
    tracks.set(kEventTrack, {{0, makeEventKey({step, 0, 0, 0, ""})},
                             {5, makeEventKey({hit, kOwnInt | kOwnText, 9, 0, "loud"})},
                             {9, makeEventKey({step, kOwnFloat, 0, 2.5, ""})}});
    const auto& defs = s.animation.state().events;
    struct Case {
        int from, to;
        std::vector<int> frames;
    };
    // From 6 to 5 is a wrap: first the key after 6, at 9, then those from the start up to 5, at 0
    // and 5. Equal ends such as 9 to 9 are no movement and fire nothing.
    const Case cases[] = {
        {-1, 0, {0}},  {0, 1, {}},      {4, 5, {5}},  {0, 9, {5, 9}}, {5, 5, {}},
        {9, 0, {0}},   {8, 2, {9, 0}},  {9, 9, {}},   {6, 5, {9, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        std::vector<int> frames;
        for (const FiredEvent& e : eventsBetween(tracks, c.from, c.to, defs)) frames.push_back(e.frame);
        EXPECT_EQ(frames, c.frames);
    }
    // Values of their own, else the definition's.
    const auto at = [&](int frame) { return eventsBetween(tracks, frame - 1, frame, defs).at(0); };
    EXPECT_EQ(at(0).name, "step");
    EXPECT_EQ(at(0).intValue, 1);
    // The key itself stores 0 here, but without the flag for an own float the definition's 0.5
    // wins.
    EXPECT_EQ(at(0).floatValue, 0.5);
    EXPECT_EQ(at(0).text, "left");
    EXPECT_EQ(at(5).intValue, 9);
    EXPECT_EQ(at(5).text, "loud");
    EXPECT_EQ(at(9).floatValue, 2.5);
    EXPECT_EQ(at(9).text, "left");
}

// Two animations each get a key of the same event, at different frames, so that the deletion has
// to reach beyond the selected one.
TEST(EventEdits, DefinitionsAndKeysUndoAndDeletingTakesTheKeysOfEveryAnimation) {
    Stores s;
    s.animation.setAnimations({Animation{"walk", 30, {}}, Animation{"run", 30, {}}}, 0);
    s.history.clearHistory();
    const EventId step = addEventDefinition(s, "step");
    // Adding a name that is taken does not fail: it makes a new definition with the next id, and
    // the name is altered until it is free.
    EXPECT_EQ(addEventDefinition(s, "step"), step + 1);
    EXPECT_EQ(s.animation.state().events.back().name, "step 2") << "a free name";
    s.animation.setFrame(4);
    // The key goes to the current frame of the selected animation, so frame and animation have to
    // be set before each call.
    keyEvent(s, step);
    s.animation.selectAnimation(1);
    s.animation.setFrame(7);
    keyEvent(s, step);
    EventDefinition edited = s.animation.state().events.front();
    edited.intValue = 3;
    edited.volume = 7;  // kept within 0..1
    EXPECT_TRUE(updateEventDefinition(s, edited));
    EXPECT_EQ(s.animation.state().events.front().volume, 1);
    // An edit, unlike an addition, is refused on a name clash. The refusal leaves no undo step,
    // since the second undo below must already take back the edit of intValue.
    edited.name = "step 2";
    EXPECT_FALSE(updateEventDefinition(s, edited)) << "another event's name";
    deleteEventDefinition(s, step);
    // The event track itself has to go once its last key is deleted; an empty track left behind
    // would make find return non-null.
    for (const Animation& a : allAnimations(s.animation.state())) EXPECT_EQ(a.tracks.find(kEventTrack), nullptr) << a.name;

    s.history.undo();  // the deletion
    // One undo brings back the keys of both animations. "run" is still selected, so its key at 7
    // is read from the current tracks, and the key of "walk" at 4 through allAnimations.
    ASSERT_NE(s.animation.state().tracks.find(kEventTrack), nullptr);
    EXPECT_TRUE(s.animation.state().tracks.find(kEventTrack)->contains(7));
    EXPECT_TRUE(allAnimations(s.animation.state())[0].tracks.find(kEventTrack)->contains(4));
    s.history.undo();  // the edit
    EXPECT_EQ(s.animation.state().events.front().intValue, 0);
    while (s.history.canUndo()) s.history.undo();
    EXPECT_TRUE(s.animation.state().events.empty());
}

// SequenceTimeline.apply's index for every mode, four images, key at frame 10.
TEST(SequencePlayback, EveryModeChoosesTheRuntimesImage) {
    RegionSequence sequence;
    sequence.images.resize(4);
    // Neither the first image nor any case's start index, so that the setup image can be told from
    // a sequence that merely starts.
    sequence.setupIndex = 2;
    struct Case {
        SequenceMode mode;
        int index;
        std::vector<int> images;  // at frames 10, 11, ... with a delay of one frame
    };
    // The reverse modes count from the far end: index 0 starts at image 3. PingPong repeats after
    // six frames, not eight, because the end images are not shown twice: 0, 1, 2, 3, 2, 1, then 0
    // again.
    const Case cases[] = {
        {SequenceMode::Hold, 1, {1, 1, 1, 1, 1, 1, 1, 1}},
        {SequenceMode::Once, 1, {1, 2, 3, 3, 3, 3, 3, 3}},
        {SequenceMode::Loop, 1, {1, 2, 3, 0, 1, 2, 3, 0}},
        {SequenceMode::PingPong, 0, {0, 1, 2, 3, 2, 1, 0, 1}},
        {SequenceMode::OnceReverse, 0, {3, 2, 1, 0, 0, 0, 0, 0}},
        {SequenceMode::LoopReverse, 0, {3, 2, 1, 0, 3, 2, 1, 0}},
        {SequenceMode::PingPongReverse, 0, {3, 2, 1, 0, 1, 2, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sequenceModeWord(static_cast<int>(c.mode))));
        Tracks tracks;
        // The number in the track's key is the slot's id, so it has to match slot.id below or the
        // pose would not pick the track up.
        tracks.set({TrackKind::SlotSequence, 1}, {{10, makeSequenceKey(c.mode, c.index, 1)}});
        Slot slot;
        slot.id = 1;
        std::vector<int> images;
        Pose pose;
        for (int frame = 10; frame < 18; ++frame) {
            computePose({}, {slot}, &tracks, frame, pose);
            images.push_back(sequenceImageIndex(pose.slots[0].sequence, sequence));
        }
        EXPECT_EQ(images, c.images);
        // The same pose object still holds the state of frame 17, so this also checks that
        // computePose resets the sequence when no key applies yet.
        computePose({}, {slot}, &tracks, 9, pose);
        EXPECT_EQ(sequenceImageIndex(pose.slots[0].sequence, sequence), 2) << "before the key: the setup image";
    }
    // A delay of two frames holds each image two frames.
    Tracks slow;
    slow.set({TrackKind::SlotSequence, 1}, {{0, makeSequenceKey(SequenceMode::Loop, 0, 2)}});
    Slot slot;
    slot.id = 1;
    std::vector<int> images;
    for (int frame = 0; frame < 6; ++frame)
        images.push_back(sequenceImageIndex(computePose({}, {slot}, &slow, frame).slots[0].sequence, sequence));
    // Frames 4 and 5 both give image 2, as 4 / 2 and 5 / 2 round down to the same step.
    EXPECT_EQ(images, (std::vector<int>{0, 0, 1, 1, 2, 2}));
}

TEST(SequenceImport, NumberedFileNamesMakeASequenceInNumberOrder) {
    struct Case {
        std::vector<std::string> names;
        bool sequence;
        std::string base;
        int start, digits;
        std::vector<std::size_t> order;
    };
    // Order lists positions in the given names, by number: "a9" comes before "a10", which sorting
    // as text would reverse. Digits is the padded width, 3 for "007" and 0 without padding. A
    // single file, mixed bases, a gap in the numbers or a name without a number make no sequence.
    const std::vector<Case> cases{
        {{"flame2.png", "flame1.png", "flame3.png"}, true, "flame", 1, 0, {1, 0, 2}},
        {{"wing_007.png", "wing_008.png", "wing_009.png"}, true, "wing_", 7, 3, {0, 1, 2}},
        {{"a9.png", "a10.png"}, true, "a", 9, 0, {0, 1}},
        {{"flame1.png"}, false, "", 0, 0, {}},
        {{"flame1.png", "smoke2.png"}, false, "", 0, 0, {}},
        {{"flame1.png", "flame3.png"}, false, "", 0, 0, {}},
        {{"flame.png", "flame1.png"}, false, "", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        const auto found = numberedImages(c.names);
        ASSERT_EQ(found.has_value(), c.sequence);
        // Refused lists have no fields to compare; the expected values in those cases are mere
        // fillers.
        if (!found) continue;
        EXPECT_EQ(found->base, c.base);
        EXPECT_EQ(found->start, c.start);
        EXPECT_EQ(found->digits, c.digits);
        EXPECT_EQ(found->order, c.order);
    }
}

TEST(GuideEdits, BoxesAndPointsAreAddedEditedAndUndone) {
    Stores s;
    Bone bone;
    // An offset and a quarter turn make local and world coordinates differ, so a vertex placed
    // without its bone's transform would show.
    bone.x = 100;
    bone.rotation = 90;
    const BoneId id = s.skeleton.addBone(bone).id;
    const SlotId slot = s.slots.addSlot(id, "hit").id;
    s.history.clearHistory();
    const auto box = addBoundingBox(s, slot);
    ASSERT_TRUE(box);
    // The new box is also put on show in its slot, which activeAttachment below depends on.
    EXPECT_EQ(s.slots.state().slots[0].attachmentName, box);
    const Attachment* made = s.slots.activeAttachment(s.slots.state().slots[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(kindOf(*made), AttachmentKind::BoundingBox);
    EXPECT_EQ(made->vertices.size(), 4u);
    // Drawn on its bone: (25, -25) turned a quarter and moved to the bone.
    std::vector<Bone> posed{*s.skeleton.findBone(id)};
    computeWorldTransforms(posed);
    EXPECT_NEAR(attachmentVertices(*made, posed[0])[1].x, 125, 1e-9);
    EXPECT_NEAR(attachmentVertices(*made, posed[0])[1].y, 25, 1e-9);

    dragBoxVertex(s, 1, slot, *box, 0, {-40, -40});
    dragBoxVertex(s, 1, slot, *box, 0, {-50, -45});  // the same drag: one step
    // Side 3 runs from the last vertex back to the first, so the new vertex is appended at index
    // 4. It lands midway between (-25, 25) and the dragged (-50, -45), at (-37.5, -10).
    EXPECT_EQ(insertBoxVertex(s, slot, *box, 3), 4u);
    EXPECT_EQ(s.slots.activeAttachment(s.slots.state().slots[0])->vertices.at(4), (Point{(-25 - 50) / 2.0, (25 - 45) / 2.0}));
    EXPECT_TRUE(removeBoxVertex(s, slot, *box, 1));
    EXPECT_TRUE(removeBoxVertex(s, slot, *box, 1));
    // The insertion made five vertices and two removals leave three, the fewest that enclose an
    // area. The refusal must not add to the history counted below.
    EXPECT_FALSE(removeBoxVertex(s, slot, *box, 0)) << "a box keeps three vertices";
    const auto point = addPoint(s, slot);
    ASSERT_TRUE(point);
    // Add, one drag, insert, two removals, the point.
    EXPECT_EQ(s.history.state().past.size(), 6u);
    for (int i = 0; i < 6; ++i) s.history.undo();
    EXPECT_TRUE(s.slots.state().attachments.empty());
    s.history.redo();
    s.history.redo();
    // Two redos bring back the box and the whole drag. The first vertex is where the drag ended,
    // not at its intermediate (-40, -40).
    EXPECT_EQ(s.slots.activeAttachment(s.slots.state().slots[0])->vertices.front(), (Point{-50, -45}));
}
