#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/BoneKeyTables.h"
#include "model/Pose.h"
#include "model/PoseMath.h"
#include "model/TrackKinds.h"

using namespace rigwell;

namespace {

Bone boneAt(BoneId id, std::optional<BoneId> parent, double x, double rotation = 0) {
    Bone bone;
    bone.id = id;
    bone.parentId = parent;
    bone.x = x;
    bone.rotation = rotation;
    bone.length = 33;
    return bone;
}

Keyframe record(double x, double rotation, std::optional<double> length = std::nullopt) {
    Keyframe k;
    k.x = x;
    k.rotation = rotation;
    k.scaleX = 1 + x / 100;
    k.length = length;
    return k;
}

Key oneKey(std::initializer_list<double> numbers, KeyCurve curve = {}) {
    Key key;
    std::copy(numbers.begin(), numbers.end(), key.value.numbers.begin());
    key.setCurve(curve);
    return key;
}

Slot slotOn(SlotId id, BoneId bone, std::optional<std::string> attachment) {
    Slot slot;
    slot.id = id;
    slot.boneId = bone;
    slot.attachmentName = std::move(attachment);
    return slot;
}

}  // namespace

TEST(Pose, WholeRecordKeysHoldOutsideAndInterpolateBetween) {
    KeyframeTable table;
    // Rotation goes the long way round: no shortest-way correction.
    table.set(0, {{10, record(0, 350)}, {20, record(100, 10)}});
    const Tracks tracks = tracksFromTables(table);
    const std::vector<Bone> setup{boneAt(0, std::nullopt, 5, 7)};
    struct Case {
        int frame;
        double x, rotation;
    };
    for (const Case& c : {Case{0, 0, 350}, Case{9, 0, 350}, Case{10, 0, 350}, Case{15, 50, 180}, Case{20, 100, 10},
                          Case{21, 100, 10}, Case{59, 100, 10}}) {
        const Pose pose = computePose(setup, {}, &tracks, c.frame);
        EXPECT_DOUBLE_EQ(pose.bones[0].x, c.x) << "frame " << c.frame;
        EXPECT_DOUBLE_EQ(pose.bones[0].rotation, c.rotation) << "frame " << c.frame;
        EXPECT_DOUBLE_EQ(pose.bones[0].scaleX, 1 + c.x / 100) << "frame " << c.frame;
    }
    // Nothing of the setup data moves.
    EXPECT_EQ(setup[0].x, 5);
}

TEST(Pose, PropertiesKeyedOnTheirOwnFramesMoveOnTheirOwn) {
    // Rotation keyed at 0 and 10, translation only at 5, scale not at all.
    Tracks tracks;
    tracks.set({TrackKind::BoneRotate, 0}, {{0, oneKey({0})}, {10, oneKey({90})}});
    tracks.set({TrackKind::BoneTranslate, 0}, {{5, oneKey({40, -4})}});
    Bone setup = boneAt(0, std::nullopt, 3, 12);
    setup.scaleX = 2;
    for (const int frame : {0, 5, 8, 30}) {
        const Pose pose = computePose({setup}, {}, &tracks, frame);
        EXPECT_DOUBLE_EQ(pose.bones[0].rotation, frame >= 10 ? 90 : 9.0 * frame) << "frame " << frame;
        EXPECT_DOUBLE_EQ(pose.bones[0].x, 40) << "frame " << frame;
        EXPECT_DOUBLE_EQ(pose.bones[0].y, -4) << "frame " << frame;
        EXPECT_DOUBLE_EQ(pose.bones[0].scaleX, 2) << "a property with no track keeps its setup value";
    }
}

TEST(Pose, LengthStepsFromKeyToKeyAndUnkeyedBonesTakeTheirSetupValues) {
    KeyframeTable table;
    table.set(0, {{0, record(0, 0, 80)}, {10, record(10, 0)}, {20, record(10, 0, 120)}});
    const Tracks tracks = tracksFromTables(table);
    const std::vector<Bone> setup{boneAt(0, std::nullopt, 0), boneAt(1, std::nullopt, 6, 7)};
    for (const auto& [frame, length] : std::vector<std::pair<int, double>>{{0, 80}, {5, 80}, {15, 80}, {20, 120}, {40, 120}}) {
        const Pose pose = computePose(setup, {}, &tracks, frame);
        EXPECT_DOUBLE_EQ(pose.bones[0].length, length) << "frame " << frame;
        EXPECT_DOUBLE_EQ(pose.bones[1].x, 6);
        EXPECT_DOUBLE_EQ(pose.bones[1].rotation, 7);
        EXPECT_DOUBLE_EQ(pose.bones[1].length, 33);
    }
    // No animation: the setup pose itself.
    EXPECT_DOUBLE_EQ(computePose(setup, {}, nullptr, 15).bones[0].length, 33);
}

