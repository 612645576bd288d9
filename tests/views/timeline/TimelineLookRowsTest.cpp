// Colour and draw-order tracks on the timeline: a row per track under its
// slot's, named by slot and kind, then the skeleton's Draw order row; their
// marks are the keys, and deleting a mark's keys is one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/KeyEditing.h"
#include "model/Stores.h"
#include "views/timeline/TimelineRows.h"

using namespace rigwell;

namespace {

Key number(double v) {
    Key k;
    k.value.numbers = {v, v, v, v};
    return k;
}

}  // namespace

TEST(TimelineLookRows, EachColourTrackIsARowUnderItsSlotAndTheDrawOrderLast) {
    Bone hip;
    hip.id = 1;
    hip.name = "hip";
    const std::vector<Bone> bones{hip};
    Slot eyes, mouth;
    eyes.id = 3;
    eyes.name = "eyes";
    eyes.boneId = 1;
    mouth.id = 5;
    mouth.name = "mouth";
    mouth.boneId = 1;
    const std::vector<Slot> slots{mouth, eyes};
    Tracks tracks;
    Key closed;
    closed.value.name = "closed";
    tracks.set({TrackKind::SlotAttachment, 3}, {{2, closed}});
    tracks.set({TrackKind::SlotAlpha, 3}, {{4, number(0.5)}, {9, number(1)}});
    tracks.set({TrackKind::SlotColor, 5}, {{1, number(1)}});
    tracks.set({TrackKind::SlotRgb, 9}, {{6, number(0)}});  // a slot that is gone
    Key order;
    order.value.more = std::make_shared<KeyMore>(KeyMore{{5, 3}, {}});
    tracks.set({TrackKind::DrawOrder, 0}, {{8, order}, {12, order}});

    int boneRows = 0;
    const std::vector<TimelineRow> rows = timelineRows(bones, slots, tracks, {}, &boneRows);
    ASSERT_EQ(boneRows, 1);
    struct Expected {
        std::string name;
        TrackKind kind;
        int target;
        std::vector<int> frames;
    };
    const std::vector<Expected> expected{
        {"mouth \u00b7 Colour", TrackKind::SlotColor, 5, {1}},
        {"eyes", TrackKind::SlotAttachment, 3, {2}},
        {"eyes \u00b7 Alpha", TrackKind::SlotAlpha, 3, {4, 9}},
        {"slot 9 \u00b7 Colour (RGB)", TrackKind::SlotRgb, 9, {6}},
        {"Draw order", TrackKind::DrawOrder, 0, {8, 12}},
    };
    ASSERT_EQ(rows.size(), 1 + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TimelineRow& row = rows[i + 1];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(row.kind, TimelineRow::Kind::Slot);
        EXPECT_EQ(row.name, expected[i].name);
        EXPECT_EQ(row.property, expected[i].kind);
        EXPECT_EQ(row.target, expected[i].target);
        EXPECT_EQ(rowFrames(row, tracks), expected[i].frames);
        // The mark's key is the one behind it: it can be eased where the kind
        // eases.
        ASSERT_NE(rowKeyAt(row, tracks, expected[i].frames.front()), nullptr);
    }
}

TEST(TimelineLookRows, MovingAndDeletingColourAndDrawOrderKeysAreUndoneInOneStep) {
    Stores s;
    Bone hip;
    hip.name = "hip";
    const BoneId bone = s.skeleton.addBone(hip).id;
    const SlotId slot = s.slots.addSlot(bone, "eyes").id;
    Tracks tracks;
    tracks.set({TrackKind::SlotTwoColor, slot}, {{4, number(0.5)}, {9, number(1)}});
    Key order;
    order.value.more = std::make_shared<KeyMore>(KeyMore{{double(slot)}, {}});
    tracks.set({TrackKind::DrawOrder, 0}, {{8, order}});
    s.animation.setAnimations({Animation{"a", 20, tracks}}, 0);
    s.history.clearHistory();
    const std::vector<TimelineRow> rows =
        timelineRows(s.skeleton.state().bones, s.slots.state().slots, s.animation.state().tracks, {});
    ASSERT_EQ(rows.size(), 3u);
    const KeySelection both{KeyRef{{TrackKind::SlotTwoColor, slot}, 4}, KeyRef{{TrackKind::DrawOrder, 0}, 8}};
    EXPECT_EQ(rowKeys(rows[1], s.animation.state().tracks).size(), 2u);
    const KeySelection moved = moveKeys(s, both, 2);
    EXPECT_EQ(moved, (KeySelection{KeyRef{{TrackKind::SlotTwoColor, slot}, 6}, KeyRef{{TrackKind::DrawOrder, 0}, 10}}));
    deleteKeys(s, moved);
    EXPECT_EQ(s.animation.state().tracks.find({TrackKind::SlotTwoColor, slot})->size(), 1u);
    EXPECT_EQ(s.history.state().past.size(), 2u);
    s.history.undo();
    s.history.undo();
    EXPECT_TRUE(s.animation.state().tracks == tracks);
}
