#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "support/StoreAccess.h"
#include "model/CameraStore.h"
#include "model/PoseMath.h"

using namespace rigwell;

namespace {

Bone makeBone(BoneId id, std::optional<BoneId> parent, double x, double y, double rotation = 0) {
    Bone b;
    b.id = id;
    b.parentId = parent;
    b.x = x;
    b.y = y;
    b.rotation = rotation;
    return b;
}

const Bone& byId(const std::vector<Bone>& bones, BoneId id) {
    for (const auto& b : bones) {
        if (b.id == id) return b;
    }
    throw std::out_of_range("no bone");
}

WorldToScreen identity() {
    return [](double x, double y) { return Point{x, y}; };
}

}  // namespace

TEST(WorldTransforms, ChildFollowsParentRotationAndOnlyItsParentsScale) {
    // Root at (10, 20), 30°; child at local (50, 0); grandchild at local (10, 0).
    struct Case {
        double parentScaleX;
        Point child;
        Point grandchild;
    };
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    const Case cases[] = {
        {1, {53.30127, 45.0}, {53.30127 + 10 * c30, 45.0 + 10 * s30}},
        // The root's scale doubles the child's offset but not the grandchild's.
        {2, {96.60254, 70.0}, {96.60254 + 10 * c30, 70.0 + 10 * s30}},
    };
    for (const auto& [scaleX, child, grandchild] : cases) {
        std::vector<Bone> bones{makeBone(0, std::nullopt, 10, 20, 30), makeBone(1, 0, 50, 0), makeBone(2, 1, 10, 0)};
        bones[0].scaleX = scaleX;
        computeWorldTransforms(bones);
        EXPECT_EQ(bones[0]._wx, 10);
        EXPECT_EQ(bones[0]._wy, 20);
        EXPECT_EQ(bones[0]._wrot, 30);
        EXPECT_NEAR(bones[1]._wx, child.x, 1e-5) << scaleX;
        EXPECT_NEAR(bones[1]._wy, child.y, 1e-5) << scaleX;
        EXPECT_DOUBLE_EQ(bones[1]._wrot, 30);
        EXPECT_NEAR(bones[2]._wx, grandchild.x, 1e-5) << scaleX;
        EXPECT_NEAR(bones[2]._wy, grandchild.y, 1e-5) << scaleX;
    }
}

TEST(WorldTransforms, MirroredParentMirrorsOffsetsButNotAngles) {
    std::vector<Bone> bones{makeBone(0, std::nullopt, 5, 5, 0), makeBone(1, 0, 50, 10, 20)};
    bones[0].scaleX = -1;
    bones[1].scaleX = bones[1].scaleY = 3;  // a bone's own scale never moves it
    computeWorldTransforms(bones);
    EXPECT_DOUBLE_EQ(bones[1]._wx, 5 - 50);
    EXPECT_DOUBLE_EQ(bones[1]._wy, 5 + 10);
    EXPECT_DOUBLE_EQ(bones[1]._wrot, 20);
}

TEST(WorldTransforms, ChainsListedAgainstTheirOrderSettle) {
    // [C, B, A]: C's parent is B, B's parent is A (a root). One call settles all.
    std::vector<Bone> bones{makeBone(2, 1, 10, 0), makeBone(1, 0, 10, 0, 90), makeBone(0, std::nullopt, 100, 100)};
    computeWorldTransforms(bones);
    EXPECT_DOUBLE_EQ(bones[1]._wx, 110);
    EXPECT_DOUBLE_EQ(bones[1]._wy, 100);
    EXPECT_NEAR(bones[0]._wx, 110, 1e-9);
    EXPECT_NEAR(bones[0]._wy, 110, 1e-9);
    EXPECT_DOUBLE_EQ(bones[0]._wrot, 90);

    // A reversed chain of twelve levels settles over repeated calls, as redraws do.
    std::vector<Bone> deep;
    for (BoneId id = 11; id >= 1; --id) deep.push_back(makeBone(id, id - 1, 1, 0));
    deep.push_back(makeBone(0, std::nullopt, 0, 0));
    for (int call = 0; call < 3; ++call) computeWorldTransforms(deep);
    for (BoneId id = 0; id <= 11; ++id) EXPECT_DOUBLE_EQ(byId(deep, id)._wx, id) << id;
}

