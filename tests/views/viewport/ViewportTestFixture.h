#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include "model/Stores.h"
#include "support/TestBones.h"
#include "views/viewport/Viewport.h"

namespace rigwell::testing {

// A shown viewport of 400 x 300 over fresh stores: at zoom 1 with the camera
// at the origin, world (x, y) is screen (x + 200, y + 150).
class ViewportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        viewport = std::make_unique<Viewport>(stores);
        viewport->resize(400, 300);
        viewport->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewport.get()));
    }

    // Length and inheritance as a plain bone's: the Rigwell rule.
    BoneId addBone(const char* name, double x, double y, double rotation = 0, std::optional<BoneId> parent = {},
                   double scaleX = 1, double scaleY = 1) {
        return rigwell::testing::addBone(stores, name, parent, x, y, rotation, Bone{}.length, Inherit::Rigwell, scaleX,
                                         scaleY);
    }

    // The bone as the viewport shows it: the setup data in setup mode, the
    // current frame's pose in animate mode.
    Bone bone(BoneId id) {
        const Bone* found = stores.pose.findBone(id);
        EXPECT_NE(found, nullptr);
        return found ? *found : Bone{};
    }
    // The bone as the document holds it (its setup data).
    Bone setupBone(BoneId id) {
        const Bone* found = stores.skeleton.findBone(id);
        EXPECT_NE(found, nullptr);
        return found ? *found : Bone{};
    }

    // Uses the viewport's current surface, so the result stays right after a resize, pan or zoom.
    // Mouse events need whole pixels, hence the rounding.
    QPoint screenOf(double wx, double wy) const {
        const Point p = stores.camera.worldToScreen(wx, wy, viewport->gestures().surface());
        return {qRound(p.x), qRound(p.y)};
    }

    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(viewport.get(), button, Qt::NoModifier, at);
    }
    void moveTo(QPoint at) { QTest::mouseMove(viewport.get(), at); }
    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(viewport.get(), button, Qt::NoModifier, at);
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        moveTo(to);
        release(to);
    }

    // Sent straight to the viewport at the centre of the 400 x 300 surface; sendEvent returns
    // after delivery, so the event can live on the stack.
    void wheel(int angleDeltaY) {
        QWheelEvent event(QPointF(200, 150), viewport->mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, angleDeltaY),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport.get(), &event);
    }

    std::size_t undoSteps() const { return stores.history.state().past.size(); }

    // Declared before the viewport, which is built on it, so it is destroyed after it.
    Stores stores;
    std::unique_ptr<Viewport> viewport;
};

}  // namespace rigwell::testing
