// Bounding boxes and points in the viewport: drawn on the shown slots,
// edited by their vertices on the selected bone, hidden by the View toggle;
// and the marks of fired events.
#include <QImage>
#include <QPainter>

#include "model/GuideEditing.h"
#include "model/Stores.h"
#include "views/viewport/ViewportTestFixture.h"

namespace {

using namespace rigwell;

class ViewportGuidesTest : public rigwell::testing::ViewportFixture {
protected:
    void SetUp() override {
        ViewportFixture::SetUp();
        bone = addBone("arm", 20, 10);
        slot = stores.slots.addSlot(bone, "hit").id;
        box = *addBoundingBox(stores, slot);  // a square of +-25 around the bone
        stores.editor.selectBone(bone);
        stores.history.clearHistory();
    }

    const Attachment& shownBox() const { return *stores.slots.activeAttachment(stores.slots.state().slots[0]); }

    // Whether the guide colour shows at the screen point.
    bool greenAt(QPoint at) {
        QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        viewport->paintSurface(painter, viewport->size());
        painter.end();
        const QColor c = image.pixelColor(at);
        return c.green() > 120 && c.red() < 120;
    }

    BoneId bone = 0;
    SlotId slot = 0;
    std::string box;
};

TEST_F(ViewportGuidesTest, DraggingAVertexMovesItInTheBonesFrameAsOneStep) {
    const QPoint corner = screenOf(20 + 25, 10 - 25);  // vertex 1, (25, -25) on the bone
    press(corner);
    moveTo(corner + QPoint(5, 0));
    moveTo(corner + QPoint(10, 4));
    release(corner + QPoint(10, 4));
    EXPECT_EQ(shownBox().vertices[1], (Point{35, -21}));
    EXPECT_EQ(setupBone(bone).x, 20) << "the bone stays where it was";
    EXPECT_EQ(undoSteps(), 1u);
    stores.history.undo();
    EXPECT_EQ(shownBox().vertices[1], (Point{25, -25}));
}

TEST_F(ViewportGuidesTest, DoubleClicksAddAndRemoveVertices) {
    // The middle of the top edge gains a vertex; double-clicking it again takes it away.
    const QPoint edge = screenOf(20, 10 - 25);
    QTest::mouseDClick(viewport.get(), Qt::LeftButton, Qt::NoModifier, edge);
    ASSERT_EQ(shownBox().vertices.size(), 5u);
    EXPECT_EQ(shownBox().vertices[1], (Point{0, -25}));
    QTest::mouseDClick(viewport.get(), Qt::LeftButton, Qt::NoModifier, edge);
    EXPECT_EQ(shownBox().vertices.size(), 4u);
}

TEST_F(ViewportGuidesTest, TheViewToggleHidesThemAndTheirHandles) {
    const QPoint edge = screenOf(20, 10 - 25);
    EXPECT_TRUE(greenAt(edge));
    stores.editor.setShowGuides(false);
    EXPECT_FALSE(greenAt(edge));
    const QPoint corner = screenOf(45, -15);
    drag(corner, corner + QPoint(10, 10));
    EXPECT_EQ(shownBox().vertices[1], (Point{25, -25})) << "a hidden box is not edited";
}

TEST_F(ViewportGuidesTest, APointOfTheSelectedBoneIsDraggedByItsRing) {
    const SlotId gun = stores.slots.addSlot(bone, "gun").id;
    ASSERT_TRUE(addPoint(stores, gun));
    stores.history.clearHistory();
    const QPoint at = screenOf(20, 10);  // the point sits on the bone's origin
    press(at);
    moveTo(at + QPoint(6, 3));
    moveTo(at + QPoint(12, -4));
    release(at + QPoint(12, -4));
    const Attachment* point = stores.slots.activeAttachment(stores.slots.state().slots[1]);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->x, 12);
    EXPECT_EQ(point->y, -4);
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(ViewportGuidesTest, FiredEventsShowTheirNamesForAMoment) {
    FiredEvent step;
    step.name = "step";
    viewport->showFiredEvents({step});
    EXPECT_EQ(viewport->eventMarkNames(), std::vector<std::string>{"step"});
    QTest::qWait(static_cast<int>(ViewportEventMarks::kSeconds * 1000) + 150);
    EXPECT_TRUE(viewport->eventMarkNames().empty());
}

}  // namespace
