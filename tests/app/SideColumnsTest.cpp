// The side columns at the window's least size: the bone tree keeps room for
// a real rig, every panel can be opened and shows its content, folds and
// heights come back in the next run; and the first window fits its screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QSettings>
#include <QTest>

#include "app/AppInfo.h"
#include "app/EditorRoot.h"
#include "app/MainWindow.h"
#include "app/PanelStack.h"
#include "app/WindowFit.h"
#include "model/Stores.h"
#include "views/panels/BonesPanel.h"
#include "views/panels/BonesPanelRow.h"
#include "views/panels/PanelHeader.h"

namespace rigwell {
namespace {

TEST(WindowFit, TheFirstSizeFitsTheScreenButNeverGoesBelowTheMinimum) {
    struct Case {
        QSize available;
        QSize expected;
    };
    // 1600 x 1000 inside, a 21 px menu bar on top; the frame takes 16 x 48.
    const QSize wanted(1600, 1021);
    const QSize minimum(1200, 781);
    const std::vector<Case> cases = {
        {{2560, 1440}, {1600, 1021}},
        {{1920, 1080}, {1600, 1021}},
        {{1920, 1040}, {1600, 992}},   // a task bar takes 40 px
        {{1440, 900}, {1424, 852}},
        {{1366, 768}, {1350, 781}},    // as low as the minimum allows
        {{1280, 720}, {1264, 781}},
        {{800, 600}, {1200, 781}},     // smaller than the minimum: the minimum
        {{}, {1600, 1021}},            // no screen known: as asked
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittedWindowSize(wanted, minimum, c.available), c.expected)
            << c.available.width() << " x " << c.available.height();
}

// The first size of the real window on the screen the tests run on.
TEST(WindowFit, TheWindowOpensInsideItsScreen) {
    MainWindow window;
    window.show();
    QApplication::processEvents();
    const QSize available = window.screen()->availableGeometry().size();
    const QSize inner = window.centralWidget()->size();
    EXPECT_GE(inner.width(), appinfo::kMinimumWidth);
    EXPECT_GE(inner.height(), appinfo::kMinimumHeight);
    const int menu = window.height() - inner.height();
    const QSize initial(appinfo::kInitialWidth, appinfo::kInitialHeight);
    if (available.width() >= initial.width() + kWindowFrameAllowance.width() &&
        available.height() >= initial.height() + menu + kWindowFrameAllowance.height()) {
        EXPECT_EQ(inner, initial);
    } else if (available.width() >= appinfo::kMinimumWidth + kWindowFrameAllowance.width() &&
               available.height() >= appinfo::kMinimumHeight + menu + kWindowFrameAllowance.height()) {
        EXPECT_LE(window.width() + kWindowFrameAllowance.width(), available.width());
        EXPECT_LE(window.height() + kWindowFrameAllowance.height(), available.height());
    } else {
        // The screen is smaller than the least window: the least window.
        EXPECT_EQ(inner, QSize(appinfo::kMinimumWidth, appinfo::kMinimumHeight));
    }
}

void forgetLayout() {
    QSettings settings;
    settings.remove(QStringLiteral("layout/leftColumn"));
    settings.remove(QStringLiteral("layout/rightColumn"));
}

// A window whose inner area is 1200 x 760, with a rig of 30 bones.
class SmallWindow : public ::testing::Test {
protected:
    SmallWindow() {
        forgetLayout();
        window = std::make_unique<MainWindow>();
        Stores& s = window->stores();
        std::optional<BoneId> parent;
        for (int i = 0; i < 30; ++i) {
            Bone bone;
            bone.name = "bone " + std::to_string(i);
            bone.parentId = i % 3 == 0 ? std::nullopt : parent;
            parent = s.skeleton.addBone(bone).id;
        }
        window->show();
        QApplication::processEvents();
        const int extra = window->height() - window->centralWidget()->height();
        window->resize(1200, 760 + extra);
        QApplication::processEvents();
        root = window->editorRoot();
    }
    ~SmallWindow() override { forgetLayout(); }

    int boneRowHeight() const {
        const auto rows = root->bonesPanelArea()->findChildren<BonesPanelRow*>();
        return rows.isEmpty() ? 0 : rows.front()->height();
    }
    // How many bone rows the tree's area has room for under its header.
    int boneRowsInView() const {
        const auto* header = root->bonesPanelArea()->findChild<PanelHeader*>();
        const int row = boneRowHeight();
        if (!header || row <= 0) return 0;
        PanelStack* left = root->leftPanels();
        return (left->section(left->indexOf(QStringLiteral("bones")))->height() - header->height()) / row;
    }
    static bool insideColumn(QWidget* panel, QWidget* column) {
        const QRect rect(panel->mapTo(column, QPoint(0, 0)), panel->size());
        return column->rect().contains(rect) && panel->isVisible();
    }
    static int headerHeight(QWidget* panel) {
        const auto* header = panel->findChild<PanelHeader*>();
        return header ? header->mapTo(panel, QPoint(0, header->height())).y() : 0;
    }

