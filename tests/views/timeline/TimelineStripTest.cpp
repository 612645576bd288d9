#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "model/KeyEditing.h"
#include "model/Stores.h"
#include "model/TimelineEditing.h"
#include "views/timeline/TimelineStrip.h"
#include "support/KeyRefs.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::boneKeys;
using testing::makeBone;

AudioLaneInfo loadedAudio() {
    AudioLaneInfo lane;
    lane.enabled = true;
    return lane;
}


// Three bones on a 1000 px strip of 60 frames (872/60 px a frame from x 128). Rows are
// centred at y 34, 62 and 90. The hip is keyed at 0 and 30, the arm at 10.
class StripPointer : public ::testing::Test {
protected:
    StripPointer() {
        hip = s.skeleton.addBone(makeBone(0, "hip", 5)).id;
        arm = s.skeleton.addBone(makeBone(0, "arm")).id;
        leg = s.skeleton.addBone(makeBone(0, "leg")).id;
        s.skeleton.saveSetupPose();
        key(hip, 0, 0);
        key(hip, 30, 300);
        key(arm, 10, 0);
        s.animation.setFrame(0);

        window.resize(1000, 300);
        strip = new TimelineStrip(s, &window);
        strip->fitWidth(1000);
        field = new QLineEdit(&window);
        field->setGeometry(10, 250, 100, 24);
        button = new QPushButton(QStringLiteral("focus"), &window);
        button->setGeometry(200, 250, 100, 24);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
    }

    void key(BoneId bone, int frame, double x) {
        s.animation.setFrame(frame);
        s.animation.insertKeyframe(bone, Keyframe(BonePose{x, 0, 0, 1, 1}));
    }

    static double frameX(double frame) { return 128 + frame * 872.0 / 60; }
    bool hasKey(BoneId bone, int frame) const { return testing::hasBoneKey(s.animation, bone, frame); }
    int frame() const { return s.animation.state().frame; }

    void press(QPointF at, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(strip, b, {}, at.toPoint()); }
    void release(QPointF at, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(strip, b, {}, at.toPoint()); }
    void doubleClick(QPointF at) {
        press(at);
        release(at);
        QTest::mouseDClick(strip, Qt::LeftButton, {}, at.toPoint());
        release(at);
    }
    // Opens the key's menu (when over a key) and leaves it open.
    void openMenu(QPointF at) {
        if (strip->keyMenu()) strip->keyMenu()->hide();
        press(at, Qt::RightButton);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at.toPoint(), strip->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(strip, &menu);
        release(at, Qt::RightButton);
    }
    // Chooses the item of the open key menu; false when no menu is open.
    bool choose(const QString& item) {
        QMenu* menu = strip->keyMenu();
        if (!menu || !menu->isVisible()) return false;
        for (QAction* action : menu->actions()) {
            if (action->text() != item) continue;
            menu->hide();
            action->trigger();
            return true;
        }
        ADD_FAILURE() << "no menu item " << item.toStdString();
        return false;
    }
    // A right-click on a key and Delete Key from its menu.
    void rightClick(QPointF at) {
        openMenu(at);
        choose("Delete Key");
    }
    void hover(QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
    }
    void drag(QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
    }
    std::size_t undoSteps() const { return s.history.state().past.size(); }

