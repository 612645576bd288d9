/*
 * Shows a real main window and checks the place of its strips and columns, its opening title and
 * size, and what a reload resets. After a show or resize the tests run the event loop, because
 * widget sizes are final only once Qt has delivered the layout events. Rectangles are taken
 * relative to the editor root, so a menu bar above it does not shift them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "support/StoreAccess.h"
#include "app/EditorRoot.h"
#include "app/MainWindow.h"
#include "model/Stores.h"

using rigwell::EditorRoot;
using rigwell::MainWindow;

namespace {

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
    window.resize(w, h + extra);
    QApplication::processEvents();
    EditorRoot* root = window.editorRoot();
    ASSERT_EQ(root->size(), QSize(w, h));

    const auto rect = [root](QWidget* widget) { return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size()); };
    EXPECT_EQ(rect(root->toolbarStrip()), QRect(0, 0, w, 48));
    // The middle row gets what the strips leave: 48 + 180 + 22 = 250. At 1600 x 1000 it is 750
    // high and ends at 798, where the timeline begins (1000 - 202).
    EXPECT_EQ(rect(root->leftColumn()), QRect(0, 48, 250, h - 250));
    EXPECT_EQ(rect(root->viewportArea()), QRect(250, 48, w - 500, h - 250));
    EXPECT_EQ(rect(root->rightColumn()), QRect(w - 250, 48, 250, h - 250));
    EXPECT_EQ(rect(root->timelineStrip()), QRect(0, h - 202, w, 180));
    EXPECT_EQ(rect(root->statusBarStrip()), QRect(0, h - 22, w, 22));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutGeometry, ::testing::Values(Geometry{1600, 1000}, Geometry{1200, 760}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(MainWindow, StartsAtItsInitialSizeAndCannotShrinkBelowTheMinimum) {
    MainWindow window;
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.windowTitle(), "Untitled[*] - Rigwell");
    EXPECT_EQ(window.centralWidget()->size(), QSize(1600, 1000));
    // Asks for less than the minimum; the inner area must stay at 1200 x 760 or more.
    window.resize(600, 400);
    QApplication::processEvents();
    EXPECT_GE(window.centralWidget()->width(), 1200);
    EXPECT_GE(window.centralWidget()->height(), 760);
    EXPECT_FALSE(window.acceptDrops());
}

TEST(MainWindow, TitleFollowsTheProjectPathAndReloadResetsIt) {
    MainWindow window;
    window.stores().editor.setCurrentProjectPath(std::string("C:\\anim\\walk.json"));
    EXPECT_EQ(window.windowTitle(), "walk.json[*] - Rigwell");
    // A counter away from zero makes the reset by the reload visible.
    rigwell::StoreAccess::assign(window.stores().skeleton, [](rigwell::SkeletonFields& s) { s.boneIdCounter = 7; });
    window.reloadEditor();
    EXPECT_EQ(window.windowTitle(), "Untitled[*] - Rigwell");
    EXPECT_EQ(window.stores().skeleton.state().boneIdCounter, 0);
    EXPECT_FALSE(window.stores().editor.state().currentProjectPath.has_value());
}

}  // namespace
