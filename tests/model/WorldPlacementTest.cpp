#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "model/Pose.h"
#include "model/PoseMath.h"
#include "model/WorldPlacement.h"

namespace rigwell {
namespace {

const WorldToScreen kIdentity = [](double x, double y) { return Point{x, y}; };

Attachment image(double width, double height, double x = 0, double y = 0, double rotation = 0, double scaleX = 1,
                 double scaleY = 1) {
    Attachment a;
    a.width = width;
    a.height = height;
    a.x = x;
    a.y = y;
    a.rotation = rotation;
    a.scaleX = scaleX;
    a.scaleY = scaleY;
    return a;
}

// A posed bone whose world values are given: joint, world rotation, own scale.
Bone posed(Inherit inherit, double wx, double wy, double wrot = 0, double scaleX = 1, double scaleY = 1) {
    Bone bone;
    bone.inherit = inherit;
    bone._wx = wx;
    bone._wy = wy;
    bone._wrot = wrot;
    bone.scaleX = scaleX;
    bone.scaleY = scaleY;
    return bone;
}

void expectCorners(const std::array<Point, 4>& got, const std::array<Point, 4>& want, const std::string& label) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << label << " corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << label << " corner " << i;
    }
}

// Bones in the runtime's modes place the image as its region attachment:
// offset, turn and scale in the bone's frame, then the whole matrix.
TEST(WorldPlacement, RuntimeModesPlaceTheImageInTheBonesFrameThroughItsMatrix) {
    struct Case {
        std::string label;
        WorldMatrix world;
        Attachment attachment;
        std::array<Point, 4> corners;  // top-left, top-right, bottom-right, bottom-left of the image
    };
    const std::vector<Case> cases = {
        // 40 x 20 pixels show as 20 x 10 around the offset.
        {"unturned", {1, 0, 0, 1, 100, 50}, image(40, 20, 10), {{{100, 45}, {120, 45}, {120, 55}, {100, 55}}}},
        // A scale of 2 along the bone's x stretches the image and its offset alike.
        {"stretched", {2, 0, 0, 1, 0, 0}, image(40, 20, 10), {{{0, -5}, {40, -5}, {40, 5}, {0, 5}}}},
        // x moves by half of y: a parallelogram, not a turned rectangle.
        {"sheared", {1, 0.5, 0, 1, 0, 0}, image(40, 20), {{{-12.5, -5}, {7.5, -5}, {12.5, 5}, {-7.5, 5}}}},
        // The image's own 90 degrees turn it clockwise on the screen about its centre.
        {"image turned", {1, 0, 0, 1, 0, 0}, image(40, 20, 0, 0, 90), {{{5, -10}, {5, 10}, {-5, 10}, {-5, -10}}}},
        // A mirrored bone mirrors the offset and the image.
        {"mirrored", {-1, 0, 0, 1, 0, 0}, image(40, 20, 10), {{{0, -5}, {-20, -5}, {-20, 5}, {0, 5}}}},
        // The image's own scale: twice as wide, flipped upside down.
        {"image scaled", {1, 0, 0, 1, 0, 0}, image(40, 20, 0, 0, 0, 2, -1), {{{-20, 5}, {20, 5}, {20, -5}, {-20, -5}}}},
        // A bone turned 90 degrees and stretched along its own x: the offset runs down the screen, twice as far.
        {"turned and stretched", {0, -1, 2, 0, 0, 0}, image(40, 20, 10), {{{5, 0}, {5, 40}, {-5, 40}, {-5, 0}}}},
    };
    for (const Inherit mode : {Inherit::Normal, Inherit::OnlyTranslation, Inherit::NoScale}) {
        for (const Case& c : cases) {
            const Bone bone = posed(mode, c.world.x, c.world.y);
            expectCorners(regionCorners(c.attachment, bone, c.world), c.corners, c.label);
        }
    }
}