    Stores s;
    BoneId hip = 0, arm = 0, leg = 0;
    QWidget window;
    TimelineStrip* strip = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(StripPointer, PressSelectsTheRowAndMovesThePlayhead) {
    press({frameX(30), 62});
    release({frameX(30), 62});
    EXPECT_EQ(s.editor.state().selectedBoneIds, std::vector<BoneId>{arm});
    EXPECT_EQ(frame(), 30);

    // The far right of the ruler: the last frame, and the selection kept.
    s.editor.selectBone(arm);
    press({999, 5});
    release({999, 5});
    EXPECT_EQ(s.editor.state().selectedBoneId, arm);
    EXPECT_EQ(s.editor.state().selectedBoneIds, std::vector<BoneId>{arm});
    EXPECT_EQ(frame(), 60);

    // The label column only selects.
    press({60, 90});
    release({60, 90});
    EXPECT_EQ(s.editor.state().selectedBoneId, leg);
    EXPECT_EQ(frame(), 60);
}

TEST_F(StripPointer, RulerDragPosesInAnimateModeUntilReleased) {
    s.editor.setMode(EditorMode::Animate);
    s.animation.setFrame(7);
    press({119, 34});  // the label column: select only
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::None);
    release({119, 34});
    press({120, 10});  // the frame-0 tick, right at the column's edge
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::Playhead);
    EXPECT_EQ(frame(), 0);
    drag({frameX(15), 10});
    EXPECT_EQ(frame(), 15);
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->x, 150);
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(hip)->x, 5);  // the document keeps the setup pose
    drag({1200, 10});  // off the surface: the pointer no longer scrubs
    EXPECT_EQ(frame(), 15);
    release({1200, 10});
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::None);
    hover({frameX(25), 10});
    EXPECT_EQ(frame(), 15);
}

TEST_F(StripPointer, ScrubbingInSetupModeLeavesThePose) {
    press({frameX(15), 10});
    drag({frameX(20), 10});
    release({frameX(20), 10});
    EXPECT_EQ(frame(), 20);
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->x, 5);
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(hip)->x, 5);
}

TEST_F(StripPointer, DoubleClickDeletesAsItsOwnUndoStep) {
    setAnimationFps(s, 30);
    const std::size_t steps = undoSteps();

    doubleClick({frameX(30) + 3, 34 + 2});
    EXPECT_FALSE(hasKey(hip, 30));
    EXPECT_EQ(frame(), 30);  // the first press moved the playhead
    EXPECT_EQ(undoSteps(), steps + 1);

    // Undo brings the key back and leaves the change before it.
    s.history.undo();
    EXPECT_TRUE(hasKey(hip, 30));
    EXPECT_EQ(s.animation.state().fps, 30);
    s.history.redo();
    EXPECT_FALSE(hasKey(hip, 30));
}

TEST_F(StripPointer, DoubleClickAwayFromKeysOnlyScrubs) {
    doubleClick({frameX(20), 34});
    EXPECT_TRUE(hasKey(hip, 0));
    EXPECT_TRUE(hasKey(hip, 30));
    EXPECT_EQ(frame(), 20);
}

TEST_F(StripPointer, RightClickDeletesAsItsOwnUndoStep) {
    setAnimationFps(s, 30);
    const std::size_t steps = undoSteps();

    rightClick({frameX(10), 62});
    EXPECT_FALSE(hasKey(arm, 10));
    EXPECT_EQ(undoSteps(), steps + 1);

    s.history.undo();
    EXPECT_TRUE(hasKey(arm, 10));
    EXPECT_EQ(s.animation.state().fps, 30);  // the change before stays
}

TEST_F(StripPointer, KeyMenuSetsTheEaseAsOneUndoStep) {
    s.history.clearHistory();
    struct Case {
        const char* item;
        KeyCurve curve;
    };
    for (const Case& c : {Case{"Stepped", KeyCurve::stepped()}, Case{"Ease In", KeyCurve::bezier(0.42, 0, 1, 1)},
                          Case{"Ease Out", KeyCurve::bezier(0, 0, 0.58, 1)},
                          Case{"Ease In-Out", KeyCurve::bezier(0.42, 0, 0.58, 1)}, Case{"Linear", KeyCurve::linear()}}) {
        const std::size_t steps = undoSteps();
        openMenu({frameX(10), 62});
        ASSERT_TRUE(choose(c.item)) << c.item;
        EXPECT_EQ(testing::boneKeyAt(s.animation, arm, 10)->curve, c.curve) << c.item;
        EXPECT_EQ(undoSteps(), steps + 1) << c.item;
    }
    // Choosing the ease the key has already takes no step.
    const std::size_t steps = undoSteps();
    openMenu({frameX(10), 62});
    ASSERT_TRUE(choose("Linear"));
    EXPECT_EQ(undoSteps(), steps);
    s.history.undo();
    EXPECT_EQ(testing::boneKeyAt(s.animation, arm, 10)->curve, KeyCurve::bezier(0.42, 0, 0.58, 1));
}

