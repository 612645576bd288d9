#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>

#include "views/viewport/ViewportTestFixture.h"
#include "model/BoneWorld.h"
#include "model/BonePropertyEditing.h"
#include "views/panels/PropertiesPanel.h"
#include "views/widgets/PanelNumberField.h"
#include "support/KeyRefs.h"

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

// Scale drags, each given in the child's drawn axes at the press, as
// multiples of the unit axes from its joint: where the pointer is pressed and
// where it is released.
struct ScaleDrag {
    const char* name;
    double pressX, pressY, releaseX, releaseY;
};

constexpr ScaleDrag kScaleDrags[] = {
    {"alongX", 100, 0, 160, 0},
    {"alongYShrinking", 0, 90, 0, 54},
    {"diagonal", 70, 60, 105, 48},
    {"alongXPastTheJoint", 90, 0, -45, 0},
};

// The world offset of (u, v) unit drawn axes from the joint of `m`.
Point alongAxes(const WorldMatrix& m, double u, double v) {
    const double lx = std::hypot(m.a, m.c);
    const double ly = std::hypot(m.b, m.d);
    return {m.a / lx * u + m.b / ly * v, m.c / lx * u + m.d / ly * v};
}

TEST_P(InheritGesture, ScaledBoneStretchesBothDrawnAxesByThePointersRatio) {
    stores.editor.setTool(Tool::Scale);
    const auto screenToWorld = [&](QPoint p) { return Point{p.x() - 200.0, p.y() - 150.0}; };
    PropertiesPanel panel(stores);
    for (const ScaleDrag& drag : kScaleDrags) {
        SCOPED_TRACE(drag.name);
        const WorldMatrix before = childWorld();
        const Bone startBone = bone(childId);
        const std::size_t steps = undoSteps();
        const Point pressOffset = alongAxes(before, drag.pressX, drag.pressY);
        const Point releaseOffset = alongAxes(before, drag.releaseX, drag.releaseY);
        const QPoint from = screenOf(before.x + pressOffset.x, before.y + pressOffset.y);
        const QPoint to = screenOf(before.x + releaseOffset.x, before.y + releaseOffset.y);
        press(from);
        moveTo(screenOf(before.x + (pressOffset.x + releaseOffset.x) / 2, before.y + (pressOffset.y + releaseOffset.y) / 2));
        moveTo(to);
        release(to);

        ASSERT_EQ(stores.editor.state().selectedBoneId, childId);
        const WorldMatrix after = childWorld();
        const Bone scaled = bone(childId);
        // Scaling keeps the joint, the turn and the shear.
        EXPECT_NEAR(after.x, before.x, 1e-9);
        EXPECT_NEAR(after.y, before.y, 1e-9);
        EXPECT_DOUBLE_EQ(scaled.rotation, startBone.rotation);
        EXPECT_DOUBLE_EQ(scaled.shearX, startBone.shearX);
        EXPECT_DOUBLE_EQ(scaled.shearY, startBone.shearY);
        // Each drawn axis is a multiple of what it was (its direction kept or
        // mirrored), by how far the pointer asked.
        const double ratioX = (after.a * before.a + after.c * before.c) / (before.a * before.a + before.c * before.c);
        const double ratioY = (after.b * before.b + after.d * before.d) / (before.b * before.b + before.d * before.d);
        EXPECT_NEAR(after.a, before.a * ratioX, 1e-9);
        EXPECT_NEAR(after.c, before.c * ratioX, 1e-9);
        EXPECT_NEAR(after.b, before.b * ratioY, 1e-9);
        EXPECT_NEAR(after.d, before.d * ratioY, 1e-9);

        // Both scales are multiplied by the ratio of the pointer's distances
        // from the joint, each keeping its sign, and in every mode that
        // stretches both drawn axes by the same ratio.
        const Point pressed = screenToWorld(from);
        const Point released = screenToWorld(to);
        const double factor = std::hypot(released.x - before.x, released.y - before.y) /
                              std::hypot(pressed.x - before.x, pressed.y - before.y);
        EXPECT_NEAR(scaled.scaleX, startBone.scaleX * factor, 1e-12);
        EXPECT_NEAR(scaled.scaleY, startBone.scaleY * factor, 1e-12);
        EXPECT_NEAR(ratioX, factor, 1e-9);
        EXPECT_NEAR(ratioY, factor, 1e-9);
        // The panel shows the scale the drag left.
        EXPECT_DOUBLE_EQ(panel.numberField(BoneNumberField::ScaleX)->storedValue(), scaled.scaleX);
        EXPECT_DOUBLE_EQ(panel.numberField(BoneNumberField::ScaleY)->storedValue(), scaled.scaleY);
        // One undo step, which gives the bone back as it was.
        EXPECT_EQ(undoSteps(), steps + 1);
        stores.history.undo();
        const WorldMatrix undone = childWorld();
        EXPECT_DOUBLE_EQ(undone.a, before.a);
        EXPECT_DOUBLE_EQ(undone.b, before.b);
        EXPECT_DOUBLE_EQ(undone.c, before.c);
        EXPECT_DOUBLE_EQ(undone.d, before.d);
    }
}