TEST(WorldTransforms, BadHierarchiesAndValuesNeverHangOrSpread) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Bone> bones{
        makeBone(0, std::nullopt, 1, 2, 0),
        makeBone(1, 2, 5, 0),   // 1 <-> 2: a parent cycle
        makeBone(2, 1, 5, 0),
        makeBone(3, 3, 5, 0),   // its own parent
        makeBone(4, 40, 5, 0),  // parent gone
        makeBone(5, std::nullopt, nan, inf, nan),
        makeBone(6, 5, 1, 1),
        makeBone(7, 0, 10, 0),
    };
    bones[4]._wx = 123;
    bones[4]._wy = 456;
    bones[4]._wrot = 7;
    computeWorldTransforms(bones);

    // The dangling bone keeps what it had.
    EXPECT_EQ(bones[4]._wx, 123);
    EXPECT_EQ(bones[4]._wy, 456);
    EXPECT_EQ(bones[4]._wrot, 7);
    // Healthy bones are placed correctly next to broken ones.
    EXPECT_DOUBLE_EQ(bones[7]._wx, 11);
    EXPECT_DOUBLE_EQ(bones[7]._wy, 2);
    EXPECT_TRUE(std::isnan(bones[6]._wx));

    std::vector<Bone> none;
    computeWorldTransforms(none);
    EXPECT_FALSE(hitTestBone({0, 0}, none, identity()).has_value());
}

namespace {

// The world pass written out as the rule states it: roots, then five full
// passes in list order, each parent found by a search from the front.
void fivePassReference(std::vector<Bone>& bones) {
    for (auto& b : bones) {
        if (!b.parentId) {
            b._wx = b.x;
            b._wy = b.y;
            b._wrot = b.rotation;
        }
    }
    for (int pass = 0; pass < 5; ++pass) {
        for (auto& b : bones) {
            if (!b.parentId) continue;
            const auto parent = std::find_if(bones.begin(), bones.end(), [&](const Bone& p) { return p.id == *b.parentId; });
            if (parent == bones.end()) continue;
            const double a = parent->_wrot * std::numbers::pi / 180;
            const double ax = b.x * parent->scaleX, ay = b.y * parent->scaleY;
            b._wx = parent->_wx + ax * std::cos(a) - ay * std::sin(a);
            b._wy = parent->_wy + ax * std::sin(a) + ay * std::cos(a);
            b._wrot = parent->_wrot + b.rotation;
        }
    }
}

// A bone with distinct local values and a distinct stale cache, so a bone the
// pass wrongly skips or wrongly places shows up.
Bone varied(BoneId id, std::optional<BoneId> parent) {
    Bone b = makeBone(id, parent, 3 + id * 1.5, -2 + id * 0.25, 7 * id - 20);
    b.scaleX = id % 3 == 0 ? -1.25 : 1 + id * 0.1;
    b.scaleY = 0.5 + id * 0.05;
    b._wx = 1000 + id;
    b._wy = -1000 - id;
    b._wrot = 3 * id;
    return b;
}

std::vector<Bone> chain(std::vector<std::pair<BoneId, std::optional<BoneId>>> links) {
    std::vector<Bone> bones;
    for (const auto& [id, parent] : links) bones.push_back(varied(id, parent));
    return bones;
}

}  // namespace

TEST(WorldTransforms, EqualsFiveFullPassesBitForBit) {
    struct Case {
        const char* name;
        std::vector<Bone> bones;
    };
    std::vector<Bone> againstOrder;  // twelve levels listed children first
    for (BoneId id = 11; id >= 1; --id) againstOrder.push_back(varied(id, id - 1));
    againstOrder.push_back(varied(0, std::nullopt));
    std::vector<Bone> interleaved;  // two chains, one in order, one against it, through each other
    for (BoneId id = 0; id < 8; ++id) {
        interleaved.push_back(varied(id, id == 0 ? std::nullopt : std::optional<BoneId>(id - 1)));
        interleaved.push_back(varied(100 - id, id == 7 ? std::nullopt : std::optional<BoneId>(99 - id)));
    }
    std::vector<Case> cases = {
        {"in list order", chain({{0, std::nullopt}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 0}, {6, 5}})},
        {"against list order", std::move(againstOrder)},
        {"mixed order", chain({{4, 3}, {0, std::nullopt}, {3, 1}, {1, 0}, {2, 4}, {5, 2}})},
        {"missing parents", chain({{0, std::nullopt}, {1, 0}, {2, 77}, {3, 2}, {4, 3}, {5, 1}})},
        {"duplicate ids: the first is the parent", chain({{0, std::nullopt}, {1, 0}, {1, std::nullopt}, {2, 1}})},
        {"sparse and negative ids", chain({{-5, std::nullopt}, {900000, -5}, {40, 900000}, {-7, 40}})},
        {"two chains through each other", std::move(interleaved)},
    };
    for (auto& [name, bones] : cases) {
        auto expected = bones;
        for (int call = 0; call < 2; ++call) {  // and again from the settled cache
            computeWorldTransforms(bones);
            fivePassReference(expected);
            for (std::size_t i = 0; i < bones.size(); ++i) {
                EXPECT_EQ(bones[i]._wx, expected[i]._wx) << name << " call " << call << " bone " << i;
                EXPECT_EQ(bones[i]._wy, expected[i]._wy) << name << " call " << call << " bone " << i;
                EXPECT_EQ(bones[i]._wrot, expected[i]._wrot) << name << " call " << call << " bone " << i;
            }
        }
    }
}