TEST_F(StripPointer, RightClickAwayFromKeysTakesNoStep) {
    const std::size_t steps = undoSteps();
    openMenu({frameX(40), 62});
    EXPECT_FALSE(strip->keyMenu() && strip->keyMenu()->isVisible());
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(hasKey(arm, 10));
}

TEST_F(StripPointer, DeletionKeysDeleteTheHoveredKeyframe) {
    struct Press {
        const char* name;
        std::function<void(QWidget*)> send;
    };
    const Press presses[] = {
        {"x", [](QWidget* w) { QTest::keyClick(w, 'x'); }},
        {"X", [](QWidget* w) { QTest::keyClick(w, 'X'); }},
        {"Delete", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Delete); }},
    };
    for (const Press& p : presses) {
        key(hip, 30, 300);
        s.history.clearHistory();
        hover({frameX(30), 34});
        ASSERT_EQ(strip->hoveredKeys(), boneKeys({{hip, 30}})) << p.name;
        p.send(QApplication::focusWidget() ? QApplication::focusWidget() : &window);
        EXPECT_FALSE(hasKey(hip, 30)) << p.name;
        EXPECT_TRUE(hasKey(hip, 0)) << p.name;
        EXPECT_EQ(undoSteps(), 1u) << p.name;
        s.history.undo();  // brings back that key and nothing else
        EXPECT_TRUE(hasKey(hip, 30)) << p.name;
        EXPECT_TRUE(hasKey(hip, 0)) << p.name;
        s.history.redo();
    }
}

// In animate mode the bone leaves the deleted pose at once, whichever way
// the key goes, as it would on a change of frame.
TEST_F(StripPointer, DeletingAKeyframeInAnimateModePosesTheBonesAgain) {
    struct Way {
        const char* name;
        std::function<void()> remove;
    };
    const Way ways[] = {
        {"double click", [&] { doubleClick({frameX(30) + 3, 34 + 2}); }},
        {"right click", [&] { rightClick({frameX(30), 34}); }},
        {"hover and x",
         [&] {
             hover({frameX(30), 34});
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, 'x');
         }},
    };
    s.editor.setMode(EditorMode::Animate);
    for (const Way& way : ways) {
        key(hip, 30, 300);
        ASSERT_DOUBLE_EQ(s.pose.findBone(hip)->x, 300) << way.name;
        way.remove();
        EXPECT_FALSE(hasKey(hip, 30)) << way.name;
        EXPECT_EQ(frame(), 30) << way.name;
        EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->x, 0) << way.name;  // held from the key at 0
    }
}

TEST_F(StripPointer, OneKeyPressDeletesOneKeyframe) {
    // Two keys close enough that the pointer between them reaches both.
    key(hip, 31, 310);
    hover({(frameX(30) + frameX(31)) / 2, 34});
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, 'x');
    EXPECT_FALSE(hasKey(hip, 30));
    EXPECT_TRUE(hasKey(hip, 31));
    EXPECT_EQ(strip->hoveredKeys(), boneKeys({{hip, 31}}));
}

TEST_F(StripPointer, KeysTypedIntoATextFieldNeverDelete) {
    hover({frameX(30), 34});
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, 'x');
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_TRUE(hasKey(hip, 30));
    EXPECT_EQ(field->text(), QStringLiteral("x"));
}

TEST_F(StripPointer, LeavingTheStripEndsTheHover) {
    hover({frameX(30), 34});
    EXPECT_EQ(strip->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip, &leave);
    EXPECT_EQ(strip->hoveredKeys(), std::nullopt);
    EXPECT_EQ(strip->cursor().shape(), Qt::ArrowCursor);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, 'x');
    EXPECT_TRUE(hasKey(hip, 30));
}

