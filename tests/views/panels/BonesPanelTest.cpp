/*
 * Drives a real BonesPanel in a shown window with synthetic mouse events and checks both the rows
 * and the stores behind them. The fixture's helpers turn row indexes into clicks, menu requests
 * and drags; edits made directly on the stores check the other direction, that the panel follows
 * the model. Rows are addressed by their place in the list, which differs from the bones' order in
 * the store once bones have parents. Layout happens on the event loop, so settle has to run before
 * positions are used.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "model/Stores.h"
#include "views/panels/BonesPanel.h"
#include "views/panels/BonesPanelMenu.h"
#include "views/panels/BonesPanelRow.h"
#include "views/panels/PanelHeader.h"
#include "views/widgets/PanelTextButton.h"

namespace {

using namespace rigwell;

class BonesPanelTest : public ::testing::Test {
protected:
    // The window is the panel's parent and deletes it, so the fixture holds only a plain pointer.
    BonesPanelTest() : panel(new BonesPanel(stores, &window)) {
        window.resize(250, 400);
        panel->setGeometry(0, 0, 250, 400);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Adds through the skeleton store instead of the panel. The tests rely on this leaving no undo
    // step, as they expect canUndo to be false once their own edits are undone.
    BoneId addBone(const std::string& name, std::optional<BoneId> parent = std::nullopt) {
        Bone bone;
        bone.name = name;
        bone.parentId = parent;
        return stores.skeleton.addBone(bone).id;
    }

    // Top to bottom as listed, children under their parents. Each row is dereferenced, so use it
    // only with lists short enough that every row has a widget.
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < panel->rowCount(); ++i) names.push_back(panel->rowAt(i)->name().toStdString());
        return names;
    }

    // The store's own order, regardless of parents and of what is collapsed.
    std::vector<std::string> boneNames() const {
        std::vector<std::string> names;
        for (const auto& b : stores.skeleton.state().bones) names.push_back(b.name);
        return names;
    }

    // Null for a row that is scrolled out of view and so has no widget.
    BonesPanelRow* row(int index) const { return panel->rowAt(index); }

    void click(int index, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(row(index), Qt::LeftButton, modifiers, QPoint(60, row(index)->height() / 2));
    }

    // The right button's press, then the context-menu request the platform
    // makes of it (QTest delivers the press alone).
    void rightClick(int index) {
        BonesPanelRow* r = row(index);
        const QPoint pos(60, r->height() / 2);
        QTest::mouseClick(r, Qt::RightButton, {}, pos);
        QContextMenuEvent request(QContextMenuEvent::Mouse, pos, r->mapToGlobal(pos));
        QApplication::sendEvent(r, &request);
    }

    // Lays the rows out, as the event loop does before the user can reach them.
    void settle() { QApplication::processEvents(); }

    void clickGlyph(int index) {
        settle();
        BonesPanelRow* r = row(index);
        const QPoint pos(60, r->height() / 2);
        // QTest's click brings no enter event along, so one is sent first to put the row in its
        // hovered state, as a real pointer would before reaching the glyph.
        QEnterEvent enter(pos, r->mapTo(r->window(), pos), r->mapToGlobal(pos));
        QApplication::sendEvent(r, &enter);
        EXPECT_TRUE(r->isHovered());
        QTest::mouseClick(r, Qt::LeftButton, {}, r->removeGlyphRect().center());
    }

    // Presses on one row, drags over the list and lets go on another row, on
    // its middle unless given a height within it.
    void drag(int from, int to, std::optional<int> yInTarget = std::nullopt) {
        settle();
        BonesPanelRow* source = row(from);
        const QPoint start(60, source->height() / 2);
        QTest::mousePress(source, Qt::LeftButton, {}, start);
        // Two pixels beyond the platform's drag distance, so that the press has turned into a drag
        // before the checks below.
        QTest::mouseMove(source, start + QPoint(0, QApplication::startDragDistance() + 2));
        EXPECT_EQ(panel->dragSource(), std::optional<BoneId>(source->boneId()));
        EXPECT_TRUE(source->isDragged());
        // Moves and release keep going to the row that was pressed, as Qt does while a button is
        // held, so the target point is expressed in that row's coordinates.
        const QPoint target =
            source->mapFromGlobal(row(to)->mapToGlobal(QPoint(60, yInTarget.value_or(row(to)->height() / 2))));
        QTest::mouseMove(source, target);
        QTest::mouseRelease(source, Qt::LeftButton, {}, target);
    }

    // Window and stores stand before the panel because members are initialised in this order and
    // the panel's constructor is given both.
    QWidget window;
    Stores stores;
    BonesPanel* panel;
};

TEST_F(BonesPanelTest, RowsFollowTheBoneListAndTheSelection) {
    EXPECT_EQ(panel->header()->title(), QStringLiteral("\U0001F9B4 Bones"));
    EXPECT_EQ(panel->rowCount(), 0);

    const BoneId a = addBone("a");
    addBone("b");
    const BoneId c = addBone("c");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a", "b", "c"}));

    // Selecting replaces the selection and toggling adds to it, so a and c end up selected with b
    // between them left out.
    stores.editor.selectBone(c);
    stores.editor.toggleBoneSelection(a);
    EXPECT_TRUE(row(0)->isSelected());
    EXPECT_FALSE(row(1)->isSelected());
    EXPECT_TRUE(row(2)->isSelected());

    BonePatch rename;
    rename.name = "arm";
    stores.skeleton.updateBone(a, rename);
    // Moves the bone at index 0 to index 2: arm, b, c becomes b, c, arm. The selection stays with
    // the bone, not with the row's place.
    stores.skeleton.reorderBones(0, 2);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"b", "c", "arm"}));
    EXPECT_TRUE(row(2)->isSelected());

    stores.skeleton.deleteBone(c);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"b", "arm"}));
}

TEST_F(BonesPanelTest, ClickSelectsAndShiftClickToggles) {
    const BoneId a = addBone("a");
    const BoneId b = addBone("b");
    const BoneId c = addBone("c");

    click(1);
    EXPECT_EQ(stores.editor.state().selectedBoneIds, std::vector<BoneId>{b});
    // Shift adds in click order, giving b, c, a, and the latest becomes the primary bone. Taking a
    // out again hands that role to c, the last one left.
    click(2, Qt::ShiftModifier);
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(stores.editor.state().selectedBoneIds, (std::vector<BoneId>{b, c, a}));
    EXPECT_EQ(stores.editor.state().selectedBoneId, std::optional<BoneId>(a));
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(stores.editor.state().selectedBoneIds, (std::vector<BoneId>{b, c}));
    EXPECT_EQ(stores.editor.state().selectedBoneId, std::optional<BoneId>(c));

    click(0, Qt::ControlModifier);  // no special meaning
    EXPECT_EQ(stores.editor.state().selectedBoneIds, std::vector<BoneId>{a});
    // Selecting is not an edit, so none of these clicks may leave an undo step.
    EXPECT_FALSE(stores.history.canUndo());
}

TEST_F(BonesPanelTest, RemoveGlyphRemovesItsBoneWithoutSelectingIt) {
    const BoneId keep = addBone("keep");
    const BoneId arm = addBone("arm");
    // A child of arm, to show that removing a bone takes its descendants along and that one undo
    // brings them all back.
    addBone("hand", arm);
    stores.editor.selectBone(keep);

    EXPECT_FALSE(row(1)->isHovered());
    clickGlyph(1);

    EXPECT_EQ(boneNames(), std::vector<std::string>{"keep"});
    // The glyph lies inside the row, so a click falling through to the row would have changed the
    // selection.
    EXPECT_EQ(stores.editor.state().selectedBoneIds, std::vector<BoneId>{keep});
    stores.history.undo();
    EXPECT_EQ(boneNames(), (std::vector<std::string>{"keep", "arm", "hand"}));
    EXPECT_FALSE(stores.history.canUndo());
}

TEST_F(BonesPanelTest, ContextMenuActsOnTheSelectionOrOnTheClickedBoneAlone) {
    const BoneId a = addBone("a");
    const BoneId b = addBone("b");
    const BoneId c = addBone("c");
    // Selected in the order c, a, the reverse of the list, so that the check can tell selection
    // order from row order.
    stores.editor.selectBone(c);
    stores.editor.toggleBoneSelection(a);

    rightClick(0);  // a is selected: the whole selection, in selection order
    ASSERT_NE(panel->contextMenu(), nullptr);
    EXPECT_TRUE(panel->contextMenu()->isVisible());
    EXPECT_EQ(panel->contextMenuBones(), (std::vector<BoneId>{c, a}));

    rightClick(1);  // b is not: it alone, and it becomes the selection
    ASSERT_NE(panel->contextMenu(), nullptr);
    EXPECT_EQ(panel->contextMenuBones(), std::vector<BoneId>{b});
    EXPECT_EQ(stores.editor.state().selectedBoneIds, std::vector<BoneId>{b});
    EXPECT_FALSE(stores.history.canUndo());
}

TEST_F(BonesPanelTest, MenuDuplicateAndRemoveAreOneUndoStepEach) {
    const BoneId a = addBone("a");
    // Takes the name the first copy would get, which forces the duplicate of a to become a_copy_2.
    addBone("a_copy");
    const BoneId child = addBone("child", a);
    stores.editor.selectBone(child);
    stores.editor.toggleBoneSelection(a);

    rightClick(0);
    ASSERT_NE(panel->contextMenu(), nullptr);
    QTest::mouseClick(panel->contextMenu()->duplicateEntry(), Qt::LeftButton);
    EXPECT_EQ(panel->contextMenu(), nullptr);
    // Children are listed under their parents.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a", "child", "a_copy", "a_copy_2", "child_copy"}));
    // The copies are the new selection, the last made being primary.
    EXPECT_TRUE(row(3)->isSelected());
    // The copied child hangs under the copied parent, not under a, although the child was selected
    // first.
    EXPECT_TRUE(row(4)->isSelected());
    EXPECT_FALSE(row(0)->isSelected());

    rightClick(3);  // the selected copies
    QTest::mouseClick(panel->contextMenu()->removeEntry(), Qt::LeftButton);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a", "child", "a_copy"}));
    EXPECT_TRUE(stores.editor.state().selectedBoneIds.empty());

    // The first undo returns the two removed copies, making five rows; the second takes the
    // duplication back, leaving three.
    stores.history.undo();
    EXPECT_EQ(rowNames().size(), 5u);
    stores.history.undo();
    EXPECT_EQ(rowNames().size(), 3u);
    EXPECT_FALSE(stores.history.canUndo());
}

TEST_F(BonesPanelTest, MenuClosesOnAClickInThePanelButNotInsideItself) {
    addBone("a");
    addBone("b");
    rightClick(0);
    BonesPanelMenu* menu = panel->contextMenu();
    ASSERT_NE(menu, nullptr);

    // Inside the menu, on its padding rather than an entry.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(menu->width() / 2, 2));
    EXPECT_EQ(panel->contextMenu(), menu);

    // On the header, elsewhere in the panel.
    QTest::mouseClick(panel->header(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(panel->contextMenu(), nullptr);
    // Neither click may have reached a menu entry or changed the bones.
    EXPECT_EQ(boneNames(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(BonesPanelTest, DraggingARowOntoAnothersEdgeReordersInBothDirections) {
    struct Case {
        int from, to;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {0, 2, {"b1", "b2", "b0"}},
        {2, 0, {"b2", "b0", "b1"}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty skeleton and history, so the single undo below can only
        // concern its own drag.
        stores.resetAll();
        for (const char* name : {"b0", "b1", "b2"}) addBone(name);

        // One pixel from the row's top counts as its edge, which reorders; the middle would make
        // the bone a child instead.
        drag(c.from, c.to, 1);

        // The dragged bone takes the target's index: b0 dropped on b2 lands at index 2, after it,
        // while b2 dropped on b0 lands at index 0, before it.
        EXPECT_EQ(boneNames(), c.expected) << c.from << " onto " << c.to;
        EXPECT_FALSE(panel->dragSource().has_value());
        for (int i = 0; i < panel->rowCount(); ++i) EXPECT_FALSE(row(i)->isDragged());
        // A drag is not a click: the selection stays as it was.
        EXPECT_TRUE(stores.editor.state().selectedBoneIds.empty());
        stores.history.undo();
        EXPECT_EQ(boneNames(), (std::vector<std::string>{"b0", "b1", "b2"}));
    }
}

TEST_F(BonesPanelTest, DroppingOnItselfOrOutsideTheRowsChangesNothing) {
    for (const char* name : {"b0", "b1"}) addBone(name);
    drag(1, 1);

    settle();
    BonesPanelRow* source = row(0);
    const QPoint start(60, source->height() / 2);
    QTest::mousePress(source, Qt::LeftButton, {}, start);
    QTest::mouseMove(source, start + QPoint(0, 20));
    // Height 380 of the 400 is well below the two rows. A drop there makes a bone a root, and b0
    // already is one, so no undo step may appear.
    const QPoint below = source->mapFromGlobal(panel->mapToGlobal(QPoint(60, 380)));
    QTest::mouseMove(source, below);
    QTest::mouseRelease(source, Qt::LeftButton, {}, below);

    EXPECT_EQ(boneNames(), (std::vector<std::string>{"b0", "b1"}));
    EXPECT_FALSE(panel->dragSource().has_value());
    EXPECT_FALSE(stores.history.canUndo());
}

TEST_F(BonesPanelTest, ChildrenAreIndentedUnderTheirParentAndCollapse) {
    const BoneId hip = addBone("hip");
    addBone("head");
    const BoneId thigh = addBone("thigh", hip);
    addBone("shin", thigh);
    addBone("tail", hip);
    // Parents come first and their children follow in the order added, so head, added second, is
    // listed after the whole hip branch.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"hip", "thigh", "shin", "tail", "head"}));
    std::vector<int> depths;
    for (int i = 0; i < panel->rowCount(); ++i) depths.push_back(row(i)->depth());
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 1, 0}));
    EXPECT_FALSE(row(0)->collapseControlRect().isEmpty());
    EXPECT_TRUE(row(4)->collapseControlRect().isEmpty());  // no children, no control

    QTest::mouseClick(row(1), Qt::LeftButton, {}, row(1)->collapseControlRect().center());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"hip", "thigh", "tail", "head"}));
    EXPECT_TRUE(row(1)->isCollapsed());
    EXPECT_TRUE(stores.editor.state().selectedBoneIds.empty());  // the control selects nothing
    // Closing hip hides thigh and tail too. When it opens again shin is still missing, since thigh
    // keeps its own collapsed state.
    QTest::mouseClick(row(0), Qt::LeftButton, {}, row(0)->collapseControlRect().center());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"hip", "head"}));
    QTest::mouseClick(row(0), Qt::LeftButton, {}, row(0)->collapseControlRect().center());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"hip", "thigh", "tail", "head"}));
}

TEST_F(BonesPanelTest, DroppingOnARowsMiddleReparentsKeepingTheWorldPose) {
    Bone arm;
    arm.name = "arm";
    arm.x = 100;
    // The turned and shifted parent makes local and world coordinates differ, so a reparent that
    // merely kept the local values would move the ball.
    arm.rotation = 90;
    const BoneId armId = stores.skeleton.addBone(arm).id;
    const BoneId hand = addBone("hand", armId);
    const BoneId ball = addBone("ball");
    // A copy, because the store's own bone changes with the drag.
    const Bone before = *stores.skeleton.findBone(ball);
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"arm", "hand", "ball"}));

    drag(2, 1);  // ball onto hand
    const Bone* moved = stores.skeleton.findBone(ball);
    EXPECT_EQ(moved->parentId, hand);
    EXPECT_NEAR(moved->_wx, before._wx, 1e-9);
    EXPECT_NEAR(moved->_wy, before._wy, 1e-9);
    // The order looks the same as before, so only the depth of 2 shows that ball now sits below
    // hand.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"arm", "hand", "ball"}));
    EXPECT_EQ(row(2)->depth(), 2);
    EXPECT_EQ(stores.history.state().past.size(), 1u);

    // Never under its own descendant.
    drag(0, 2);
    // Row 2 is ball, by now a descendant of arm. The drop is refused without adding to the
    // history, which still holds the one reparent.
    EXPECT_EQ(stores.skeleton.findBone(armId)->parentId, std::nullopt);
    EXPECT_EQ(stores.history.state().past.size(), 1u);

    // Below the rows: a root again.
    settle();
    BonesPanelRow* source = row(2);
    const QPoint start(60, source->height() / 2);
    QTest::mousePress(source, Qt::LeftButton, {}, start);
    QTest::mouseMove(source, start + QPoint(0, 20));
    const QPoint below = source->mapFromGlobal(panel->mapToGlobal(QPoint(60, 380)));
    QTest::mouseMove(source, below);
    QTest::mouseRelease(source, Qt::LeftButton, {}, below);
    EXPECT_EQ(stores.skeleton.findBone(ball)->parentId, std::nullopt);
    EXPECT_EQ(row(2)->depth(), 0);

    // One undo per reparent: the first puts ball back under hand, the second makes it a root with
    // its original local x.
    stores.history.undo();
    stores.history.undo();
    EXPECT_EQ(stores.skeleton.findBone(ball)->parentId, std::nullopt);
    EXPECT_DOUBLE_EQ(stores.skeleton.findBone(ball)->x, before.x);
}

TEST_F(BonesPanelTest, ALongListHasWidgetsOnlyForTheRowsInView) {
    constexpr int kBones = 3000;
    for (int i = 0; i < kBones; ++i) addBone("b" + std::to_string(i));
    settle();
    ASSERT_EQ(panel->rowCount(), kBones);
    const QWidget* viewport = panel->list()->viewport();
    const int fit = viewport->height() / row(0)->height();
    // The division counts whole rows; two more allow for rows cut off at the top and the bottom of
    // the view.
    EXPECT_LE(panel->rowWidgetCount(), fit + 2);
    EXPECT_EQ(row(0)->name(), QStringLiteral("b0"));
    EXPECT_EQ(row(kBones - 1), nullptr);

    // Scrolled to the end, the last bones take the widgets and answer clicks.
    QScrollBar* bar = panel->list()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    EXPECT_EQ(row(0), nullptr);
    BonesPanelRow* last = row(kBones - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name(), QStringLiteral("b2999"));
    const QRect lastInView(last->mapTo(viewport, QPoint(0, 0)), last->size());
    EXPECT_TRUE(viewport->rect().contains(lastInView)) << "the last row lies within the view";
    click(kBones - 1);
    EXPECT_EQ(stores.editor.state().selectedBoneIds, std::vector<BoneId>{stores.skeleton.state().bones.back().id});
    EXPECT_TRUE(row(kBones - 1)->isSelected());
    // Scrolling through the list must not pile up widgets: the same limit holds as at the start.
    EXPECT_LE(panel->rowWidgetCount(), fit + 2);

    // Halfway, the rows shown are the ones at that height, in order.
    bar->setValue(bar->maximum() / 2);
    settle();
    std::vector<int> shown;
    // Asks for every index and skips those without a widget, so a gap or a row with another bone's
    // name would show.
    for (int i = 0; i < kBones; ++i) {
        BonesPanelRow* r = row(i);
        if (!r) continue;
        EXPECT_EQ(r->name().toStdString(), "b" + std::to_string(i));
        if (!shown.empty()) {
            EXPECT_EQ(shown.back(), i - 1) << "rows in view follow one another";
            // Each row must start exactly where the one above it ends, with no overlap or space
            // between.
            EXPECT_EQ(r->y(), row(i - 1)->y() + r->height());
        }
        shown.push_back(i);
    }
    ASSERT_FALSE(shown.empty());
    // Half the scroll range should show rows near 1500, so anything from 1000 or below, or 2000
    // and above, means a wrong offset.
    EXPECT_GT(shown.front(), kBones / 3);
    EXPECT_LT(shown.back(), 2 * kBones / 3);
    EXPECT_GE(static_cast<int>(shown.size()), fit);

    // A bone chosen elsewhere, far out of view, is scrolled to.
    stores.editor.selectBone(stores.skeleton.state().bones[10].id);
    // Reveals the row through the selection alone; the test does not move the scroll bar here.
    settle();
    ASSERT_NE(row(10), nullptr);
    EXPECT_TRUE(row(10)->isSelected());
    // A partly visible row is not enough: its full rectangle has to lie in the viewport.
    EXPECT_TRUE(viewport->rect().contains(QRect(row(10)->mapTo(viewport, QPoint(0, 0)), row(10)->size())));
}

}  // namespace
