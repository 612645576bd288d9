// The timeline's rows of sequence keys, under their slots, and the
// animation's events after every slot's rows: each named, each key its own mark.
#include <gtest/gtest.h>

#include "model/Events.h"
#include "model/Sequences.h"
#include "views/timeline/TimelineRows.h"

namespace {

using namespace rigwell;

TEST(TimelineEventRows, SequenceRowsUnderTheirSlotsAndTheEventsRowAfterThem) {
    Slot flame;
    flame.id = 4;
    flame.name = "flame";
    Tracks tracks;
    EXPECT_TRUE(timelineRows({}, {flame}, tracks, {}).empty()) << "no keys, no rows";
    Key shows;
    shows.value.name = "fire";
    tracks.set({TrackKind::SlotAttachment, 4}, {{0, shows}});
    tracks.set({TrackKind::SlotSequence, 4}, {{2, makeSequenceKey(SequenceMode::Loop, 0, 1)}, {8, makeSequenceKey(SequenceMode::Hold, 1, 1)}});
    tracks.set({TrackKind::SlotSequence, 9}, {{1, makeSequenceKey(SequenceMode::Once, 0, 1)}});
    tracks.set(kEventTrack, {{3, makeEventKey({1, 0, 0, 0, ""})}, {5, makeEventKey({1, 0, 0, 0, ""})}});
    const auto rows = timelineRows({}, {flame}, tracks, {});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "flame");
    EXPECT_EQ(rows[1].name, "flame \u00b7 Sequence");
    EXPECT_EQ(rows[1].property, TrackKind::SlotSequence);
    EXPECT_EQ(rows[2].name, "slot 9 \u00b7 Sequence") << "a slot that is gone keeps its keys' row";
    EXPECT_EQ(rows[3].name, "Events");
    EXPECT_EQ(rowFrames(rows[1], tracks), (std::vector<int>{2, 8}));
    EXPECT_EQ(rowFrames(rows[3], tracks), (std::vector<int>{3, 5}));
    EXPECT_EQ(rowKeysAt(rows[3], tracks, 5), (KeySelection{KeyRef{kEventTrack, 5}}));
    // Without slot keys the rows are there all the same.
    tracks.erase({TrackKind::SlotAttachment, 4});
    EXPECT_EQ(timelineRows({}, {flame}, tracks, {}).size(), 3u);
}

}  // namespace