TEST_F(StripPointer, HoverFollowsThePointer) {
    hover({frameX(10) + 5, 62 - 5});
    EXPECT_EQ(strip->hoveredKeys(), boneKeys({{arm, 10}}));
    EXPECT_EQ(strip->cursor().shape(), Qt::PointingHandCursor);
    hover({frameX(10) + 9, 62});
    EXPECT_EQ(strip->hoveredKeys(), std::nullopt);
    EXPECT_EQ(strip->cursor().shape(), Qt::ArrowCursor);
    // A key deleted elsewhere stops being hovered.
    hover({frameX(10), 62});
    s.animation.deleteKeyframe(arm, 10);
    EXPECT_EQ(strip->hoveredKeys(), std::nullopt);
}

TEST_F(StripPointer, SurfaceGrowsWithTheBones) {
    EXPECT_EQ(strip->size(), QSize(1000, 20 + 3 * 28));
    s.skeleton.addBone(makeBone(0, "tail"));
    EXPECT_EQ(strip->height(), 20 + 4 * 28);
    strip->setAudioLane(loadedAudio());
    EXPECT_EQ(strip->height(), 20 + 36 + 4 * 28);
    // The rows moved down under the audio row.
    hover({frameX(30), 34 + 36});
    EXPECT_EQ(strip->hoveredKeys(), boneKeys({{hip, 30}}));
}

TEST_F(StripPointer, AudioRowPressDragsTheAudioStart) {
    strip->setAudioLane(loadedAudio());
    press({frameX(12), 40});
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::AudioOffset);
    EXPECT_EQ(s.animation.state().audioOffsetFrames, 12);
    EXPECT_EQ(strip->cursor().shape(), Qt::ClosedHandCursor);
    EXPECT_EQ(frame(), 0);  // the playhead stays
    drag({frameX(20), 100});
    EXPECT_EQ(s.animation.state().audioOffsetFrames, 20);
    release({frameX(20), 100});
    EXPECT_EQ(strip->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::None);
}

void dragWith(QWidget* strip, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(strip, &move);
}

TEST_F(StripPointer, ClickShiftClickAndNamesPickKeys) {
    const auto picked = [&] { return s.editor.state().selectedKeys; };
    press({frameX(30), 34});
    release({frameX(30), 34});
    EXPECT_EQ(picked(), boneKeys({{hip, 30}}));
    EXPECT_EQ(frame(), 30);  // the key's pose is shown

    QTest::mouseClick(strip, Qt::LeftButton, Qt::ShiftModifier, QPointF(frameX(10), 62).toPoint());
    EXPECT_EQ(picked(), boneKeys({{hip, 30}, {arm, 10}}));
    QTest::mouseClick(strip, Qt::LeftButton, Qt::ControlModifier, QPointF(frameX(30), 34).toPoint());
    EXPECT_EQ(picked(), boneKeys({{arm, 10}}));

    // A name picks its row's keys; with Shift it adds them.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(40, 34));
    EXPECT_EQ(picked(), boneKeys({{hip, 0}, {hip, 30}}));
    EXPECT_EQ(s.editor.state().selectedBoneId, hip);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 62));
    EXPECT_EQ(picked(), boneKeys({{hip, 0}, {hip, 30}, {arm, 10}}));

    // A click on an empty spot of a row drops them and moves the playhead.
    press({frameX(45), 90});
    release({frameX(45), 90});
    EXPECT_TRUE(picked().empty());
    EXPECT_EQ(frame(), 45);
    EXPECT_EQ(undoSteps(), 0u);  // picking is no edit
}

