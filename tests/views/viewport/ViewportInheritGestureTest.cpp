#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>

#include "views/viewport/ViewportTestFixture.h"
#include "model/BoneWorld.h"

namespace rigwell {
namespace {

// Bone gestures on a child in each inheritance mode under a root whose matrix
// is more than a turn and a uniform scale: the moved bone keeps the point it
// was grabbed by under the pointer, the turned bone's x axis follows it.

struct ParentShape {
    const char* name;
    double rotation, scaleX, scaleY, shearX, shearY;
    double childScaleX;  // the child's own x scale (negative: mirrored)
};

constexpr ParentShape kShapes[] = {
    {"uneven", 30, 2, 0.5, 0, 0, 1.3},
    {"mirroredX", 20, -1.5, 1, 0, 0, 1.3},
    {"mirroredBoth", 60, -1, -2, 0, 0, 0.8},
    {"sheared", -15, 1.2, 0.8, 10, 25, 1.3},
    {"shearedMirrored", 110, 1.4, -0.7, -20, 35, -1.1},
    {"mirroredChild", 45, 0.6, 1.8, 0, 15, -1.2},
};

constexpr Inherit kModes[] = {Inherit::Rigwell,        Inherit::Normal,  Inherit::OnlyTranslation,
                              Inherit::NoRotationOrReflection, Inherit::NoScale, Inherit::NoScaleOrReflection};

constexpr double kRadDeg = 180 / std::numbers::pi;

// The difference of two angles in degrees, within half a turn.
double turnBetween(double a, double b) { return std::remainder(a - b, 360.0); }

class InheritGesture : public testing::ViewportFixture,
                       public ::testing::WithParamInterface<std::tuple<Inherit, ParentShape>> {
protected:
    void SetUp() override {
        ViewportFixture::SetUp();
        const auto& [mode, shape] = GetParam();
        Bone root;
        root.name = "root";
        root.x = -60;
        root.y = -40;
        root.length = 5;
        root.rotation = shape.rotation;
        root.scaleX = shape.scaleX;
        root.scaleY = shape.scaleY;
        root.shearX = shape.shearX;
        root.shearY = shape.shearY;
        root.inherit = Inherit::Normal;
        const BoneId rootId = stores.skeleton.addBone(root).id;
        Bone child;
        child.name = "child";
        child.parentId = rootId;
        child.x = 35;
        child.y = 20;
        child.length = 30;
        child.rotation = 15;
        child.scaleX = shape.childScaleX;
        child.scaleY = 0.9;
        child.shearX = 8;
        child.shearY = -5;
        child.inherit = mode;
        childId = stores.skeleton.addBone(child).id;
        stores.editor.selectBone(childId);
    }

    const WorldMatrix& childWorld() const { return stores.pose.pose().world.at(1); }
    Point joint() const { return {childWorld().x, childWorld().y}; }
    // The direction of the child's drawn x axis: its matrix's x column.
    double axisAngle() const { return std::atan2(childWorld().c, childWorld().a) * kRadDeg; }

    BoneId childId = 0;
};

TEST_P(InheritGesture, MovedBoneStaysUnderThePointer) {
    stores.editor.setTool(Tool::Move);
    const Point start = joint();
    const QPoint from = screenOf(start.x, start.y);
    const QPoint to = from + QPoint(37, -23);
    press(from);
    moveTo(from + QPoint(10, 4));
    moveTo(to);
    release(to);

    ASSERT_EQ(stores.editor.state().selectedBoneId, childId);
    const Point end = joint();
    // The joint travels exactly as far as the pointer (world = screen here)...
    EXPECT_NEAR(end.x, start.x + 37, 1e-6);
    EXPECT_NEAR(end.y, start.y - 23, 1e-6);
    // ...so it lies under the release point, up to where in its pixel it was grabbed.
    EXPECT_LE(std::hypot(end.x - (to.x() - 200), end.y - (to.y() - 150)), 0.5 * std::numbers::sqrt2 + 1e-9);
}

TEST_P(InheritGesture, TurnedBoneAimsItsAxisAtThePointer) {
    stores.editor.setTool(Tool::Rotate);
    const Point c = joint();
    const double before = axisAngle();
    const Bone startBone = bone(childId);
    // Grab the bone out along its drawn axis, swing the pointer round the joint.
    const double reach = 100;
    const QPoint from = screenOf(c.x + reach * std::cos(before / kRadDeg), c.y + reach * std::sin(before / kRadDeg));
    const double target = before + 130;
    const QPoint to = screenOf(c.x + reach * std::cos(target / kRadDeg), c.y + reach * std::sin(target / kRadDeg));
    press(from);
    moveTo(screenOf(c.x + reach * std::cos((before + 60) / kRadDeg), c.y + reach * std::sin((before + 60) / kRadDeg)));
    moveTo(to);
    release(to);

    ASSERT_EQ(stores.editor.state().selectedBoneId, childId);
    const Bone after = bone(childId);
    // Only the rotation changed: the joint stays, the shape stays.
    EXPECT_NEAR(after._wx, c.x, 1e-6);
    EXPECT_NEAR(after._wy, c.y, 1e-6);
    EXPECT_DOUBLE_EQ(after.scaleX, startBone.scaleX);
    EXPECT_DOUBLE_EQ(after.shearY, startBone.shearY);
    // The axis turned exactly as the pointer did about the joint...
    const auto screenAngle = [&](QPoint p) {
        return std::atan2(p.y() - 150 - c.y, p.x() - 200 - c.x) * kRadDeg;
    };
    const double pointerTurn = screenAngle(to) - screenAngle(from);
    EXPECT_NEAR(turnBetween(axisAngle(), before + pointerTurn), 0, 1e-6);
    // ...so it points at the release point (to the pixel's rounding).
    EXPECT_NEAR(turnBetween(axisAngle(), screenAngle(to)), 0, 0.6);
    // And the rotation moved continuously, by less than a turn.
    EXPECT_LT(std::abs(after.rotation - startBone.rotation), 360);
}

INSTANTIATE_TEST_SUITE_P(ModesAndParents, InheritGesture,
                         ::testing::Combine(::testing::ValuesIn(kModes), ::testing::ValuesIn(kShapes)),
                         [](const auto& info) {
                             return std::string(inheritWord(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace rigwell
