/*
 * Sends mouse and wheel events to the viewport and checks what they leave in the skeleton, editor,
 * camera, animation and history stores. A test usually adds bones, selects some, picks a tool, and
 * then presses, moves and releases at pixels that screenOf derives from world points. The order
 * matters: the tool, the selection and the mode must be set before the press. Tests that loop over
 * cases reset the stores or clear the history at the start of each one, so that undo counts cover
 * a single gesture. Later parts cover animate mode, panning, hovering, zooming and dragging a
 * picture on a bone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/StoreAccess.h"
#include "views/viewport/ViewportTestFixture.h"
#include "support/KeyRefs.h"

namespace rigwell {
namespace {

using Gestures = testing::ViewportFixture;

// ---- bone creation ----

TEST_F(Gestures, BoneToolOnEmptySpaceCreatesASelectedRoot) {
    // Lies well away from the press, so the click hits empty space, and its name leaves "bone_0"
    // free.
    addBone("existing", -150, -100);
    stores.editor.setTool(Tool::Bone);
    // Makes skin 4 the active one, so that the new bone's skinId can be seen to come from the
    // active skin.
    rigwell::StoreAccess::assign(stores.skeleton, [](SkeletonFields& s) {
        s.skins.push_back(Skin{4, "red", "#ff0000"});
        s.activeSkinId = 4;
    });
    press(screenOf(120, -40));
    release(screenOf(120, -40));

    const auto& bones = stores.skeleton.state().bones;
    ASSERT_EQ(bones.size(), 2u);
    const Bone& created = bones.back();
    EXPECT_EQ(created.name, "bone_0");  // the first name no bone has
    EXPECT_FALSE(created.parentId);
    EXPECT_DOUBLE_EQ(created.x, 120);
    EXPECT_DOUBLE_EQ(created.y, -40);
    EXPECT_DOUBLE_EQ(created.rotation, 0);
    EXPECT_DOUBLE_EQ(created.length, 50);
    EXPECT_DOUBLE_EQ(created.scaleX, 1);
    EXPECT_DOUBLE_EQ(created.scaleY, 1);
    EXPECT_EQ(created.skinId, 4);
    EXPECT_EQ(stores.editor.state().selectedBoneIds, std::vector<BoneId>{created.id});
    EXPECT_EQ(stores.editor.state().selectedBoneId, created.id);

    // One undo removes the new bone and leaves the one added by the test.
    stores.history.undo();
    EXPECT_EQ(stores.skeleton.state().bones.size(), 1u);
}

// ---- moving ----

class MoveTools : public testing::ViewportFixture, public ::testing::WithParamInterface<Tool> {};

// The parent is turned by 90 degrees, so a local point (x, y) lies at world (-y, x). The child's
// local (50, 0) is world (0, 50), and the release at world (20, 50) is local (50, -20). Writing
// the world offset straight into the bone would give (70, 0) instead.
TEST_P(MoveTools, ChildOfARotatedParentFollowsThePointer) {
    const BoneId parent = addBone("parent", 0, 0, 90);
    const BoneId child = addBone("child", 50, 0, 0, parent);  // world (0, 50)
    stores.editor.selectBone(child);
    stores.editor.setTool(GetParam());

    press(screenOf(0, 50));
    moveTo(screenOf(10, 45));
    moveTo(screenOf(20, 50));  // each move counts from the press, not the last move
    release(screenOf(20, 50));

    const Bone& moved = bone(child);
    EXPECT_NEAR(moved._wx, 20, 1e-9);
    EXPECT_NEAR(moved._wy, 50, 1e-9);
    EXPECT_NEAR(moved.x, 50, 1e-9);  // in the parent's frame
    EXPECT_NEAR(moved.y, -20, 1e-9);
    EXPECT_DOUBLE_EQ(bone(parent).x, 0);
}

// Runs the same drag with both tools, since pressing a selected bone and dragging it must move it
// alike under Move and Pose.
INSTANTIATE_TEST_SUITE_P(PoseAndMove, MoveTools, ::testing::Values(Tool::Move, Tool::Pose),
                         [](const auto& info) { return std::string(info.param == Tool::Move ? "move" : "pose"); });

TEST_F(Gestures, MoveUnderAZeroScaleParentKeepsThatAxisAndStaysFinite) {
    // Scale 0 on x flattens the parent's frame, so the child's x of 50 adds nothing to its world
    // position. The drag is (20, 20) in world units. The y part takes the child from 10 to 30, but
    // no local x could produce the x part, so x is kept rather than divided by zero.
    const BoneId parent = addBone("flat", 0, 0, 0, {}, 0, 1);
    const BoneId child = addBone("child", 50, 10, 0, parent);  // world (0, 10)
    stores.editor.selectBone(child);
    stores.editor.setTool(Tool::Move);
    drag(screenOf(0, 10), screenOf(20, 30));

    const Bone& moved = bone(child);
    EXPECT_DOUBLE_EQ(moved.x, 50);  // no inverse for a zero scale
    EXPECT_NEAR(moved.y, 30, 1e-9);
}

TEST_F(Gestures, SelectedParentAndChildMoveOnlyTheParent) {
    const BoneId parent = addBone("parent", 0, 0);
    const BoneId child = addBone("child", 60, 0, 0, parent);
    stores.editor.selectBone(parent);
    stores.editor.toggleBoneSelection(child);  // primary: child
    stores.editor.setTool(Tool::Move);
    // The offset of (10, 30) goes to the parent alone, and the child is carried along to world x
    // 70 with its local x still 60. If both were moved, the child would end up at 80. The child is
    // the primary bone here, so being primary does not exempt it.
    drag(screenOf(60, 0), screenOf(70, 30));

    EXPECT_NEAR(bone(parent).x, 10, 1e-9);
    EXPECT_NEAR(bone(parent).y, 30, 1e-9);
    EXPECT_DOUBLE_EQ(bone(child).x, 60);
    EXPECT_DOUBLE_EQ(bone(child).y, 0);
    EXPECT_NEAR(bone(child)._wx, 70, 1e-9);
}

// Move drags whatever is selected even when the press hits nothing, while Pose treats such a press
// as a deselection.
TEST_F(Gestures, PressOnEmptySpace) {
    struct Case {
        const char* name;
        Tool tool;
        bool selectFirst;
        bool expectMoved;
        bool expectSelected;
        std::size_t expectSteps;
    };
    const Case cases[] = {
        {"moveDragsTheSelectedBone", Tool::Move, true, true, true, 1},
        {"moveWithoutSelectionDoesNothing", Tool::Move, false, false, false, 0},
        {"poseClearsTheSelection", Tool::Pose, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stores.resetAll();
        const BoneId a = addBone("a", -100, -100);
        if (c.selectFirst) stores.editor.selectBone(a);
        stores.editor.setTool(c.tool);
        // The drag is (10, 20) in world units, which takes the bone from (-100, -100) to (-90,
        // -80).
        drag(screenOf(50, 50), screenOf(60, 70));
        EXPECT_EQ(bone(a).x != -100, c.expectMoved);
        if (c.expectMoved) {
            EXPECT_NEAR(bone(a).x, -90, 1e-9);
            EXPECT_NEAR(bone(a).y, -80, 1e-9);
        }
        EXPECT_EQ(stores.editor.state().selectedBoneId.has_value(), c.expectSelected);
        // The cases that expect 0 also show that adding and selecting the bone beforehand do not
        // count as steps.
        EXPECT_EQ(undoSteps(), c.expectSteps);
    }
}

// Pressing a bone outside the selection selects it and drags it at once;
// pressing one inside the selection drags all of it. One step either way.
TEST_F(Gestures, PressOnABoneDragsItAndTheSelectionItBelongsTo) {
    struct Case {
        const char* name;
        Tool tool;
        bool bothSelected;  // else only a
        // These are literal ids: after resetAll the first bone added is 0 and the second is 1.
        std::vector<BoneId> selectedAfter;
        bool aTurns;
    };
    const Case cases[] = {
        {"moveOutsideTheSelection", Tool::Move, false, {1}, false},
        {"rotateOutsideTheSelection", Tool::Rotate, false, {1}, false},
        {"scaleOutsideTheSelection", Tool::Scale, false, {1}, false},
        {"rotateInsideTheSelection", Tool::Rotate, true, {0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stores.resetAll();
        const BoneId a = addBone("a", -100, 0);
        const BoneId b = addBone("b", 100, 0);
        stores.editor.selectBone(a);
        if (c.bothSelected) stores.editor.toggleBoneSelection(b);
        stores.editor.setTool(c.tool);
        // Copies, not references, because the drag changes the bones they are compared with.
        const Bone aBefore = bone(a), bBefore = bone(b);

        // The press is on b's shaft, 30 units right of its joint at (100, 0), and the release is
        // 40 units straight below that joint. Move therefore shifts b by (-30, 40), Rotate turns
        // it by 90 degrees, and Scale multiplies it by 40 / 30.
        drag(screenOf(130, 0), screenOf(100, 40));
        std::vector<BoneId> selected = stores.editor.state().selectedBoneIds;
        // Sorted so that the comparison does not depend on the order in which the bones were
        // selected.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.selectedAfter);
        const bool bChanged = bone(b).x != bBefore.x || bone(b).y != bBefore.y || bone(b).rotation != bBefore.rotation ||
                              bone(b).scaleX != bBefore.scaleX;
        const bool aChanged = bone(a).x != aBefore.x || bone(a).y != aBefore.y || bone(a).rotation != aBefore.rotation ||
                              bone(a).scaleX != aBefore.scaleX;
        EXPECT_TRUE(bChanged);
        EXPECT_EQ(aChanged, c.aTurns);
        EXPECT_EQ(undoSteps(), 1u);
        stores.history.undo();
        EXPECT_DOUBLE_EQ(bone(b).x, bBefore.x);
        EXPECT_DOUBLE_EQ(bone(b).rotation, bBefore.rotation);
    }
}

TEST_F(Gestures, AMoveOfAnUnselectedBoneTakesItAlongOnTheFirstDrag) {
    const BoneId a = addBone("a", -100, 0);
    const BoneId b = addBone("b", 100, 0);
    stores.editor.selectBone(a);
    stores.editor.setTool(Tool::Move);
    // The press on b replaces the selection before the drag starts, so the same gesture moves b by
    // (20, 20) and leaves a where it was.
    drag(screenOf(100, 0), screenOf(120, 20));
    EXPECT_EQ(stores.editor.state().selectedBoneIds, std::vector<BoneId>{b});
    EXPECT_DOUBLE_EQ(bone(a).x, -100);
    EXPECT_NEAR(bone(b).x, 120, 1e-9);
    EXPECT_NEAR(bone(b).y, 20, 1e-9);
}

// ---- rotating ----

struct TurnCase {
    const char* name;
    QPoint to;      // relative to the anchor's joint; the press is 40 px to its right
    double delta;   // degrees
};

class RotateTool : public testing::ViewportFixture, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RotateTool, TurnsEverySelectedBoneByTheAngleAboutTheAnchor) {
    const BoneId anchor = addBone("anchor", 0, 0, 10);
    const BoneId other = addBone("other", 0, 100, 5);
    stores.editor.selectBone(other);
    // The bone toggled on last becomes the primary one, and the angle is measured about its joint.
    // The other bone's joint is 100 units away, yet it turns by the same number of degrees and not
    // by an angle of its own.
    stores.editor.toggleBoneSelection(anchor);  // primary: the anchor
    stores.editor.setTool(Tool::Rotate);
    const QPoint joint = screenOf(0, 0);

    press(joint + QPoint(40, 0));
    moveTo(joint + GetParam().to);
    release(joint + GetParam().to);

    // The sum is not wrapped into a half turn: in the nearlyHalfBelow case the anchor ends at
    // about 188.57 degrees.
    EXPECT_NEAR(bone(anchor).rotation, 10 + GetParam().delta, 1e-9);
    EXPECT_NEAR(bone(other).rotation, 5 + GetParam().delta, 1e-9);
    EXPECT_EQ(undoSteps(), 1u);
}

const double kNearlyHalf = 180 - std::atan2(1, 40) * 180 / M_PI;

// Screen y grows downwards, so a pointer that goes from the right of the joint to below it turns
// the bones by +90.
INSTANTIATE_TEST_SUITE_P(
    Turns, RotateTool,
    ::testing::Values(TurnCase{"quarterClockwise", {0, 40}, 90}, TurnCase{"nearlyHalfBelow", {-40, 1}, kNearlyHalf},
                      // Past the ray to the left the angle jumps by a full turn.
                      TurnCase{"nearlyHalfAbove", {-40, -1}, -kNearlyHalf},
                      TurnCase{"quarterAnticlockwise", {0, -40}, -90}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- scaling ----

TEST_F(Gestures, ScaleTool) {
    struct Case {
        const char* name;
        QPoint pressOffset;  // from the anchor's joint
        QPoint moveOffset;
        double factor;
    };
    // The factor is the pointer's distance from the anchor's joint now, divided by its distance at
    // the press: 60 / 30 = 2 and 20 / 40 = 0.5. A press on the joint has distance 0 and gives no
    // ratio, so the scale stays as it was. The third case presses below the joint, off the
    // anchor's shaft, and still scales the selection.
    const Case cases[] = {
        {"pressedOnTheJointChangesNothing", {0, 0}, {60, 0}, 1},
        {"twiceTheDistanceDoubles", {30, 0}, {60, 0}, 2},
        {"halfTheDistanceHalves", {0, 40}, {0, 20}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stores.resetAll();
        const BoneId mirrored = addBone("mirrored", 0, 100, 0, {}, -1, 1);
        const BoneId anchor = addBone("anchor", 0, 0, 0, {}, 1, 1.5);
        stores.editor.selectBone(mirrored);
        // Toggled on last, so this bone is the primary one and distances are taken from its joint.
        stores.editor.toggleBoneSelection(anchor);
        stores.editor.setTool(Tool::Scale);
        const QPoint joint = screenOf(0, 0);
        press(joint + c.pressOffset);
        moveTo(joint + c.moveOffset);
        release(joint + c.moveOffset);

        EXPECT_NEAR(bone(anchor).scaleX, 1 * c.factor, 1e-9);
        // The factor multiplies each axis of each bone, so proportions and signs survive. With
        // factor 2 the anchor goes from (1, 1.5) to (2, 3) and the mirrored bone from (-1, 1) to
        // (-2, 2).
        EXPECT_NEAR(bone(anchor).scaleY, 1.5 * c.factor, 1e-9);
        EXPECT_NEAR(bone(mirrored).scaleX, -1 * c.factor, 1e-9);  // stays mirrored
        EXPECT_NEAR(bone(mirrored).scaleY, 1 * c.factor, 1e-9);
    }
}

// ---- animate mode ----

TEST_F(Gestures, AnimateModeReleaseKeysEverySelectedBone) {
    // A press and release without any movement must key the bones too, so both variants go through
    // the same checks.
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "after a drag" : "click without moving");
        stores.resetAll();
        const BoneId parent = addBone("parent", 0, 0, 15);
        const BoneId child = addBone("child", 40, 0, 0, parent);
        stores.editor.selectBone(child);
        // A move changes only the parent here, but the release has to key the child as well.
        stores.editor.toggleBoneSelection(parent);  // the child is selected but not top-level
        stores.editor.setMode(EditorMode::Animate);
        stores.editor.setTool(Tool::Move);
        stores.animation.setFrame(7);

        const QPoint joint = screenOf(0, 0);
        press(joint);
        if (moving) moveTo(joint + QPoint(10, 0));
        release(joint + QPoint(moving ? 10 : 0, 0));

        for (BoneId id : {parent, child}) {
            const std::optional<Keyframe> key = rigwell::testing::boneKeyAt(stores.animation, id, 7);
            ASSERT_TRUE(key) << id;
            EXPECT_EQ(stores.animation.getKeyframesForBone(id), std::vector<int>{7}) << id;
            // Every property is keyed, not only the one the tool changes.
            for (const TrackKind kind : {TrackKind::BoneRotate, TrackKind::BoneTranslate, TrackKind::BoneScale})
                EXPECT_NE(rigwell::testing::trackKeyAt(stores.animation, {kind, id}, 7), nullptr) << id;
            // In animate mode bone() gives the pose as shown at the current frame, and the key
            // must hold exactly that. The stored setup values are read through setupBone()
            // instead.
            EXPECT_EQ(key->pose(), bone(id).pose()) << id;
        }
        EXPECT_NEAR(rigwell::testing::boneKeyAt(stores.animation, parent, 7)->x, moving ? 10 : 0, 1e-9);
        // The document's bones keep their setup values.
        EXPECT_DOUBLE_EQ(setupBone(parent).x, 0);
        // Two bones with three tracks each are keyed, and still one undo takes all of it back.
        EXPECT_EQ(undoSteps(), 1u);
    }
}

TEST_F(Gestures, SetupModeAndBoneCreationRecordNoKeys) {
    const BoneId a = addBone("a", 0, 0);
    stores.editor.selectBone(a);
    stores.editor.setTool(Tool::Move);
    drag(screenOf(0, 0), screenOf(10, 0));
    EXPECT_TRUE(stores.animation.state().tracks.empty());

    stores.editor.setMode(EditorMode::Animate);
    stores.editor.setTool(Tool::Bone);
    // Both ends are the same point, so this is a click with the bone tool. It must leave no key
    // even though the mode is Animate.
    drag(screenOf(100, 100), screenOf(100, 100));
    EXPECT_TRUE(stores.animation.state().tracks.empty());
}

// ---- panning, hovering, zooming ----

TEST_F(Gestures, RightButtonPansWithoutSelectingOrHovering) {
    addBone("a", 0, 0);
    stores.camera.zoomBy(2);
    press(screenOf(0, 0), Qt::RightButton);
    moveTo(screenOf(0, 0) + QPoint(30, -10));
    release(screenOf(0, 0) + QPoint(30, -10), Qt::RightButton);

    // The scene follows the pointer, so the camera moves the opposite way, and at zoom 2 each
    // pixel is half a world unit: (30, -10) becomes (-15, 5). The press was right on the bone's
    // joint, which shows that the right button neither selects nor hovers it.
    EXPECT_NEAR(stores.camera.state().x, -15, 1e-9);
    EXPECT_NEAR(stores.camera.state().y, 5, 1e-9);
    EXPECT_FALSE(stores.editor.state().selectedBoneId);
    EXPECT_FALSE(viewport->hoveredBone());
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(Gestures, PanningDuringABoneDragHoldsTheDrag) {
    const BoneId a = addBone("a", 0, 0);
    stores.editor.selectBone(a);
    stores.editor.setTool(Tool::Move);
    // Fixed pixels are used because the camera moves during this test and screenOf would follow
    // it. Pixel (200, 150) is the world origin before the pan.
    press(QPoint(200, 150));
    press(QPoint(200, 150), Qt::RightButton);
    // With both buttons down the 20 px go to the camera and the bone waits.
    moveTo(QPoint(220, 150));
    EXPECT_DOUBLE_EQ(bone(a).x, 0);
    EXPECT_NEAR(stores.camera.state().x, -20, 1e-9);
    release(QPoint(220, 150), Qt::RightButton);  // any release ends every gesture
    // Were the bone drag still alive after the right button's release, this move would shift the
    // bone.
    moveTo(QPoint(250, 150));
    EXPECT_DOUBLE_EQ(bone(a).x, 0);
    EXPECT_FALSE(viewport->gestures().isDraggingBone());
}

// The bone is found 9 px away from its joint or shaft but not 20 px away, so the reach at zoom 1
// lies between these two.
TEST_F(Gestures, HoverFollowsThePointerOverJointAndShaft) {
    const BoneId a = addBone("a", 0, 0);
    moveTo(screenOf(0, 0) + QPoint(9, 0));
    EXPECT_EQ(viewport->hoveredBone(), a);
    moveTo(screenOf(40, 9));  // near the shaft, which runs to (50, 0)
    EXPECT_EQ(viewport->hoveredBone(), a);
    moveTo(screenOf(0, 20));
    EXPECT_FALSE(viewport->hoveredBone());
}

TEST_F(Gestures, WheelZoomsAboutTheCentreOneFactorPerEvent) {
    // Moved off the origin first, so that a zoom about the world origin instead of the view's
    // centre would change x and y.
    stores.camera.pan(-30, 12);
    const CameraFields before = stores.camera.state();
    for (int i = 0; i < 10; ++i) wheel(-120);  // towards the user
    EXPECT_NEAR(stores.camera.state().zoom, std::pow(0.9, 10), 1e-12);
    wheel(-1200);  // one factor whatever the size
    EXPECT_NEAR(stores.camera.state().zoom, std::pow(0.9, 11), 1e-12);
    // A step in is 1.1 and a step out is 0.9, so one of each leaves 0.99 of the zoom and not
    // exactly what it was.
    wheel(120);
    EXPECT_NEAR(stores.camera.state().zoom, std::pow(0.9, 11) * 1.1, 1e-12);
    EXPECT_DOUBLE_EQ(stores.camera.state().x, before.x);
    EXPECT_DOUBLE_EQ(stores.camera.state().y, before.y);
    EXPECT_EQ(undoSteps(), 0u);
}

// ---- attachment drag ----

class AttachmentGrab : public testing::ViewportFixture {
protected:
    void SetUp() override {
        ViewportFixture::SetUp();
        boneId = addBone("arm", 0, 0, 90);
        const Slot slot = stores.slots.addSlot(boneId, "arm_slot_0");
        slotId = slot.id;
        Attachment attachment;
        attachment.name = "sleeve";
        attachment.width = 100;  // a 50 x 50 box around the joint
        attachment.height = 100;
        stores.slots.addAttachment(slotId, attachment);
        // The slot is told by name which of its attachments to show, so the attachment is added
        // first.
        stores.slots.setSlotAttachment(slotId, "sleeve");
        stores.editor.selectBone(boneId);
        stores.editor.setAttachmentDragEnabled(true);
    }

    const Attachment& sleeve() const { return stores.slots.state().attachments.front(); }

    BoneId boneId = 0;
    SlotId slotId = 0;
};

TEST_F(AttachmentGrab, DragMovesTheOffsetInTheRotatedFrameWhateverTheTool) {
    for (Tool tool : {Tool::Bone, Tool::Move, Tool::Pose}) {
        // Puts the picture back on the joint for each tool. The history is cleared after this
        // update, so that the count below covers the drag alone.
        AttachmentPatch centred;
        centred.x = 0.0;
        centred.y = 0.0;
        stores.slots.updateAttachment(slotId, "sleeve", centred);
        stores.history.clearHistory();
        stores.editor.setTool(tool);
        // Set outright rather than with zoomBy, so the zoom is 2 in each round and does not build
        // up.
        rigwell::StoreAccess::assign(stores.camera, [](CameraFields& c) { c.zoom = 2; });
        const QPoint joint = screenOf(0, 0);
        // The box is 50 units wide, 100 px at zoom 2, so a press 4 px off the joint is well inside
        // it.
        press(joint + QPoint(4, 4));
        moveTo(joint + QPoint(4 + 10, 4));
        release(joint + QPoint(4 + 10, 4));

        // 10 screen pixels right, at zoom 2, in a frame turned by 90 degrees.
        EXPECT_NEAR(sleeve().x, 0, 1e-9);
        // 10 px at zoom 2 are 5 world units to the right. In a frame turned by 90 degrees, world
        // (5, 0) is local (0, -5).
        EXPECT_NEAR(sleeve().y, -5, 1e-9);
        // No new bone and no moved bone: the picture took the press before any of the three tools
        // could.
        EXPECT_EQ(stores.skeleton.state().bones.size(), 1u);
        EXPECT_DOUBLE_EQ(bone(boneId).x, 0);
        EXPECT_EQ(stores.editor.state().selectedBoneIds, std::vector<BoneId>{boneId});
        EXPECT_EQ(undoSteps(), 1u);

        stores.history.undo();  // the drag is one undo step: the offset goes back
        EXPECT_NEAR(sleeve().y, 0, 1e-9);
    }
}

TEST_F(AttachmentGrab, PressOutsideTheBoxFallsThroughToTheTool) {
    stores.editor.setTool(Tool::Bone);
    // The box reaches 25 units from the joint, so a press at 100 misses it and the bone tool draws
    // a second bone.
    press(screenOf(100, 0));
    release(screenOf(100, 0));
    EXPECT_EQ(stores.skeleton.state().bones.size(), 2u);
    EXPECT_DOUBLE_EQ(sleeve().x, 0);
}

// A slot drawn at alpha 0 shows nothing to grab: the press falls through.
TEST_F(AttachmentGrab, AnInvisibleSlotIsNotGrabbed) {
    stores.editor.setTool(Tool::Bone);
    SlotPatch clear;
    clear.tint = Rgba{1, 1, 1, 0};
    stores.slots.updateSlot(slotId, clear);
    press(screenOf(0, 0) + QPoint(4, 4));
    moveTo(screenOf(0, 0) + QPoint(14, 4));
    release(screenOf(0, 0) + QPoint(14, 4));
    EXPECT_DOUBLE_EQ(sleeve().x, 0);
    EXPECT_DOUBLE_EQ(sleeve().y, 0);
    EXPECT_EQ(stores.skeleton.state().bones.size(), 2u);  // the bone tool took the press

    // Barely visible (one level of alpha) is grabbed again.
    clear.tint = Rgba{1, 1, 1, 1 / 255.0};
    stores.slots.updateSlot(slotId, clear);
    // The bone drawn by the first drag became the selected one, so the arm has to be selected
    // again before its picture can be grabbed.
    stores.editor.selectBone(boneId);
    press(screenOf(0, 0) + QPoint(4, 4));
    moveTo(screenOf(0, 0) + QPoint(14, 4));
    release(screenOf(0, 0) + QPoint(14, 4));
    EXPECT_NE(sleeve().y, 0);
}

// ---- one undo step per gesture ----

TEST_F(Gestures, EachGestureIsOneUndoStep) {
    struct Case {
        const char* name;
        Tool tool;
        QPoint from, to;  // relative to the joint of bone "a" at the origin
    };
    // The create case presses away from bone "a" and releases at the same point. The others press
    // on the selected bone, at its joint or along its shaft.
    const Case cases[] = {
        {"create", Tool::Bone, {100, 100}, {100, 100}},
        {"move", Tool::Move, {0, 0}, {30, 20}},
        {"pose", Tool::Pose, {0, 0}, {-30, 20}},
        {"rotate", Tool::Rotate, {40, 0}, {0, 40}},
        {"scale", Tool::Scale, {20, 0}, {50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stores.resetAll();
        const BoneId a = addBone("a", 0, 0);
        stores.editor.selectBone(a);
        stores.editor.setTool(c.tool);
        const BonePose before = bone(a).pose();
        const QPoint joint = screenOf(0, 0);
        press(joint + c.from);
        // Several moves per gesture, to show that they merge into one step. The integer points are
        // rounded on the way, so the move case passes (8, 5), (15, 10) and (23, 15), and step 4
        // lands exactly on the release point.
        for (int step = 1; step <= 4; ++step) moveTo(joint + c.from + (c.to - c.from) * step / 4);
        release(joint + c.to);

        EXPECT_EQ(undoSteps(), 1u);
        stores.history.undo();
        EXPECT_EQ(undoSteps(), 0u);
        ASSERT_EQ(stores.skeleton.state().bones.size(), 1u);
        // Compared exactly, without a tolerance: undo must bring back the stored pose, not compute
        // it backwards.
        EXPECT_EQ(bone(a).pose(), before);
    }
}

}  // namespace
}  // namespace rigwell
