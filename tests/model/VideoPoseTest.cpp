/*
 * Checks how bones are posed for one frame of a video from a table of keys. On a key the recorded
 * values are taken over, between two keys they are interpolated, and outside the keyed range the
 * nearest key holds. Length is the exception: it changes only where a key that records one
 * applies, so its value can depend on frames posed earlier. Bones without keys stay as they are.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/VideoPose.h"

using namespace rigwell;

namespace {

Keyframe key(double x, double rotation, std::optional<double> length = std::nullopt) {
    Keyframe k;
    k.x = x;
    k.rotation = rotation;
    // Ties the scale to x, so x = 100 means scale 2, which lets a test check the scale from the
    // expected x.
    k.scaleX = 1 + x / 100;
    k.length = length;
    return k;
}

Bone boneAt(BoneId id, double x) {
    Bone bone;
    bone.id = id;
    bone.x = x;
    // Rotation 7 and length 33 serve as marks: finding them afterwards shows that posing did not
    // touch the field.
    bone.rotation = 7;
    bone.length = 33;
    return bone;
}

}  // namespace

TEST(VideoPose, KeysAtTenAndTwentyHoldOutsideAndInterpolateBetween) {
    KeyframeTable table;
    // Rotation goes the long way round: no shortest-way correction.
    table.set(0, {{10, key(0, 350)}, {20, key(100, 10)}});
    struct Case {
        int frame;
        double x, rotation;
    };
    // Frame 15 lies halfway: x is 50 and rotation is 350 + (10 - 350) * 0.5 = 180, where the
    // shortest way would pass through 360. Frames up to 9 hold the first key, those from 21 on the
    // second.
    for (const Case& c : {Case{0, 0, 350}, Case{9, 0, 350}, Case{10, 0, 350}, Case{15, 50, 180}, Case{20, 100, 10},
                          Case{21, 100, 10}, Case{59, 100, 10}}) {
        std::vector<Bone> bones{boneAt(0, 5)};
        poseBonesForVideoFrame(bones, table, c.frame);
        EXPECT_DOUBLE_EQ(bones[0].x, c.x) << "frame " << c.frame;
        EXPECT_DOUBLE_EQ(bones[0].rotation, c.rotation) << "frame " << c.frame;
        EXPECT_DOUBLE_EQ(bones[0].scaleX, 1 + c.x / 100) << "frame " << c.frame;
    }
}

TEST(VideoPose, KeyedFrameCopiesTheWholeRecordAndInBetweenLeavesLength) {
    KeyframeTable table;
    table.set(0, {{0, key(0, 0, 80)}, {10, key(10, 0, 120)}});
    // The same bones go through three calls on purpose: at frame 5 the length is the 80 left by
    // frame 0, not the midpoint 100.
    std::vector<Bone> bones{boneAt(0, 0)};
    poseBonesForVideoFrame(bones, table, 0);
    EXPECT_DOUBLE_EQ(bones[0].length, 80);
    poseBonesForVideoFrame(bones, table, 5);
    EXPECT_DOUBLE_EQ(bones[0].length, 80) << "between keys the length is not touched";
    poseBonesForVideoFrame(bones, table, 30);
    EXPECT_DOUBLE_EQ(bones[0].length, 120);
}

TEST(VideoPose, SingleKeyHoldsAndUnkeyedBonesKeepTheirPose) {
    KeyframeTable table;
    table.set(1, {{12, key(40, 90)}});
    for (int frame : {0, 12, 40}) {
        std::vector<Bone> bones{boneAt(0, 5), boneAt(1, 6)};
        bones[0].scaleY = 3;
        poseBonesForVideoFrame(bones, table, frame);
        EXPECT_DOUBLE_EQ(bones[0].x, 5);
        EXPECT_DOUBLE_EQ(bones[0].rotation, 7);
        EXPECT_DOUBLE_EQ(bones[0].scaleY, 3);
        EXPECT_DOUBLE_EQ(bones[0].length, 33);
        EXPECT_DOUBLE_EQ(bones[1].x, 40);
        EXPECT_DOUBLE_EQ(bones[1].rotation, 90);
        EXPECT_DOUBLE_EQ(bones[1].length, 33) << "a key without a length leaves it";
    }
}

TEST(VideoPose, PosingFrameAfterFrameFromCursorsEqualsPosingEachFrameAlone) {
    // Ids against the list order, an unkeyed bone, a bone with an empty entry,
    // a key recording a length, and keys for a bone that is not in the list.
    KeyframeTable table;
    table.set(4, {{0, key(0, 10, 60)}, {3, key(30, 40)}, {4, key(-10, 20, 90)}, {11, key(5, -5)}});
    table.set(2, {{6, key(12, 100)}});
    table.set(1, {});
    table.set(0, {{-2, key(1, 1)}, {1, key(2, 2)}, {2, key(3, 3)}, {8, key(9, 9, 44)}});
    table.set(9, {{0, key(7, 7)}});
    const std::vector<Bone> start{boneAt(4, 1), boneAt(3, 2), boneAt(0, 3), boneAt(2, 4), boneAt(1, 5)};

    std::vector<Bone> stepped = start;
    std::vector<Bone> alone = start;
    KeyCursors cursors;
    // Runs forward first and then jumps back from 12 to 7 and 2, so a cursor that could move only
    // forward would pick wrong keys.
    for (const int frame : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 7, 2, 13}) {
        poseBonesForVideoFrame(stepped, table, frame, cursors);
        // This list is carried from frame to frame as well, since lengths left by earlier frames
        // are part of the result.
        poseBonesForVideoFrame(alone, table, frame);
        for (std::size_t i = 0; i < start.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(frame) + ", bone " + std::to_string(start[i].id));
            // Exact equality is intended: using cursors may not change the result even by
            // rounding.
            EXPECT_EQ(stepped[i].x, alone[i].x);
            EXPECT_EQ(stepped[i].rotation, alone[i].rotation);
            EXPECT_EQ(stepped[i].scaleX, alone[i].scaleX);
            EXPECT_EQ(stepped[i].length, alone[i].length);
        }
    }
    // Bone 4 took 90 from its key at frame 4. The key at 11 records no length, so holding it at
    // frame 13 changes nothing.
    EXPECT_EQ(stepped[0].length, 90);  // the last recorded length stays after its key
    EXPECT_EQ(stepped[1].x, 2);        // unkeyed: untouched
}
