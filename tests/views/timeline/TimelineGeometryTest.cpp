#include <gtest/gtest.h>

#include "model/BoneKeyTables.h"
#include "views/timeline/TimelineGeometry.h"
#include "views/timeline/TimelineRows.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::makeBone;

struct FrameAtCase {
    int duration;
    double x;
    int frame;
};

class FrameAtX : public ::testing::TestWithParam<FrameAtCase> {};

TEST_P(FrameAtX, PicksTheNearestFrameWithinTheDuration) {
    const auto& c = GetParam();
    // The values are width, duration, audio row flag and row count; the last two have no bearing
    // on x.
    const TimelineGeometry g{1000, c.duration, false, 3};
    EXPECT_EQ(g.frameAt(c.x), c.frame) << "duration " << c.duration << ", x " << c.x;
}

// A 1000 px surface, frame 0 at 128: 60 frames are 872/60 px apart; 300 frames hit the 8 px minimum.
INSTANTIATE_TEST_SUITE_P(
    OnAThousandPixels, FrameAtX,
    ::testing::Values(FrameAtCase{60, 128, 0}, FrameAtCase{60, 40, 0}, FrameAtCase{60, -500, 0},
                      FrameAtCase{60, 128 + 872.0 / 60 * 0.49, 0}, FrameAtCase{60, 128 + 872.0 / 60 * 0.51, 1},
                      FrameAtCase{60, 128 + 872.0 / 60 * 30, 30}, FrameAtCase{60, 990, 59},
                      FrameAtCase{60, 999, 60}, FrameAtCase{60, 1000, 60}, FrameAtCase{60, 5000, 60},
                      FrameAtCase{300, 131.9, 0}, FrameAtCase{300, 132, 1},  // halves go up
                      FrameAtCase{300, 212, 11}, FrameAtCase{300, 1000, 109},  // the last frame the pointer reaches
                      FrameAtCase{300, 1e6, 300}),
    [](const auto& info) {
        return "duration" + std::to_string(info.param.duration) + "_case" + std::to_string(info.index);
    });

TEST(TimelineGeometry, FrameWidthKeepsItsMinimum) {
    struct Case {
        double width;
        int duration;
        double frameWidth;
    };
    for (const Case c : {Case{1000, 60, 872.0 / 60}, Case{1000, 300, 8}, Case{1000, 10, 87.2}, Case{100, 60, 8},
                         Case{1000, 0, 8}, Case{1000, -5, 8}}) {
        const TimelineGeometry g{c.width, c.duration, false, 0};
        EXPECT_DOUBLE_EQ(g.frameWidth(), c.frameWidth) << c.width << " / " << c.duration;
    }
}

TEST(TimelineGeometry, DegenerateDurationsStayOnFrameZero) {
    for (const int duration : {0, -20}) {
        const TimelineGeometry g{1000, duration, false, 1};
        EXPECT_EQ(g.frameAt(900), 0);
        EXPECT_DOUBLE_EQ(g.frameX(0), 128);
    }
}

TEST(TimelineGeometry, RowAtYFollowsTheRulerAndTheAudioRow) {
    struct Case {
        bool audio;
        double y;
        std::optional<int> row;
    };
    // Three bones: rows start under the 20 px ruler, or under ruler and audio row.
    for (const Case c : {Case{false, 0, std::nullopt}, Case{false, 19.9, std::nullopt}, Case{false, 20, 0},
                         Case{false, 47.9, 0}, Case{false, 48, 1}, Case{false, 103.9, 2},
                         Case{false, 104, std::nullopt}, Case{true, 20, std::nullopt}, Case{true, 55.9, std::nullopt},
                         Case{true, 56, 0}, Case{true, 139.9, 2}, Case{true, 140, std::nullopt}}) {
        // A row owns its top edge but not its bottom one: y 48 is (48 - 20) / 28 = 1, already the
        // second row, and 104 = 20 + 3 * 28 is past the last.
        const TimelineGeometry g{1000, 60, c.audio, 3};
        EXPECT_EQ(g.rowAt(c.y), c.row) << "audio " << c.audio << ", y " << c.y;
    }
}

TEST(TimelineGeometry, SurfaceHeightCountsRulerAudioAndRows) {
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_DOUBLE_EQ((TimelineGeometry{1000, 60, false, 0}.surfaceHeight()), 20);
    EXPECT_DOUBLE_EQ((TimelineGeometry{1000, 60, false, 4}.surfaceHeight()), 20 + 4 * 28);
    EXPECT_DOUBLE_EQ((TimelineGeometry{1000, 60, true, 4}.surfaceHeight()), 20 + 36 + 4 * 28);
}

TEST(TimelineGeometry, AudioRowOnlyWhileAudioIsLoaded) {
    const TimelineGeometry with{1000, 60, true, 2};
    const TimelineGeometry without{1000, 60, false, 2};
    EXPECT_TRUE(with.inAudioRow(20));
    // Both edges count as inside, so y 56 is in the audio row here while rowAt gives row 0 for it;
    // code that asks both depends on the order it asks in.
    EXPECT_TRUE(with.inAudioRow(56));
    EXPECT_FALSE(with.inAudioRow(19));
    EXPECT_FALSE(with.inAudioRow(57));
    EXPECT_FALSE(without.inAudioRow(30));
}