TEST(WorldTransforms, BonesOnAParentCycleKeepTheirValuesAndTheirChildrenFollow) {
    // 1 -> 2 -> 3 -> 1 is a cycle; 4 hangs from 3; 5 is its own parent; 6 is healthy.
    auto bones = chain({{1, 3}, {2, 1}, {3, 2}, {4, 3}, {5, 5}, {0, std::nullopt}, {6, 0}});
    const auto before = bones;
    for (int call = 0; call < 3; ++call) {
        computeWorldTransforms(bones);
        for (std::size_t i : {0u, 1u, 2u, 4u}) {
            EXPECT_EQ(bones[i]._wx, before[i]._wx) << "bone " << i << " call " << call;
            EXPECT_EQ(bones[i]._wy, before[i]._wy) << "bone " << i << " call " << call;
            EXPECT_EQ(bones[i]._wrot, before[i]._wrot) << "bone " << i << " call " << call;
        }
        // The child of a cycle bone is placed from that bone's kept values.
        EXPECT_DOUBLE_EQ(bones[3]._wrot, before[2]._wrot + bones[3].rotation);
        EXPECT_DOUBLE_EQ(bones[6]._wrot, bones[5].rotation + bones[6].rotation);
    }
}

TEST(BoneTip, OwnScaleActsOnWorldAxes) {
    struct Case {
        double wrot, scaleX, scaleY, length;
        Point expected;
    };
    const Case cases[] = {
        {90, 1, 2, 50, {7, 9 + 100}},
        {0, 2, 1, 50, {7 + 100, 9}},
        {90, 5, 1, 50, {7, 9 + 50}},  // pointing down: scaleX has no effect
        {45, 1, 1, 0, {7, 9}},        // zero length: the tip is the joint
    };
    for (const auto& [wrot, sx, sy, length, expected] : cases) {
        Bone b = makeBone(0, std::nullopt, 0, 0);
        b._wx = 7;
        b._wy = 9;
        b._wrot = wrot;
        b.scaleX = sx;
        b.scaleY = sy;
        b.length = length;
        const Point tip = boneTip(b);
        EXPECT_NEAR(tip.x, expected.x, 1e-9) << wrot << " " << sx << " " << sy;
        EXPECT_NEAR(tip.y, expected.y, 1e-9) << wrot << " " << sx << " " << sy;
    }
}

TEST(PoseMath, SegmentDistanceClampsToTheEndsAndTreatsShortSegmentsAsPoints) {
    struct Case {
        Point p, a, b;
        double expected;
    };
    const Case cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3},      // beside the middle
        {{-3, 4}, {0, 0}, {10, 0}, 5},     // before the start
        {{13, -4}, {0, 0}, {10, 0}, 5},    // past the end
        {{0.9, 3}, {0, 0}, {0.9, 0}, std::hypot(0.9, 3)},  // shorter than 1: distance to a
    };
    for (const auto& [p, a, b, expected] : cases) {
        EXPECT_DOUBLE_EQ(pointSegmentDistance(p, a, b), expected) << p.x << "," << p.y;
    }
    EXPECT_DOUBLE_EQ(lerp(10, 20, 0.25), 12.5);
    EXPECT_DOUBLE_EQ(distance({1, 1}, {4, 5}), 5);
}

