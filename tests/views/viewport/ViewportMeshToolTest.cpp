// The viewport's mesh editing through the mouse: clicks add, select and
// remove vertices and add edges in setup mode, a drag in animate mode keys
// a deform, a stroke in Weights mode paints the selected bone's weight; each
// gesture is one undo step. The overlay shows the wireframe over the mesh.
#include "views/viewport/ViewportTestFixture.h"

#include <QImage>
#include <QPainter>

#include "model/MeshEditing.h"
#include "model/PoseMath.h"

using namespace rigwell;

namespace {

class ViewportMeshEditing : public rigwell::testing::ViewportFixture {
protected:
    void SetUp() override {
        ViewportFixture::SetUp();
        arm = addBone("arm", 0, 0);
        hand = addBone("hand", 60, 0, 0, arm);
        slot = stores.slots.addSlot(arm, "sleeve").id;
        Attachment a;
        a.name = "sleeve";
        a.width = 200;
        a.height = 120;  // drawn at half size: 100 x 60 about the joint
        stores.slots.addAttachment(slot, a);
        stores.slots.setSlotAttachment(slot, std::string("sleeve"));
        ASSERT_FALSE(convertToMesh(stores, slot, "sleeve"));
        stores.meshSession.edit(std::pair{slot, std::string("sleeve")});
        stores.history.clearHistory();
    }
    const MeshData& mesh() const { return *stores.slots.state().attachments.front().mesh; }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(viewport.get(), Qt::LeftButton, modifiers, at);
    }

    BoneId arm = 0, hand = 0;
    SlotId slot = 0;
};

}  // namespace

TEST_F(ViewportMeshEditing, ClicksAddSelectAndRemoveVerticesAndJoinEdges) {
    ASSERT_EQ(mesh().vertices.size(), 4u);
    click(screenOf(10, 5));  // inside the hull
    ASSERT_EQ(mesh().vertices.size(), 5u);
    EXPECT_EQ(mesh().hull, 4);
    EXPECT_EQ(stores.meshSession.state().selected, std::vector<int>{4});
    click(screenOf(0, -45));  // above the top side: a hull vertex
    ASSERT_EQ(mesh().vertices.size(), 6u);
    EXPECT_EQ(mesh().hull, 5);
    // Select the inside vertex (now 5), then Shift-click a corner: an edge.
    click(screenOf(10, 5));
    EXPECT_EQ(stores.meshSession.state().selected, std::vector<int>{5});
    const Point corner = meshWorldVertices(mesh(), nullptr, worldMatrix(setupBone(arm)), {})[0];
    click(screenOf(corner.x, corner.y), Qt::ShiftModifier);
    ASSERT_EQ(mesh().edges.size(), 1u);
    EXPECT_EQ(mesh().edges[0], (std::array<int, 2>{5, 0}));
    EXPECT_EQ(stores.history.state().past.size(), 3u);  // selecting is no edit
    click(screenOf(0, -45), Qt::AltModifier);
    EXPECT_EQ(mesh().hull, 4);
    stores.history.undo();
    EXPECT_EQ(mesh().hull, 5);
}

TEST_F(ViewportMeshEditing, DraggingAVertexInAnimateModeKeysADeformAsOneStep) {
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    stores.animation.setFrame(4);
    const auto before = currentMeshVertices(stores, slot, "sleeve");
    const QPoint from = screenOf(before[2].x, before[2].y);
    press(from);
    for (int step = 1; step <= 4; ++step) moveTo(from + QPoint(5 * step, 3 * step));
    release(from + QPoint(20, 12));
    const auto after = currentMeshVertices(stores, slot, "sleeve");
    EXPECT_NEAR(after[2].x - before[2].x, 20, 1e-9);
    EXPECT_NEAR(after[2].y - before[2].y, 12, 1e-9);
    EXPECT_NEAR(after[0].x, before[0].x, 1e-9);  // no falloff: only the vertex dragged
    EXPECT_TRUE(stores.animation.state().tracks.find({TrackKind::MeshDeform, mesh().id}));
    EXPECT_EQ(stores.history.state().past.size(), 1u);
}

TEST_F(ViewportMeshEditing, AStrokeInWeightsModePaintsTheSelectedBonesWeight) {
    ASSERT_FALSE(autoWeighMesh(stores, slot, "sleeve", {arm}));
    stores.history.clearHistory();
    stores.meshSession.setMode(MeshSessionFields::Mode::Weights);
    stores.meshSession.setBrush(WeightBrush::Add, 40, 1);
    stores.editor.selectBone(hand);
    const Point corner = meshWorldVertices(mesh(), nullptr, worldMatrix(setupBone(arm)), BoneMatrices(stores.skeleton.state().bones))[1];
    const QPoint at = screenOf(corner.x, corner.y);
    press(at);
    moveTo(at + QPoint(1, 0));
    release(at + QPoint(1, 0));
    const auto entries = weightEntries(mesh(), arm);
    double handWeight = 0, farWeight = 0;
    for (const WeightEntry& e : entries[1]) if (e.bone == hand) handWeight = e.weight;
    for (const WeightEntry& e : entries[3]) if (e.bone == hand) farWeight = e.weight;
    EXPECT_GT(handWeight, 0.5);
    EXPECT_EQ(farWeight, 0);  // outside the brush
    EXPECT_EQ(stores.history.state().past.size(), 1u);

    // The overlay colours the triangles by the weight: red where the hand holds the corner.
    QImage surface(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&surface);
    viewport->paintSurface(painter, viewport->size());
    painter.end();
    const Point near = {corner.x * 0.85, corner.y * 0.85};
    const QColor hot = surface.pixelColor(screenOf(near.x, near.y));
    const Point opposite = meshWorldVertices(mesh(), nullptr, worldMatrix(setupBone(arm)), BoneMatrices(stores.skeleton.state().bones))[3];
    const QColor cold = surface.pixelColor(screenOf(opposite.x * 0.85, opposite.y * 0.85));
    EXPECT_GT(hot.red() - hot.blue(), cold.red() - cold.blue());
}

TEST_F(ViewportMeshEditing, AClickFarFromTheMeshIsLeftToTheOtherTools) {
    click(screenOf(180, 130));
    EXPECT_EQ(mesh().vertices.size(), 4u);
    EXPECT_TRUE(stores.history.state().past.empty());
}
