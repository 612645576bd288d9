// Side-column panels whose content comes after the first layout (a project
// opened, a bone chosen): an open panel grows to show it, within its share
// of the column and never below the bone tree's rows; a height the person
// set with a handle stays as it was, in this run and the next.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <functional>
#include <QListWidget>
#include <QSettings>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTest>

#include "app/EditorRoot.h"
#include "app/MainWindow.h"
#include "app/PanelStack.h"
#include "host/HostServices.h"
#include "io/ProjectFile.h"
#include "model/Events.h"
#include "model/IkEditing.h"
#include "model/Stores.h"
#include "support/DeferredScriptedDesktop.h"
#include "support/WaitUntil.h"
#include "views/panels/BonesPanelRow.h"
#include "views/panels/DrawOrderPanel.h"
#include "views/panels/EventsPanel.h"
#include "views/panels/IkPanel.h"
#include "views/panels/PanelHeader.h"
#include "views/panels/SkinsPanel.h"

namespace rigwell {
namespace {

using rigwell::testing::waitUntil;

void forgetLayout() {
    QSettings settings;
    settings.remove(QStringLiteral("layout/leftColumn"));
    settings.remove(QStringLiteral("layout/rightColumn"));
}

// A rig of `legs` two-bone legs under one root, each with its own target
// and an IK constraint bending it towards the target.
std::string rigWithLegs(int legs) {
    Stores stores;
    Bone root;
    root.name = "root";
    const BoneId rootId = stores.skeleton.addBone(root).id;
    for (int i = 0; i < legs; ++i) {
        Bone thigh;
        thigh.name = "thigh " + std::to_string(i);
        thigh.parentId = rootId;
        thigh.length = 40;
        const BoneId thighId = stores.skeleton.addBone(thigh).id;
        Bone shin = thigh;
        shin.name = "shin " + std::to_string(i);
        shin.parentId = thighId;
        shin.x = 40;
        const BoneId shinId = stores.skeleton.addBone(shin).id;
        Bone target;
        target.name = "foot target " + std::to_string(i);
        target.parentId = rootId;
        target.y = 80;
        const BoneId targetId = stores.skeleton.addBone(target).id;
        const auto made = createIkConstraint(stores, {thighId, shinId}, targetId);
        EXPECT_TRUE(made) << made.error();
    }
    EXPECT_EQ(stores.skeleton.state().ikConstraints.size(), static_cast<std::size_t>(legs));
    return projectText(stores);
}

// A window whose inner area is 1200 x 760, its layout not kept from before
// unless the test keeps it.
class ContentAfterLayout : public ::testing::Test {
protected:
    ContentAfterLayout() {
        forgetLayout();
        openWindow();
    }
    ~ContentAfterLayout() override { forgetLayout(); }

    void openWindow() {
        window = std::make_unique<MainWindow>();
        window->host().setDesktop(std::make_unique<rigwell::testing::DeferredScriptedDesktop>(script));
        window->show();
        QApplication::processEvents();
        const int extra = window->height() - window->centralWidget()->height();
        window->resize(1200, 760 + extra);
        QApplication::processEvents();
        root = window->editorRoot();
        ASSERT_EQ(root->size(), QSize(1200, 760));
    }