TEST(HitTestBone, ThresholdsAreStrictTenScreenPixelsAtAnyZoom) {
    // Bone at the world origin pointing right, 50 long; zoom 2 puts the joint
    // at screen (400, 300) and the tip at (500, 300).
    CameraStore camera;
    camera.zoomBy(2);
    const WorldToScreen toScreen = [&](double x, double y) { return camera.worldToScreen(x, y, SurfaceSize{}); };
    struct Case {
        Point screen;
        bool hit;
    };
    const Case cases[] = {
        {{390.1, 300}, true},   // 9.9 px behind the joint
        {{390, 300}, false},    // exactly 10 px
        {{406, 308}, true},     // 10 px from the joint but 8 from the shaft
        {{450, 309.9}, true},   // beside the shaft
        {{450, 310}, false},
        {{510, 300}, false},    // exactly 10 past the tip
        {{405, 300}, true},
    };
    for (const auto& [screen, hit] : cases) {
        std::vector<Bone> bones{makeBone(0, std::nullopt, 0, 0)};
        computeWorldTransforms(bones);
        EXPECT_EQ(hitTestBone(screen, bones, toScreen).has_value(), hit) << screen.x << "," << screen.y;
    }
}

TEST(HitTestBone, LaterBonesWinAndTheWorldValuesAreReadAsTheyAre) {
    std::vector<Bone> bones{makeBone(0, std::nullopt, 100, 100), makeBone(1, std::nullopt, 100, 100),
                            makeBone(2, 0, 200, 0)};
    computeWorldTransforms(bones);
    const auto joint = hitTestBone({100, 100}, bones, identity());
    ASSERT_TRUE(joint.has_value());
    EXPECT_EQ(*joint, 1u);

    const auto child = hitTestBone({300, 100}, bones, identity());
    ASSERT_TRUE(child.has_value());
    EXPECT_EQ(*child, 2u);
    EXPECT_FALSE(hitTestBone({100, 300}, bones, identity()).has_value());

    // Hit testing computes nothing: a stale cache is what it tests against.
    bones[2]._wx = bones[2]._wy = -1000;
    EXPECT_FALSE(hitTestBone({300, 100}, bones, identity()).has_value());
}

TEST(HitTestAttachment, BoxIsHalfTheImageTimesBothScalesAroundTheOffset) {
    // Joint at screen (400, 300) for world (0, 0) at zoom 1.
    CameraStore camera;
    struct Case {
        double boneRot, boneScaleX, zoom, offsetX;
        Point screen;
        bool hit;
    };
    const Case cases[] = {
        // 200 x 100 image, unscaled: 100 x 50 around the joint, edges included.
        {0, 1, 1, 0, {450, 325}, true},
        {0, 1, 1, 0, {350, 275}, true},
        {0, 1, 1, 0, {450.01, 300}, false},
        {0, 1, 1, 0, {400, 325.01}, false},
        // Turned with the bone: the long side now runs down the screen.
        {90, 1, 1, 0, {400, 349}, true},
        {90, 1, 1, 0, {449, 300}, false},
        // The offset is in the turned frame, in world units.
        {0, 1, 1, 30, {479, 300}, true},
        {0, 1, 1, 30, {345, 300}, false},
        // A mirrored bone gives the same box; zoom enlarges it on screen.
        {0, -1, 1, 0, {449, 324}, true},
        {0, 1, 2, 0, {499, 349}, true},
        {0, 1, 2, 0, {501, 300}, false},
    };
    for (const auto& [boneRot, boneScaleX, zoom, offsetX, screen, hit] : cases) {
        rigwell::StoreAccess::assign(camera, [&](CameraFields& c) { c.zoom = zoom; });
        Bone bone = makeBone(0, std::nullopt, 0, 0, boneRot);
        bone.scaleX = boneScaleX;
        std::vector<Bone> bones{bone};
        computeWorldTransforms(bones);
        Attachment a;
        a.width = 200;
        a.height = 100;
        a.x = offsetX;
        const bool got = hitTestAttachment(screen.x, screen.y, a, bones[0],
                                           [&](double x, double y) { return camera.worldToScreen(x, y, SurfaceSize{}); }, zoom);
        EXPECT_EQ(got, hit) << "rot " << boneRot << " scale " << boneScaleX << " zoom " << zoom << " at " << screen.x
                            << "," << screen.y;
    }
}
