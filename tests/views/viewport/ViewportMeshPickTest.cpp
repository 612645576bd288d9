// Picking a mesh by clicking it: a press off every bone that lands on a
// mesh's triangles as they are drawn (weighted to other bones, turned by the
// pose, moved by a deform) selects the bone of the mesh's slot; a press where
// the mesh was before the pose moved it selects nothing.
#include "views/viewport/ViewportTestFixture.h"

#include "model/MeshPose.h"
#include "render/ImageTestSupport.h"

using namespace rigwell;

namespace {

class ViewportMeshPick : public rigwell::testing::ViewportFixture {
protected:
    void SetUp() override {
        ViewportFixture::SetUp();
        // The slot's bone far up left; the mesh, a square from (-10, -30) to
        // (70, 30), follows the arm, which turns about the origin.
        owner = addBone("owner", -150, -100);
        arm = addBone("arm", 0, 0);
        slot = stores.slots.addSlot(owner, "cape").id;
        Attachment a;
        a.name = "cape";
        a.type = "mesh";
        a.width = 80;
        a.height = 60;
        a.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(80, 60, QColor(60, 120, 200)));
        MeshData mesh;
        mesh.id = 1;
        // In the owner's frame: world minus the owner's joint.
        for (const Point& w : {Point{-10, -30}, Point{70, -30}, Point{70, 30}, Point{-10, 30}})
            mesh.vertices.push_back({w.x + 150, w.y + 100});
        mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh.hull = 4;
        mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
        const BoneMatrices setup(stores.skeleton.state().bones);
        EXPECT_FALSE(bindWeights(mesh, *setup.find(owner), setup, std::vector<std::vector<WeightEntry>>(4, {{arm, 1}})));
        a.mesh = std::make_shared<const MeshData>(std::move(mesh));
        stores.slots.addAttachment(slot, a);
        stores.slots.setSlotAttachment(slot, std::string("cape"));
        stores.editor.setTool(Tool::Pose);
    }

    // Animate mode at frame 0 with the arm turned and the mesh's vertices
    // moved by (dx, dy) in the arm's frame.
    void pose(double armTurn, double dx, double dy) {
        Tracks tracks;
        Key turn;
        turn.value.numbers[0] = armTurn;
        tracks.set({TrackKind::BoneRotate, arm}, {{0, turn}});
        Key deform;
        deform.value.setList({dx, dy, dx, dy, dx, dy, dx, dy});
        tracks.set({TrackKind::MeshDeform, 1}, {{0, deform}});
        stores.animation.setAnimations({Animation{"wave", 10, tracks}}, 0);
        stores.editor.setMode(EditorMode::Animate);
        stores.animation.setFrame(0);
    }

    // What a click at world (x, y) selects.
    std::optional<BoneId> clickAt(double x, double y) {
        stores.editor.selectBone(std::nullopt);
        const QPoint at = screenOf(x, y);
        press(at);
        release(at);
        return stores.editor.state().selectedBoneId;
    }

    BoneId owner = 0, arm = 0;
    SlotId slot = 0;
};

}  // namespace

TEST_F(ViewportMeshPick, AClickOnAWeightedMeshAsPosedSelectsItsSlotsBone) {
    struct Case {
        const char* name;
        double turn, dx, dy;  // the pose; none in setup mode
        bool animate;
        Point click;
        bool picks;
    };
    const Case cases[] = {
        {"setup, inside", 0, 0, 0, false, {40, 20}, true},
        {"setup, near a corner", 0, 0, 0, false, {67, 27}, true},
        {"setup, outside", 0, 0, 0, false, {80, 20}, false},
        // Turned half a turn about the arm's joint: the square lies from
        // (-70, -30) to (10, 30).
        {"turned, where it is now", 180, 0, 0, true, {-50, 20}, true},
        {"turned, where it was", 180, 0, 0, true, {50, 20}, false},
        // Moved 100 down by its deform keys (the arm's frame is the world's).
        {"deformed, where it is now", 0, 0, 100, true, {40, 110}, true},
        {"deformed, where it was", 0, 0, 100, true, {40, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.animate) pose(c.turn, c.dx, c.dy);
        else stores.editor.setMode(EditorMode::Setup);
        EXPECT_EQ(clickAt(c.click.x, c.click.y), c.picks ? std::optional<BoneId>(owner) : std::nullopt);
    }
}

TEST_F(ViewportMeshPick, ABoneUnderThePointerWinsAndAnInvisibleMeshIsNotPicked) {
    // The arm's joint lies on the mesh: the arm is what the click takes.
    EXPECT_EQ(clickAt(0, 0), std::optional<BoneId>(arm));
    // Off the bones, the mesh's.
    EXPECT_EQ(clickAt(40, 20), std::optional<BoneId>(owner));
    // At alpha 0 the mesh draws nothing and is not there to pick.
    SlotPatch hidden;
    hidden.tint = Rgba{1, 1, 1, 0};
    stores.slots.updateSlot(slot, hidden);
    EXPECT_EQ(clickAt(40, 20), std::nullopt);
    // The bone tool makes a bone where it is pressed, mesh or not.
    hidden.tint = Rgba{1, 1, 1, 1};
    stores.slots.updateSlot(slot, hidden);
    stores.editor.setTool(Tool::Bone);
    const std::size_t before = stores.skeleton.state().bones.size();
    clickAt(40, 20);
    ASSERT_EQ(stores.skeleton.state().bones.size(), before + 1);
    EXPECT_FALSE(stores.skeleton.state().bones.back().parentId);
}