TEST_F(StripPointer, RubberBandPicksTheKeysInsideAcrossRows) {
    press({frameX(5), 26});
    dragWith(strip, {frameX(20), 50});
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::Band);
    dragWith(strip, {frameX(35), 70});
    release({frameX(35), 70});
    EXPECT_EQ(s.editor.state().selectedKeys, boneKeys({{hip, 30}, {arm, 10}}));
    EXPECT_EQ(frame(), 0);  // a band moves no playhead

    // With Shift the band adds to what is picked.
    QTest::mousePress(strip, Qt::LeftButton, Qt::ShiftModifier, QPointF(frameX(0) + 1, 40).toPoint());
    // The press landed on the hip's key at 0: a toggle, not a band.
    EXPECT_EQ(s.editor.state().selectedKeys, boneKeys({{hip, 0}, {hip, 30}, {arm, 10}}));
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::None);
    release({frameX(0) + 1, 40});
}

TEST_F(StripPointer, DraggingPickedKeysMovesThemAsOneStep) {
    s.editor.setMode(EditorMode::Animate);
    key(arm, 40, 400);
    s.history.clearHistory();
    s.editor.selectKeys(boneKeys({{hip, 30}, {arm, 10}}));
    press({frameX(10), 62});
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::Keys);
    dragWith(strip, {frameX(20), 62});
    EXPECT_TRUE(hasKey(arm, 10));  // nothing moves before the release
    dragWith(strip, {frameX(40), 62});
    release({frameX(40), 62});
    EXPECT_EQ(s.editor.state().selectedKeys, boneKeys({{hip, 60}, {arm, 40}}));
    EXPECT_TRUE(hasKey(hip, 60));
    EXPECT_FALSE(hasKey(hip, 30));
    // The arm's key at 40 was replaced by the one from 10.
    EXPECT_DOUBLE_EQ(testing::boneKeyAt(s.animation, arm, 40)->x, 0);
    EXPECT_EQ(undoSteps(), 1u);
    s.history.undo();
    EXPECT_TRUE(hasKey(hip, 30));
    EXPECT_DOUBLE_EQ(testing::boneKeyAt(s.animation, arm, 40)->x, 400);
}

TEST_F(StripPointer, DeletionKeysRemoveThePickedKeys) {
    s.editor.selectKeys(boneKeys({{hip, 0}, {arm, 10}}));
    hover({frameX(30), 34});  // the hovered key is not the target while keys are picked
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, 'x');
    EXPECT_FALSE(hasKey(hip, 0));
    EXPECT_FALSE(hasKey(arm, 10));
    EXPECT_TRUE(hasKey(hip, 30));
    EXPECT_TRUE(s.editor.state().selectedKeys.empty());
    EXPECT_EQ(undoSteps(), 1u);
}

// 100,000 frames: zooming in and scrolling to the end puts the last frame
// under the pointer; fitting shows it without scrolling.
TEST_F(StripPointer, EveryFrameOfALongTimelineIsReachable) {
    s.animation.setDuration(100'000);
    strip->fitToDuration();
    EXPECT_DOUBLE_EQ(strip->scrollX(), 0);
    EXPECT_EQ(strip->layoutNow().frameAt(999), 100'000);
    EXPECT_LE(strip->layoutNow().frameX(100'000), 1000);

    // Ctrl+wheel zooms in around the pointer.
    for (int i = 0; i < 80; ++i) {
        QWheelEvent wheel(QPointF(500, 10), strip->mapToGlobal(QPointF(500, 10)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip, &wheel);
    }
    const double perFrame = strip->layoutNow().frameWidth();
    EXPECT_GE(perFrame, 8);
    strip->setScrollX(1e12);  // clamped to the end
    const TimelineGeometry g = strip->layoutNow();
    EXPECT_DOUBLE_EQ(strip->scrollX(), g.maxScrollX());
    const double lastX = g.frameX(100'000);
    EXPECT_LT(lastX, 1000);
    press({lastX, 10});
    release({lastX, 10});
    EXPECT_EQ(frame(), 100'000);
    press({lastX - perFrame, 10});
    release({lastX - perFrame, 10});
    EXPECT_EQ(frame(), 99'999);

    // The playhead is kept in view as the frame moves away.
    s.animation.setFrame(10);
    const double x = strip->layoutNow().frameX(10);
    EXPECT_GE(x, 120);
    EXPECT_LE(x, 1000);
}

}  // namespace
}  // namespace rigwell