// The Rigwell rule keeps its placement: the offset is not scaled by the bone,
// and the corners are those the pose has always given.
TEST(WorldPlacement, TheRigwellRuleKeepsItsPlacementWhenTheMatrixIsTurnAndScale) {
    struct Case {
        std::string label;
        Bone bone;
        Attachment attachment;
    };
    const std::vector<Case> cases = {
        {"plain", posed(Inherit::Rigwell, 5, 5, 90), image(200, 100, 10)},
        {"scaled bone", posed(Inherit::Rigwell, 0, 0, 30, 2, 0.5), image(40, 20, 10, -4, 15)},
        {"mirrored bone", posed(Inherit::Rigwell, -7, 3, -120, -1, 1), image(40, 20, 30, 0, 0, 1, 1)},
        {"mirrored image", posed(Inherit::Rigwell, 1, 2, 200, 1, -2), image(64, 32, 5, 6, 45, -1, 0.5)},
    };
    for (const Case& c : cases) {
        const WorldMatrix world = worldMatrix(c.bone);
        const auto placed = placeRegion(c.attachment, c.bone, world);
        ASSERT_TRUE(placed) << c.label;
        EXPECT_TRUE(placed->plain) << c.label;
        const auto today = regionCorners(c.attachment, c.bone);
        const auto got = regionCorners(c.attachment, c.bone, world);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(got[i].x, today[i].x) << c.label;
            EXPECT_EQ(got[i].y, today[i].y) << c.label;
        }
        // The placement's map lays the image's rectangle on those same corners.
        const WorldMatrix& m = placed->map;
        const double w = c.attachment.width, h = c.attachment.height;
        expectCorners({m.apply(0, 0), m.apply(w, 0), m.apply(w, h), m.apply(0, h)}, today, c.label + " map");
    }
    // A 10-unit offset on a bone scaled 2 along x stays 10 units from the joint.
    const Bone stretched = posed(Inherit::Rigwell, 0, 0, 0, 2, 1);
    const auto corners = regionCorners(image(40, 20, 10), stretched, worldMatrix(stretched));
    EXPECT_NEAR((corners[0].x + corners[2].x) / 2, 10, 1e-12);
    EXPECT_NEAR(corners[1].x - corners[0].x, 40, 1e-12);
}

// A Rigwell-rule bone whose matrix holds more (its shear) carries its image
// with it about the joint.
TEST(WorldPlacement, ARigwellBonesShearCarriesItsImageAboutTheJoint) {
    const Bone bone = posed(Inherit::Rigwell, 0, 0);
    const WorldMatrix sheared{1, 0.5, 0, 1, 0, 0};
    const auto placed = placeRegion(image(40, 20, 10), bone, sheared);
    ASSERT_TRUE(placed);
    EXPECT_FALSE(placed->plain);
    expectCorners(regionCorners(image(40, 20, 10), bone, sheared), {{{-2.5, -5}, {17.5, -5}, {22.5, 5}, {2.5, 5}}},
                  "sheared");
    // The same about a joint away from the origin, turned a quarter.
    const Bone turned = posed(Inherit::Rigwell, 100, 50, 90);
    const WorldMatrix turnedSheared{0, -1, 1, 0.5, 100, 50};  // a quarter turn after the same shear
    expectCorners(regionCorners(image(40, 20, 10), turned, turnedSheared),
                  {{{105, 47.5}, {105, 67.5}, {95, 72.5}, {95, 52.5}}}, "turned");
}

TEST(WorldPlacement, HitTestFollowsTheSkewedImage) {
    // The sheared 40 x 20 image around a joint at screen (200, 150): at height
    // v below the joint its row runs from -10 + v/2 to 10 + v/2.
    const Bone bone = posed(Inherit::Normal, 200, 150);
    const WorldMatrix world{1, 0.5, 0, 1, 200, 150};
    const Attachment a = image(40, 20);
    struct Case {
        double dx, dy;
        bool hit;
    };
    const std::vector<Case> cases = {
        {0, 0, true},
        {11, 4, true},       // right of the unsheared box, inside the parallelogram
        {-9.5, 4, false},    // inside the unsheared box, left of the parallelogram
        {-12.3, -4.9, true},   // the top-left corner leans out
        {12.4, 4.99, true},    // just inside the bottom edge, by the bottom-right corner
        {0, 5.2, false},       // below the bottom edge
        {12.6, 4.99, false},   // past the bottom-right corner
        {-12.4, -4.99, true},  // just inside the top edge, by the top-left corner
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hitTestAttachment(200 + c.dx, 150 + c.dy, a, bone, world, kIdentity, 1), c.hit)
            << c.dx << ", " << c.dy;
    }
    // At zoom 2 through a camera, the same points scaled about the joint's screen point.
    const WorldToScreen camera = [](double x, double y) { return Point{(x - 200) * 2 + 400, (y - 150) * 2 + 300}; };
    for (const Case& c : cases) {
        EXPECT_EQ(hitTestAttachment(400 + 2 * c.dx, 300 + 2 * c.dy, a, bone, world, camera, 2), c.hit)
            << "zoom 2: " << c.dx << ", " << c.dy;
    }
    // A matrix that flattens the bone hits nothing.
    EXPECT_FALSE(hitTestAttachment(200, 150, a, bone, {0, 0, 0, 0, 200, 150}, kIdentity, 1));
}