// The marks of the rows: the bone rows' marks stand for the keys of every
// property of the bone at that frame.
class KeyframeHit : public ::testing::Test {
protected:
    KeyframeHit() {
        bones.push_back(makeBone(4, "hip"));
        bones.push_back(makeBone(9, "arm"));
        bones.push_back(makeBone(2, "unkeyed"));
        // Frames 0 and 1 lie 8 px apart on a 300-frame strip: both diamonds
        // are within reach of a point between them.
        KeyframeTable table;
        table.set(4, BoneKeys{{1, Keyframe{}}, {0, Keyframe{}}, {30, Keyframe{}}});
        table.set(9, BoneKeys{{10, Keyframe{}}});
        tracks = tracksFromTables(table);
    }

    std::optional<TimelineMark> at(double x, double y) const {
        return markAt(g, timelineRows(bones, {}, tracks, expanded), tracks, x, y);
    }

    std::vector<Bone> bones;
    Tracks tracks;
    std::set<BoneId> expanded;
    TimelineGeometry g{1000, 300, false, 3};
};

TEST_F(KeyframeHit, FirstKeyInFrameOrderWins) {
    EXPECT_EQ(at(132, 34), (TimelineMark{0, 0}));    // 4 px from frame 0 and from frame 1
    EXPECT_EQ(at(135, 34), (TimelineMark{0, 0}));    // 7 px from frame 0
    EXPECT_EQ(at(136.5, 34), (TimelineMark{0, 1}));  // 8.5 px from frame 0
    EXPECT_EQ(at(368, 34), (TimelineMark{0, 30}));
    EXPECT_EQ(at(208, 62), (TimelineMark{1, 10}));
}

TEST_F(KeyframeHit, MissesOutsideTheRadiusAndTheRows) {
    EXPECT_EQ(at(368, 34 + 7.9), (TimelineMark{0, 30}));
    EXPECT_EQ(at(368, 34 + 8), std::nullopt);   // the radius is exclusive
    EXPECT_EQ(at(119.9, 34), std::nullopt);     // the label column never hits
    EXPECT_EQ(at(128, 10), std::nullopt);       // the ruler
    EXPECT_EQ(at(208, 90), std::nullopt);       // a bone without keys
    EXPECT_EQ(at(208, 34), std::nullopt);       // between keys
    EXPECT_EQ(at(128, 200), std::nullopt);      // below the last row
}

TEST_F(KeyframeHit, AudioRowShiftsTheRows) {
    g.audioRow = true;
    EXPECT_EQ(at(128, 34), std::nullopt);
    EXPECT_EQ(at(128, 34 + 36), (TimelineMark{0, 0}));
}

// Expanded, the hip is followed by its Rotate, Translate and Scale rows: the
// arm moves down three rows, and a property row's mark stands for that
// property's key alone.
TEST_F(KeyframeHit, PropertyRowsFollowAnExpandedBone) {
    Tracks only = tracks;
    TrackKeys rotateOnly = *only.find({TrackKind::BoneRotate, 4});
    rotateOnly.emplace(50, Key{});
    only.set({TrackKind::BoneRotate, 4}, rotateOnly);
    tracks = only;
    expanded = {4};
    g.boneCount = 6;
    const std::vector<TimelineRow> rows = timelineRows(bones, {}, tracks, expanded);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].kind, TimelineRow::Kind::Property);
    EXPECT_EQ(rows[1].property, TrackKind::BoneRotate);
    EXPECT_EQ(rows[2].property, TrackKind::BoneTranslate);
    EXPECT_EQ(rows[3].property, TrackKind::BoneScale);
    EXPECT_EQ(rows[4].target, 9);

    // Rows are 28 px apart: the rotate row at 62, the translate row at 90, the arm at 146.
    // Frames are 8 px apart from 128: frame 50 lies at x 528.
    EXPECT_EQ(at(528, 34), (TimelineMark{0, 50}));  // the bone row shows any property's key
    EXPECT_EQ(at(528, 62), (TimelineMark{1, 50}));
    EXPECT_EQ(at(528, 90), std::nullopt);  // translate has no key there
    EXPECT_EQ(at(208, 146), (TimelineMark{4, 10}));
    EXPECT_EQ(rowKeysAt(rows[0], tracks, 50), (KeySelection{{{TrackKind::BoneRotate, 4}, 50}}));
    EXPECT_EQ(rowKeysAt(rows[2], tracks, 30), (KeySelection{{{TrackKind::BoneTranslate, 4}, 30}}));
    EXPECT_EQ(rowKeysAt(rows[0], tracks, 30).size(), 3u);
}

}  // namespace
}  // namespace rigwell