    void open(const std::string& text) {
        const QString path = dir.filePath(QStringLiteral("rig.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        window->startUp(path.toStdString());
        ASSERT_TRUE(waitUntil(
            [&] { return window->stores().editor.state().currentProjectPath == path.toStdString(); }));
        // The columns settle on what the project shows.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    PanelStack* right() const { return root->rightPanels(); }
    int ik() const { return right()->indexOf(QStringLiteral("ik")); }
    IkPanel* ikPanel() const { return root->findChild<IkPanel*>(); }

    int ikRowsInView() const { return rowsInView(ikPanel()->list(), right()->section(ik())); }
    // Rows of a panel's list whose whole height is in view: inside the
    // list's viewport and inside the part of the column its section shows.
    static int rowsInView(QListWidget* list, QWidget* section) {
        if (!list->isVisible()) return 0;
        int shown = 0;
        for (int row = 0; row < list->count(); ++row) {
            const QRect inList = list->visualItemRect(list->item(row));
            if (inList.top() < 0 || inList.bottom() > list->viewport()->height() - 1) continue;
            const int top = list->viewport()->mapTo(section, inList.topLeft()).y();
            if (top >= 0 && top + inList.height() <= section->height()) ++shown;
        }
        return shown;
    }
    int boneRowsInView() const {
        PanelStack* left = root->leftPanels();
        const auto* header = root->bonesPanelArea()->findChild<PanelHeader*>();
        return (left->section(left->indexOf(QStringLiteral("bones")))->height() - header->height()) /
               BonesPanelRow::preferredHeight();
    }

    // Drags the handle above the section by `dy`, as the person would.
    void dragHandleAbove(PanelStack* stack, int index, int dy) {
        QSplitterHandle* handle = stack->handle(index);
        ASSERT_NE(handle, nullptr);
        const QPoint at = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, dy)), QPointF(handle->mapToGlobal(at + QPoint(0, dy))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(0, dy));
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    std::shared_ptr<rigwell::testing::DesktopScript> script = std::make_shared<rigwell::testing::DesktopScript>();
    std::unique_ptr<MainWindow> window;
    EditorRoot* root = nullptr;
};

TEST_F(ContentAfterLayout, TheIkPanelGrowsForTheConstraintsOfAnOpenedProject) {
    struct Case {
        int constraints;
        int rowsInView;  // at least
    };
    // Three fit whole; a long list gets the panel's share and scrolls.
    const std::vector<Case> cases = {{1, 1}, {3, 3}, {12, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constraints);
        forgetLayout();
        openWindow();
        ASSERT_GE(ik(), 0);
        ASSERT_FALSE(right()->isFolded(ik()));
        const int before = right()->section(ik())->height();
        open(rigWithLegs(c.constraints));
        ASSERT_EQ(ikPanel()->list()->count(), c.constraints);
        EXPECT_GE(ikRowsInView(), c.rowsInView);
        EXPECT_GT(right()->section(ik())->height(), before);
        // Within its share: the column keeps room for the properties.
        EXPECT_LE(right()->section(ik())->height(), right()->height() / 2);
        EXPECT_GE(boneRowsInView(), 8);
    }
}

// Made taller by hand in a taller window, the panel's room beyond its
// header, message and fields all goes to a long list, which is no longer
// held to a few rows.
TEST_F(ContentAfterLayout, ALongIkListUsesThePanelsRoom) {
    const int extra = window->height() - window->centralWidget()->height();
    window->resize(1200, 1000 + extra);
    QApplication::processEvents();
    open(rigWithLegs(30));
    const int rowsBefore = ikRowsInView();
    dragHandleAbove(right(), ik(), -300);
    IkPanel* panel = ikPanel();
    ASSERT_EQ(panel->height(), right()->section(ik())->height());
    int others = 0;
    for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != panel->list() && child->isVisible()) others += child->height();
    EXPECT_EQ(panel->list()->height(), panel->height() - others);
    EXPECT_GT(panel->list()->height(), 110);
    EXPECT_GE(ikRowsInView(), rowsBefore + 5);
}

// A rig with slots, skins and events: whichever list panel is open when the
// project comes grows to show its rows.
std::string rigWithLists() {
    Stores stores;
    Bone root;
    root.name = "root";
    const BoneId rootId = stores.skeleton.addBone(root).id;
    for (int i = 0; i < 8; ++i) stores.slots.addSlot(rootId, "slot " + std::to_string(i));
    for (int i = 0; i < 3; ++i) stores.slots.addAttachmentSkin("skin " + std::to_string(i));
    for (int i = 0; i < 4; ++i) {
        EventDefinition event;
        event.name = "event " + std::to_string(i);
        stores.animation.addEventDefinition(event);
    }
    return projectText(stores);
}

TEST_F(ContentAfterLayout, AnOpenListPanelGrowsForTheProjectsRows) {
    struct Case {
        const char* column;
        const char* id;
        std::function<QListWidget*(EditorRoot*)> list;
        int rows;  // in the project
        int rowsInView;  // at least
    };
    const std::vector<Case> cases = {
        {"left", "drawOrder", [](EditorRoot* r) { return r->findChild<DrawOrderPanel*>()->list(); }, 8, 6},
        {"left", "skins", [](EditorRoot* r) { return r->findChild<SkinsPanel*>()->list(); }, 4, 4},
        {"right", "events", [](EditorRoot* r) { return r->findChild<EventsPanel*>()->list(); }, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        forgetLayout();
        openWindow();
        PanelStack* stack = std::string(c.column) == "left" ? root->leftPanels() : root->rightPanels();
        const int index = stack->indexOf(QString::fromLatin1(c.id));
        ASSERT_GE(index, 0);
        if (stack->isFolded(index)) QTest::mouseClick(stack->foldButton(index), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_FALSE(stack->isFolded(index));
        const int before = stack->section(index)->height();
        open(rigWithLists());
        QListWidget* list = c.list(root);
        ASSERT_EQ(list->count(), c.rows);
        EXPECT_GE(rowsInView(list, stack->section(index)), c.rowsInView) << "opened at " << before;
        EXPECT_LE(stack->section(index)->height(), stack->height() / 2);
        EXPECT_GE(boneRowsInView(), 8);
    }
}

TEST_F(ContentAfterLayout, TheBoneTreeKeepsItsRowsWhenThePanelsUnderItGrow) {
    // The panels under the tree opened, each asking for a long list.
    PanelStack* left = root->leftPanels();
    for (int i = 1; i < left->panelCount(); ++i)
        if (left->isFolded(i)) QTest::mouseClick(left->foldButton(i), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_GE(boneRowsInView(), 8);
    open(rigWithLegs(12));
    EXPECT_GE(boneRowsInView(), 8);
    const int draw = left->indexOf(QStringLiteral("drawOrder"));
    ASSERT_GE(draw, 0);
    for (int i = 0; i < left->panelCount(); ++i) {
        const QRect shown(left->section(i)->mapTo(root->leftColumn(), QPoint(0, 0)), left->section(i)->size());
        EXPECT_TRUE(root->leftColumn()->rect().contains(shown)) << i;
    }
}

TEST_F(ContentAfterLayout, AHeightSetByHandStaysWhenContentComesAndInTheNextRun) {
    const int before = right()->section(ik())->height();
    // The handle over the IK panel, dragged down: the panel made shorter.
    dragHandleAbove(right(), ik(), 30);
    const int dragged = right()->section(ik())->height();
    ASSERT_LT(dragged, before);
    EXPECT_TRUE(right()->isSizedByHand(ik()));
    open(rigWithLegs(3));
    EXPECT_EQ(right()->section(ik())->height(), dragged);
    EXPECT_LT(ikRowsInView(), 3) << "the short height was the person's choice";

    window.reset();
    openWindow();
    EXPECT_TRUE(right()->isSizedByHand(ik()));
    EXPECT_EQ(right()->section(ik())->height(), dragged);
    open(rigWithLegs(3));
    EXPECT_EQ(right()->section(ik())->height(), dragged);
}

}  // namespace
}  // namespace rigwell