TEST(WorldPlacement, BoneTipsFollowTheMatrix) {
    Bone bone = posed(Inherit::Normal, 10, 20);
    bone.length = 50;
    // Stretched twice along a bone turned a quarter: the tip 100 down the screen.
    Point tip = boneTip(bone, {0, -1, 2, 0, 10, 20});
    EXPECT_NEAR(tip.x, 10, 1e-12);
    EXPECT_NEAR(tip.y, 120, 1e-12);
    // The Rigwell rule scales the direction's world components by its own scale, as always.
    Bone rigwell = posed(Inherit::Rigwell, 10, 20, 90, 2, 1);
    rigwell.length = 50;
    tip = boneTip(rigwell, worldMatrix(rigwell));
    EXPECT_EQ(tip.x, boneTip(rigwell).x);
    EXPECT_EQ(tip.y, boneTip(rigwell).y);
    EXPECT_NEAR(tip.y, 70, 1e-12);

    // The bone hit test reaches along the matrix's tip: a point beside the
    // stretched bone's far half.
    const std::vector<Bone> bones{bone};
    const std::vector<WorldMatrix> world{{0, -1, 2, 0, 10, 20}};
    EXPECT_EQ(hitTestBone({12, 110}, bones, world, kIdentity), std::optional<std::size_t>(0));
    EXPECT_FALSE(hitTestBone({12, 110}, bones, std::vector<WorldMatrix>{{1, 0, 0, 1, 10, 20}}, kIdentity));
}

// Dragging the offset by what offsetPerWorldMove gives moves the image's
// centre by the pointer's move, whatever the bone's matrix.
TEST(WorldPlacement, ADraggedOffsetKeepsTheImageUnderThePointer) {
    struct Case {
        std::string label;
        Bone bone;
        WorldMatrix world;
        Attachment attachment;
    };
    const Bone rigwellBone = posed(Inherit::Rigwell, 3, 4, 30, 2, 0.5);
    const Bone shearedRigwell = posed(Inherit::Rigwell, 3, 4, 0);
    const std::vector<Case> cases = {
        {"rigwell", rigwellBone, worldMatrix(rigwellBone), image(40, 20, 5, 6, 20)},
        {"rigwell sheared", shearedRigwell, {1, 0.5, 0, 1, 3, 4}, image(40, 20, 5, 6, 20)},
        {"normal", posed(Inherit::Normal, 3, 4), {1.5, 0.4, -0.3, 0.8, 3, 4}, image(40, 20, 5, 6, 20)},
    };
    for (const Case& c : cases) {
        const auto toOffset = offsetPerWorldMove(c.attachment, c.bone, c.world);
        ASSERT_TRUE(toOffset) << c.label;
        const double dx = 7, dy = -3;
        Attachment moved = c.attachment;
        moved.x += toOffset->a * dx + toOffset->b * dy;
        moved.y += toOffset->c * dx + toOffset->d * dy;
        const WorldMatrix before = placeRegion(c.attachment, c.bone, c.world)->map;
        const WorldMatrix after = placeRegion(moved, c.bone, c.world)->map;
        const Point from = before.apply(20, 10);
        const Point to = after.apply(20, 10);
        EXPECT_NEAR(to.x - from.x, dx, 1e-9) << c.label;
        EXPECT_NEAR(to.y - from.y, dy, 1e-9) << c.label;
    }
    EXPECT_FALSE(offsetPerWorldMove(image(40, 20), posed(Inherit::Normal, 0, 0), {0, 0, 0, 0, 0, 0}));
}

TEST(WorldPlacement, ValuesThatAreNotFinitePlaceNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Attachment a = image(40, 20);
    a.x = nan;
    EXPECT_FALSE(placeRegion(a, posed(Inherit::Normal, 0, 0), {1, 0, 0, 1, 0, 0}));
    EXPECT_FALSE(placeRegion(image(40, 20), posed(Inherit::Normal, 0, 0), {1, nan, 0, 1, 0, 0}));
    EXPECT_FALSE(hitTestAttachment(0, 0, a, posed(Inherit::Normal, 0, 0), {1, 0, 0, 1, 0, 0}, kIdentity, 1));
}

}  // namespace
}  // namespace rigwell