TEST_P(InheritGesture, ScaleKeyedInAnimateModePosesAsDragged) {
    stores.editor.setMode(EditorMode::Animate);
    stores.editor.setTool(Tool::Scale);
    stores.animation.setFrame(6);
    PropertiesPanel panel(stores);
    const WorldMatrix before = childWorld();
    const Point pressOffset = alongAxes(before, 60, 70);
    const Point releaseOffset = alongAxes(before, 96, 49);
    const QPoint to = screenOf(before.x + releaseOffset.x, before.y + releaseOffset.y);
    press(screenOf(before.x + pressOffset.x, before.y + pressOffset.y));
    moveTo(to);
    // The panel follows the drag as it goes.
    EXPECT_DOUBLE_EQ(panel.numberField(BoneNumberField::ScaleX)->storedValue(), bone(childId).scaleX);
    EXPECT_DOUBLE_EQ(panel.numberField(BoneNumberField::ScaleY)->storedValue(), bone(childId).scaleY);
    const std::vector<WorldMatrix> dragged = stores.pose.pose().world;
    release(to);

    const std::optional<Keyframe> key = rigwell::testing::boneKeyAt(stores.animation, childId, 6);
    ASSERT_TRUE(key);
    EXPECT_NE(key->scaleX, setupBone(childId).scaleX);
    // The keys, played again at their frame, give the pose the drag showed.
    stores.animation.setFrame(20);
    stores.animation.setFrame(6);
    const std::vector<WorldMatrix>& played = stores.pose.pose().world;
    ASSERT_EQ(played.size(), dragged.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_NEAR(played[i].a, dragged[i].a, 1e-9) << i;
        EXPECT_NEAR(played[i].b, dragged[i].b, 1e-9) << i;
        EXPECT_NEAR(played[i].c, dragged[i].c, 1e-9) << i;
        EXPECT_NEAR(played[i].d, dragged[i].d, 1e-9) << i;
        EXPECT_NEAR(played[i].x, dragged[i].x, 1e-9) << i;
        EXPECT_NEAR(played[i].y, dragged[i].y, 1e-9) << i;
    }
    EXPECT_DOUBLE_EQ(panel.numberField(BoneNumberField::ScaleX)->storedValue(), key->scaleX);
    EXPECT_DOUBLE_EQ(panel.numberField(BoneNumberField::ScaleY)->storedValue(), key->scaleY);
    EXPECT_EQ(undoSteps(), 1u);
}

INSTANTIATE_TEST_SUITE_P(ModesAndParents, InheritGesture,
                         ::testing::Combine(::testing::ValuesIn(kModes), ::testing::ValuesIn(kShapes)),
                         [](const auto& info) {
                             return std::string(inheritWord(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace rigwell
