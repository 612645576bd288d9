#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "model/Stores.h"
#include "model/TimelineEditing.h"
#include "views/timeline/TimelineStrip.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::makeBone;

AudioLaneInfo loadedAudio() {
    AudioLaneInfo lane;
    lane.enabled = true;
    return lane;
}


// Three bones on a 1000 px strip of 60 frames (880/60 px a frame). Rows are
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

    static double frameX(double frame) { return 120 + frame * 880.0 / 60; }
    bool hasKey(BoneId bone, int frame) const {
        const BoneKeys* keys = s.animation.state().keyframes.find(bone);
        return keys && keys->contains(frame);
    }
    int frame() const { return s.animation.state().frame; }

    void press(QPointF at, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(strip, b, {}, at.toPoint()); }
    void release(QPointF at, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(strip, b, {}, at.toPoint()); }
    void doubleClick(QPointF at) {
        press(at);
        release(at);
        QTest::mouseDClick(strip, Qt::LeftButton, {}, at.toPoint());
        release(at);
    }
    void rightClick(QPointF at) {
        press(at, Qt::RightButton);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at.toPoint(), strip->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(strip, &menu);
        release(at, Qt::RightButton);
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

    // The far right of the ruler: the last frame, and no selection.
    press({999, 5});
    release({999, 5});
    EXPECT_EQ(s.editor.state().selectedBoneId, std::nullopt);
    EXPECT_TRUE(s.editor.state().selectedBoneIds.empty());
    EXPECT_EQ(frame(), 60);

    // The label column only selects.
    press({60, 90});
    release({60, 90});
    EXPECT_EQ(s.editor.state().selectedBoneId, leg);
    EXPECT_EQ(frame(), 60);
}

TEST_F(StripPointer, PlayheadDragPosesInAnimateModeUntilReleased) {
    s.editor.setMode(EditorMode::Animate);
    press({120, 34});  // the label column's edge: select only
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::None);
    release({120, 34});
    press({121, 34});
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::Playhead);
    EXPECT_EQ(frame(), 0);
    drag({frameX(15), 34});
    EXPECT_EQ(frame(), 15);
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(hip)->x, 150);
    drag({1200, 34});  // off the surface: the pointer no longer scrubs
    EXPECT_EQ(frame(), 15);
    release({1200, 34});
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::None);
    hover({frameX(25), 34});
    EXPECT_EQ(frame(), 15);
}

TEST_F(StripPointer, ScrubbingInSetupModeLeavesThePose) {
    press({frameX(15), 34});
    drag({frameX(20), 34});
    release({frameX(20), 34});
    EXPECT_EQ(frame(), 20);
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

TEST_F(StripPointer, RightClickAwayFromKeysTakesNoStep) {
    const std::size_t steps = undoSteps();
    rightClick({frameX(40), 62});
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
        ASSERT_EQ(strip->hoveredKeyframe(), (KeyframeRef{hip, 30})) << p.name;
        p.send(QApplication::focusWidget() ? QApplication::focusWidget() : &window);
        EXPECT_FALSE(hasKey(hip, 30)) << p.name;
        EXPECT_TRUE(hasKey(hip, 0)) << p.name;
        EXPECT_EQ(undoSteps(), 0u) << p.name;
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
        s.animation.applyKeyframes();
        ASSERT_DOUBLE_EQ(s.skeleton.findBone(hip)->x, 300) << way.name;
        way.remove();
        EXPECT_FALSE(hasKey(hip, 30)) << way.name;
        EXPECT_EQ(frame(), 30) << way.name;
        EXPECT_DOUBLE_EQ(s.skeleton.findBone(hip)->x, 0) << way.name;  // held from the key at 0
    }
}

TEST_F(StripPointer, OneKeyPressDeletesOneKeyframe) {
    // Two keys close enough that the pointer between them reaches both.
    key(hip, 31, 310);
    hover({(frameX(30) + frameX(31)) / 2, 34});
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, 'x');
    EXPECT_FALSE(hasKey(hip, 30));
    EXPECT_TRUE(hasKey(hip, 31));
    EXPECT_EQ(strip->hoveredKeyframe(), (KeyframeRef{hip, 31}));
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
    EXPECT_EQ(strip->hoveredKeyframe(), std::nullopt);
    EXPECT_EQ(strip->cursor().shape(), Qt::ArrowCursor);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, 'x');
    EXPECT_TRUE(hasKey(hip, 30));
}

TEST_F(StripPointer, HoverFollowsThePointer) {
    hover({frameX(10) + 5, 62 - 5});
    EXPECT_EQ(strip->hoveredKeyframe(), (KeyframeRef{arm, 10}));
    EXPECT_EQ(strip->cursor().shape(), Qt::PointingHandCursor);
    hover({frameX(10) + 9, 62});
    EXPECT_EQ(strip->hoveredKeyframe(), std::nullopt);
    EXPECT_EQ(strip->cursor().shape(), Qt::ArrowCursor);
    // A key deleted elsewhere stops being hovered.
    hover({frameX(10), 62});
    s.animation.deleteKeyframe(arm, 10);
    EXPECT_EQ(strip->hoveredKeyframe(), std::nullopt);
}

TEST_F(StripPointer, SurfaceGrowsWithTheBones) {
    EXPECT_EQ(strip->size(), QSize(1000, 20 + 3 * 28));
    s.skeleton.addBone(makeBone(0, "tail"));
    EXPECT_EQ(strip->height(), 20 + 4 * 28);
    strip->setAudioLane(loadedAudio());
    EXPECT_EQ(strip->height(), 20 + 36 + 4 * 28);
    // The rows moved down under the audio row.
    hover({frameX(30), 34 + 36});
    EXPECT_EQ(strip->hoveredKeyframe(), (KeyframeRef{hip, 30}));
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

}  // namespace
}  // namespace rigwell