TEST(Pose, PosingFrameAfterFrameFromTheCacheEqualsPosingEachFrameAlone) {
    // Ids against the list order, an unkeyed bone, a bone with empty tracks,
    // a repeated id, keys recording a length, keys for a bone that is not in
    // the list, a slot's swaps, and tracks edited halfway.
    KeyframeTable table;
    table.set(4, {{0, record(0, 10, 60)}, {3, record(30, 40)}, {4, record(-10, 20, 90)}, {11, record(5, -5)}});
    table.set(2, {{6, record(12, 100)}});
    table.set(1, {});
    table.set(0, {{-2, record(1, 1)}, {1, record(2, 2)}, {2, record(3, 3)}, {8, record(9, 9, 44)}});
    table.set(9, {{0, record(7, 7)}});
    const Tracks first = tracksFromTables(table, {{1, {{2, "b"}, {9, std::nullopt}}}});
    Tracks second = first;
    second.set({TrackKind::BoneRotate, 3}, {{5, oneKey({-30}, KeyCurve::bezier(0.2, 0.8, 0.4, 1))}, {9, oneKey({60})}});
    const std::vector<Bone> bones{boneAt(4, std::nullopt, 1), boneAt(3, 4, 2),  boneAt(0, 3, 3),
                                  boneAt(2, std::nullopt, 4), boneAt(1, 2, 5), boneAt(2, 0, 6)};
    const std::vector<Slot> slots{slotOn(1, 3, "a"), slotOn(2, 0, "c")};

    Pose stepped;
    PoseCache cache;
    const std::vector<int> frames{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 7, 2, 13};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const Tracks& tracks = f < frames.size() / 2 ? first : second;
        computePose(bones, slots, &tracks, frames[f], stepped, &cache);
        const Pose alone = computePose(bones, slots, &tracks, frames[f]);
        for (std::size_t i = 0; i < bones.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(frames[f]) + ", bone place " + std::to_string(i));
            EXPECT_EQ(stepped.bones[i].x, alone.bones[i].x);
            EXPECT_EQ(stepped.bones[i].rotation, alone.bones[i].rotation);
            EXPECT_EQ(stepped.bones[i].scaleX, alone.bones[i].scaleX);
            EXPECT_EQ(stepped.bones[i].length, alone.bones[i].length);
            EXPECT_EQ(stepped.world[i].a, alone.world[i].a);
            EXPECT_EQ(stepped.world[i].x, alone.world[i].x);
        }
        EXPECT_EQ(stepped.slots[0].attachmentName, alone.slots[0].attachmentName);
    }
    // Both bones with the repeated id take its keys.
    const Pose atSix = computePose(bones, slots, &first, 6);
    EXPECT_EQ(atSix.bones[3].x, 12);
    EXPECT_EQ(atSix.bones[5].x, 12);
}

TEST(Pose, WorldMatricesPlaceTheBonesOwnFrame) {
    // Root at (10, 20) turned 90° and scaled 2 along its x: a point one unit
    // along the bone lies two units down the screen; the child at local
    // (50, 0) lies 100 below the root.
    Bone root = boneAt(0, std::nullopt, 10, 90);
    root.y = 20;
    root.scaleX = 2;
    const Pose pose = computePose({root, boneAt(1, 0, 50, 0)}, {}, nullptr, 0);
    const Point along = pose.world[0].apply(1, 0);
    EXPECT_NEAR(along.x, 10, 1e-12);
    EXPECT_NEAR(along.y, 22, 1e-12);
    const Point across = pose.world[0].apply(0, 1);
    EXPECT_NEAR(across.x, 9, 1e-12);
    EXPECT_NEAR(across.y, 20, 1e-12);
    EXPECT_NEAR(pose.world[1].x, 10, 1e-12);
    EXPECT_NEAR(pose.world[1].y, 120, 1e-12);
    // The child's position is its parent's matrix applied to its own offset.
    const Point child = pose.world[0].apply(50, 0);
    EXPECT_NEAR(child.x, pose.world[1].x, 1e-12);
    EXPECT_NEAR(child.y, pose.world[1].y, 1e-12);
}

