/*
 * Each test builds a real MainWindow, shows it, and runs processEvents so that pending layout work
 * is done before sizes are read. The tests then drive the window by resizing it, by sending mouse
 * events to the timeline's handle, or by changing its stores, and compare widget geometry,
 * timeline rows or the window title with expected values. The timeline height is kept in
 * QSettings, which outlives a window, so the test that changes it removes the key before and after
 * its run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSettings>
#include <QSplitterHandle>
#include <QTest>

#include "support/StoreAccess.h"
#include "app/EditorRoot.h"
#include "app/MainWindow.h"
#include "app/TimelineSplitter.h"
#include "views/panels/BonesPanel.h"
#include "views/timeline/Timeline.h"
#include "views/timeline/TimelineStrip.h"
#include "model/Stores.h"

using rigwell::EditorRoot;
using rigwell::MainWindow;

namespace {

// Size in pixels of the central widget, not of the whole window.
struct Geometry {
    int width;
    int height;
};

class LayoutGeometry : public ::testing::TestWithParam<Geometry> {};

TEST_P(LayoutGeometry, StripsKeepTheirSizesAndTheEditingRowGivesWay) {
    const auto [w, h] = GetParam();
    MainWindow window;
    window.show();
    QApplication::processEvents();
    // Resize the window so that the inner area is exactly w × h.
    const int extra = window.height() - window.centralWidget()->height();
    // The window is taller than its central widget by `extra`, so adding that amount leaves
    // exactly h for the inner area.
    window.resize(w, h + extra);
    QApplication::processEvents();
    EditorRoot* root = window.editorRoot();
    // Every rectangle below is computed from w and h, so the test stops here if the inner area has
    // another size.
    ASSERT_EQ(root->size(), QSize(w, h));

    const auto rect = [root](QWidget* widget) { return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size()); };
    EXPECT_EQ(rect(root->toolbarStrip()), QRect(0, 0, w, 48));
    // The editing row ends at the 5 px handle over the timeline.
    EXPECT_EQ(rect(root->leftColumn()), QRect(0, 48, 250, h - 255));
    // Both columns are 250 wide, so 1600 leaves 1100 for the viewport. Heights add up the same
    // way: with h = 1000 the row is 745, and 48 + 745 + 5 + 180 + 22 = 1000.
    EXPECT_EQ(rect(root->viewportArea()), QRect(250, 48, w - 500, h - 255));
    EXPECT_EQ(rect(root->rightColumn()), QRect(w - 250, 48, 250, h - 255));
    EXPECT_EQ(rect(root->timelineStrip()), QRect(0, h - 202, w, 180));
    EXPECT_EQ(rect(root->statusBarStrip()), QRect(0, h - 22, w, 22));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutGeometry, ::testing::Values(Geometry{1600, 1000}, Geometry{1200, 760}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Dragging the handle over the timeline gives it the height the user wants;
// a resized window keeps it, and so does the next run.
TEST(MainWindow, TimelineHeightFollowsTheHandleAndIsKept) {
    // A height left by an earlier run would replace the 180 expected below.
    QSettings().remove(QStringLiteral("layout/timelineHeight"));
    {
        MainWindow window;
        window.show();
        QApplication::processEvents();
        EditorRoot* root = window.editorRoot();
        rigwell::TimelineSplitter* splitter = root->timelineSplitter();
        ASSERT_TRUE(splitter);
        EXPECT_EQ(root->timelineStrip()->height(), 180);
        // The handle dragged up 150 px, as the pointer does it.
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        // QSplitterHandle ignores a move unless the left button is among the buttons held, so the
        // event is built by hand with LeftButton in that argument.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip - QPoint(0, 150)), handle->mapToGlobal(QPointF(grip - QPoint(0, 150))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(0, 150));
        QApplication::processEvents();
        // 180 at the start plus the 150 px dragged gives 330.
        EXPECT_EQ(root->timelineStrip()->height(), 330);
        // More rows in view: the strip area grew with it.
        EXPECT_GT(root->timeline()->stripArea()->height(), 250);
        const int extra = window.height() - window.centralWidget()->height();
        window.resize(1200, 760 + extra);
        QApplication::processEvents();
        EXPECT_EQ(root->timelineStrip()->height(), 330);
        // Never so tall that the editing row loses its least height, nor below the timeline's own.
        splitter->setTimelineHeight(5000);
        EXPECT_EQ(root->leftColumn()->height(), rigwell::TimelineSplitter::kMinEditingHeight);
        splitter->setTimelineHeight(20);
        EXPECT_EQ(root->timelineStrip()->height(), rigwell::TimelineSplitter::kMinTimelineHeight);
        // This is the last height set, and so the one the next window must come up with. The
        // closing brace destroys the first window before `next` is built.
        splitter->setTimelineHeight(300);
    }
    MainWindow next;
    next.show();
    QApplication::processEvents();
    EXPECT_EQ(next.editorRoot()->timelineStrip()->height(), 300);
    // Leaves no stored height behind for tests that expect 180.
    QSettings().remove(QStringLiteral("layout/timelineHeight"));
}

// Collapsing a bone in the bone tree hides its children's timeline rows.
TEST(MainWindow, TimelineRowsFollowTheBoneTreesCollapse) {
    MainWindow window;
    rigwell::Stores& s = window.stores();
    rigwell::Bone root;
    root.name = "root";
    const rigwell::BoneId rootId = s.skeleton.addBone(root).id;
    rigwell::Bone child;
    child.name = "child";
    child.parentId = rootId;
    s.skeleton.addBone(child);
    // This bone has no parent, so it stays visible when the root is collapsed: three rows become
    // two, not one.
    s.skeleton.addBone(rigwell::Bone{});
    window.show();
    QApplication::processEvents();
    auto* panel = window.findChild<rigwell::BonesPanel*>();
    ASSERT_TRUE(panel);
    rigwell::TimelineStrip* strip = window.editorRoot()->timeline()->strip();
    EXPECT_EQ(strip->rows().size(), 3u);
    panel->toggleCollapsed(rootId);
    ASSERT_EQ(strip->rows().size(), 2u);
    EXPECT_EQ(strip->rows()[0].target, rootId);
    // The child was added right after the root, so rootId + 1 is taken as its id; the second row
    // must be the unparented bone.
    EXPECT_NE(strip->rows()[1].target, rootId + 1);
    panel->toggleCollapsed(rootId);
    EXPECT_EQ(strip->rows().size(), 3u);
}

TEST(MainWindow, StartsAtItsInitialSizeAndCannotShrinkBelowTheMinimum) {
    MainWindow window;
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.windowTitle(), "Untitled[*] - Rigwell");
    // Its first size, on screens of every size: SideColumnsTest.cpp.
    window.resize(600, 400);
    QApplication::processEvents();
    // The request for 600 x 400 is below the minimum, which is checked on the inner area rather
    // than on the window's frame.
    EXPECT_GE(window.centralWidget()->width(), 1200);
    EXPECT_GE(window.centralWidget()->height(), 760);
    EXPECT_FALSE(window.acceptDrops());
}

TEST(MainWindow, TitleFollowsTheProjectPathAndReloadResetsIt) {
    MainWindow window;
    window.stores().editor.setCurrentProjectPath(std::string("C:\\anim\\walk.json"));
    EXPECT_EQ(window.windowTitle(), "walk.json[*] - Rigwell");
    // The counter is set directly to a value other than 0, so that the 0 expected after
    // reloadEditor shows a real reset.
    rigwell::StoreAccess::assign(window.stores().skeleton, [](rigwell::SkeletonFields& s) { s.boneIdCounter = 7; });
    window.reloadEditor();
    EXPECT_EQ(window.windowTitle(), "Untitled[*] - Rigwell");
    EXPECT_EQ(window.stores().skeleton.state().boneIdCounter, 0);
    EXPECT_FALSE(window.stores().editor.state().currentProjectPath.has_value());
}

}  // namespace