    std::unique_ptr<MainWindow> window;
    EditorRoot* root = nullptr;
};

TEST_F(SmallWindow, TheBoneTreeShowsARealRig) {
    ASSERT_EQ(root->size(), QSize(1200, 760));
    ASSERT_GT(boneRowHeight(), 0);
    EXPECT_GE(boneRowsInView(), 8);
    // Every panel of both columns lies inside its column, its header in view.
    for (PanelStack* stack : {root->leftPanels(), root->rightPanels()}) {
        QWidget* column = stack == root->leftPanels() ? root->leftColumn() : root->rightColumn();
        for (int i = 0; i < stack->panelCount(); ++i) {
            EXPECT_TRUE(insideColumn(stack->section(i), column)) << stack->objectName().toStdString() << " " << i;
            EXPECT_GE(stack->section(i)->height(), headerHeight(stack->panel(i))) << i;
        }
    }
}

// Each panel opens with a click on its chevron or its header and shows room
// under its header; the bone tree keeps some rows meanwhile; folding gives
// the room back.
TEST_F(SmallWindow, EveryPanelOpensAndFoldsWithinTheColumn) {
    const int treeAtFirst = boneRowsInView();
    for (PanelStack* stack : {root->leftPanels(), root->rightPanels()}) {
        QWidget* column = stack == root->leftPanels() ? root->leftColumn() : root->rightColumn();
        ASSERT_GE(stack->panelCount(), 4);
        for (int i = 0; i < stack->panelCount(); ++i) {
            const std::string name = stack->objectName().toStdString() + " " + std::to_string(i);
            QWidget* panel = stack->panel(i);
            ASSERT_NE(stack->foldButton(i), nullptr) << name;
            if (stack->isFolded(i)) QTest::mouseClick(stack->foldButton(i), Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_FALSE(stack->isFolded(i)) << name;
            EXPECT_TRUE(insideColumn(stack->section(i), column)) << name;
            // Its content in view: all it asks for, or a good part of it.
            EXPECT_GE(stack->section(i)->height(), std::min(panel->sizeHint().height(), headerHeight(panel) + 80))
                << name;
            EXPECT_GE(boneRowsInView(), 3) << name;
            // A click on the header folds it: its height is its header's.
            auto* header = panel->findChild<PanelHeader*>();
            ASSERT_NE(header, nullptr) << name;
            QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, header->height() / 2));
            QApplication::processEvents();
            EXPECT_TRUE(stack->isFolded(i)) << name;
            EXPECT_EQ(stack->section(i)->height(), headerHeight(panel)) << name;
            EXPECT_TRUE(insideColumn(stack->section(i), column)) << name;
            if (panel == root->bonesPanelArea()) {
                // The tree folds too; it is opened again for the rest.
                EXPECT_EQ(boneRowsInView(), 0) << name;
                QTest::mouseClick(stack->foldButton(i), Qt::LeftButton);
                QApplication::processEvents();
                EXPECT_GE(boneRowsInView(), 3) << name;
            }
        }
    }
    // With everything else folded the tree has more room than at first.
    EXPECT_GT(boneRowsInView(), treeAtFirst);
}

TEST_F(SmallWindow, FoldsAndHeightsComeBackInTheNextRun) {
    PanelStack* left = root->leftPanels();
    const int slots = left->indexOf(QStringLiteral("slots"));
    const int skins = left->indexOf(QStringLiteral("skins"));
    ASSERT_GE(slots, 0);
    ASSERT_GE(skins, 0);
    const bool skinsWasFolded = left->isFolded(skins);
    QTest::mouseClick(left->foldButton(slots), Qt::LeftButton);
    QTest::mouseClick(left->foldButton(skins), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(left->isFolded(slots));
    ASSERT_NE(left->isFolded(skins), skinsWasFolded);
    const int skinsHeight = left->section(skins)->height();
    const int treeHeight = left->section(0)->height();
    window.reset();

    MainWindow next;
    next.show();
    QApplication::processEvents();
    const int extra = next.height() - next.centralWidget()->height();
    next.resize(1200, 760 + extra);
    QApplication::processEvents();
    PanelStack* again = next.editorRoot()->leftPanels();
    EXPECT_TRUE(again->isFolded(slots));
    EXPECT_EQ(again->isFolded(skins), !skinsWasFolded);
    EXPECT_EQ(again->section(skins)->height(), skinsHeight);
    EXPECT_EQ(again->section(0)->height(), treeHeight);
}

}  // namespace
}  // namespace rigwell