TEST(Pose, WorldValuesAreThoseOfThePoseMathForEveryLinkShape) {
    // Chains in and against list order, a missing parent (its cached values
    // stay as read), a cycle, and a bone hanging from the cycle.
    std::vector<std::vector<Bone>> shapes;
    shapes.push_back({boneAt(0, std::nullopt, 10, 30), boneAt(1, 0, 50, 10), boneAt(2, 1, 20, -5)});
    shapes.push_back({boneAt(2, 1, 20, -5), boneAt(1, 0, 50, 10), boneAt(0, std::nullopt, 10, 30)});
    Bone orphan = boneAt(3, 77, 5, 5);
    orphan._wx = 123;
    orphan._wy = -4;
    orphan._wrot = 8;
    shapes.push_back({boneAt(0, std::nullopt, 1), orphan, boneAt(4, 3, 10)});
    shapes.push_back({boneAt(0, 1, 10, 5), boneAt(1, 0, 10, 5), boneAt(2, 1, 3, 3)});
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        std::vector<Bone> expected = shapes[s];
        computeWorldTransforms(expected);
        const Pose pose = computePose(shapes[s], {}, nullptr, 0);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("shape " + std::to_string(s) + ", place " + std::to_string(i));
            EXPECT_EQ(pose.bones[i]._wx, expected[i]._wx);
            EXPECT_EQ(pose.bones[i]._wy, expected[i]._wy);
            EXPECT_EQ(pose.bones[i]._wrot, expected[i]._wrot);
            EXPECT_EQ(pose.world[i].x, expected[i]._wx);
        }
    }
}

TEST(Pose, SlotsShowTheirKeyedAttachmentAndDrawInBoneOrder) {
    // Bones listed 1 then 0; slot 3 hangs from a bone that does not exist.
    const std::vector<Bone> bones{boneAt(1, std::nullopt, 0), boneAt(0, std::nullopt, 0)};
    const std::vector<Slot> slots{slotOn(1, 0, "a"), slotOn(2, 1, "b"), slotOn(3, 9, "c"), slotOn(4, 0, "d")};
    const Tracks tracks = tracksFromTables({}, {{1, {{5, "swapped"}, {8, std::nullopt}}}, {3, {{0, "x"}}}});
    struct Case {
        int frame;
        std::optional<std::string> first;
    };
    for (const Case& c : {Case{0, "a"}, Case{5, "swapped"}, Case{7, "swapped"}, Case{8, std::nullopt}}) {
        const Pose pose = computePose(bones, slots, &tracks, c.frame);
        EXPECT_EQ(pose.slots[0].attachmentName, c.first) << "frame " << c.frame;
        EXPECT_EQ(pose.slots[2].attachmentName, "x");
    }
    const Pose pose = computePose(bones, slots, &tracks, 0);
    std::vector<SlotId> order;
    for (const DrawnSlot& drawn : pose.drawOrder) order.push_back(pose.slots[drawn.slot].id);
    EXPECT_EQ(order, (std::vector<SlotId>{2, 1, 4}));
    EXPECT_EQ(pose.drawOrder[0].bone, 0u);
    EXPECT_EQ(pose.drawOrder[1].bone, 1u);
}

TEST(Pose, RegionCornersAreWhereTheImageIsDrawn) {
    // A 200 x 100 image shows at half size: 100 x 50 around its centre, which
    // lies 10 along the bone. The bone at (5, 5) points down the screen (90°).
    Attachment image;
    image.width = 200;
    image.height = 100;
    image.x = 10;
    Bone bone = boneAt(0, std::nullopt, 5, 90);
    bone.y = 5;
    const Pose pose = computePose({bone}, {}, nullptr, 0);
    const auto corners = regionCorners(image, pose.bones[0]);
    const Point expected[] = {{30, -35}, {30, 65}, {-20, 65}, {-20, -35}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-9) << "corner " << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-9) << "corner " << i;
    }
    // Mirrored along x, the image and its offset turn about the joint.
    image.scaleX = -1;
    const auto mirrored = regionCorners(image, pose.bones[0]);
    EXPECT_NEAR(mirrored[0].y, 45, 1e-9);  // the centre now 10 up the screen, the image flipped about it
    EXPECT_NEAR(mirrored[0].x, 30, 1e-9);
}
