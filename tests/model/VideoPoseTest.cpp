#include <gtest/gtest.h>

#include <vector>

#include "model/VideoPose.h"

using namespace rigwell;

namespace {

Keyframe key(double x, double rotation, std::optional<double> length = std::nullopt) {
    Keyframe k;
    k.x = x;
    k.rotation = rotation;
    k.scaleX = 1 + x / 100;
    k.length = length;
    return k;
}

Bone boneAt(BoneId id, double x) {
    Bone bone;
    bone.id = id;
    bone.x = x;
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
