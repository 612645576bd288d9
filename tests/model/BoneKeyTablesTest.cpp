/*
 * Checks the conversion between key tables and per-property tracks in both directions. Each case
 * builds tracks, then asks the walk over whole bones and the table conversion the same question:
 * do a bone's properties line up as whole records? When they do, the tables must turn back into
 * equal tracks, and the records from the walk must match those of the tables frame by frame. A
 * last check goes from tables through tracks and back. The cases that don't fit start from the
 * same two bones and set one track differently.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/BoneKeyTables.h"

namespace rigwell {
namespace {

const KeyCurve kEaseIn = KeyCurve::bezier(0.42, 0, 1, 1);

Key numberKey(std::initializer_list<double> values, KeyCurve curve = {}) {
    Key key;
    std::size_t i = 0;
    // Fills components in order from the first, so a caller gives at most as many values as a key
    // holds numbers; {12} sets only the first.
    for (double v : values) key.value.numbers[i++] = v;
    key.setCurve(curve);
    return key;
}

Keyframe record(double x, double y, double rotation, double scaleX, double scaleY, std::optional<double> length = {},
                KeyCurve curve = {}) {
    return Keyframe(BonePose{x, y, rotation, scaleX, scaleY}, length, curve);
}

// Two bones keyed as whole records (one with lengths on some frames, one
// eased and stepped) and a slot's swaps.
KeyframeTable twoBones() {
    KeyframeTable table;
    // Frame 5 leaves the length out while 0 and 9 give one, so a length may be missing from a
    // whole record.
    table.set(3, {{0, record(1, 2, 30, 1, 1, 20.0)}, {5, record(4, -2, 45, 2, 0.5)}, {9, record(0, 0, 0, 1, 1, 35.0)}});
    table.set(7, {{2, record(-1, 6, 10, 1, 3, {}, kEaseIn)}, {8, record(2, 2, 90, 1, 1, {}, KeyCurve::stepped())}});
    return table;
}
const SlotKeyTable kSwaps = {{1, {{0, "open"}, {4, std::nullopt}}}};

// Whether the tracks fit whole records, and the tables read back as the
// same tracks and as the same records as the walk over them gives.
TEST(BoneKeyTables, WholeRecordsFitOnlyWhenEveryPropertyIsKeyedTogether) {
    struct Case {
        const char* what;
        std::function<Tracks()> tracks;
        bool fits;
    };
    const Case cases[] = {
        {"whole records with lengths, eases and swaps", [] { return tracksFromTables(twoBones(), kSwaps); }, true},
        {"a bone's empty entry",
         [] {
             KeyframeTable table = twoBones();
             table.set(5, {});
             return tracksFromTables(table);
         },
         true},
        {"a length track on a bone with no transform tracks",
         [] {
             Tracks t = tracksFromTables(twoBones());
             t.set({TrackKind::BoneLength, 1}, {{0, numberKey({12})}});
             return t;
         },
         false},
        {"a length keyed after the transform's last key",
         [] {
             Tracks t = tracksFromTables(twoBones());
             // Frame 8 matches a record of bone 7, but 11 lies past its last one, so that length
             // has no record to go in.
             t.set({TrackKind::BoneLength, 7}, {{8, numberKey({12})}, {11, numberKey({14})}});
             return t;
         },
         false},
        {"a property tracked alone on a bone before the others",
         [] {
             Tracks t = tracksFromTables(twoBones());
             t.set({TrackKind::BoneScale, 0}, {{0, numberKey({1, 2})}});
             return t;
         },
         false},
        {"a property keyed on a frame of its own",
         [] {
             Tracks t = tracksFromTables(twoBones());
             // Translate still has two keys, but at 2 and 6 while rotation and scale stay at 2 and
             // 8; comparing key counts alone would miss it.
             t.set({TrackKind::BoneTranslate, 7}, {{2, numberKey({-1, 6}, kEaseIn)}, {6, numberKey({2, 2})}});
             return t;
         },
         false},
        {"a curve of its own on one property",
         [] {
             Tracks t = tracksFromTables(twoBones());
             // Frames and values equal those of twoBones; only the curve at frame 0 differs from
             // the other properties.
             t.set({TrackKind::BoneScale, 3},
                   {{0, numberKey({1, 1}, kEaseIn)}, {5, numberKey({2, 0.5})}, {9, numberKey({1, 1})}});
             return t;
         },
         false},
        {"a curve per component",
         [] {
             Tracks t = tracksFromTables(twoBones());
             Key key = numberKey({-1, 6}, kEaseIn);
             // x keeps the ease and y runs straight; a record carries a single curve for
             // everything, so it can't hold both.
             key.curves[1] = KeyCurve::linear();
             t.set({TrackKind::BoneTranslate, 7}, {{2, key}, {8, numberKey({2, 2}, KeyCurve::stepped())}});
             return t;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Tracks tracks = c.tracks();
        std::vector<WholeBoneTracks> bones;
        const bool fits = forEachWholeBone(tracks, [&](const WholeBoneTracks& bone) { bones.push_back(bone); });
        const auto tables = tablesFromTracks(tracks);
        EXPECT_EQ(fits, c.fits);
        ASSERT_EQ(tables.has_value(), c.fits);
        if (!c.fits) continue;
        EXPECT_EQ(tracksFromTables(tables->bones, tables->slots), tracks);
        ASSERT_EQ(bones.size(), tables->bones.size());
        for (const WholeBoneTracks& bone : bones) {
            const BoneKeys* records = tables->bones.find(bone.bone);
            ASSERT_NE(records, nullptr);
            BoneKeys walked;
            forEachWholeRecord(bone, [&](int frame, const Keyframe& key) { walked.emplace(frame, key); });
            // Equal sizes, plus finding each table frame in the walk, prove that both hold the
            // same frames.
            ASSERT_EQ(walked.size(), records->size());
            for (const auto& [frame, key] : *records) {
                ASSERT_TRUE(walked.contains(frame));
                EXPECT_TRUE(jsonEqual(walked.at(frame), key)) << "bone " << bone.bone << " frame " << frame;
            }
        }
    }
    // The tables hold what they were made from.
    const auto tables = tablesFromTracks(tracksFromTables(twoBones(), kSwaps));
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->bones, twoBones());
    EXPECT_EQ(tables->slots, kSwaps);
}

}  // namespace
}  // namespace rigwell
