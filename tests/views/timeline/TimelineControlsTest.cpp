/*
 * Drives the timeline's control bar with simulated clicks, keystrokes and hover events, then
 * checks both what reaches the stores and what the bar shows in return. The integer parser behind
 * typed numbers is tested alone, without a window. The other tests share a fixture that keys one
 * bone at frames 4 and 20, empties the undo history and shows the bar in an active window, so each
 * starts at frame 10 with no undo steps.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "model/Stores.h"
#include "model/TimelineEditing.h"
#include "views/widgets/Theme.h"
#include "views/timeline/TimelineButton.h"
#include "views/timeline/TimelineControls.h"
#include "views/timeline/TimelineNumberField.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::makeBone;

// Reading stops at the first character that cannot continue an integer, so "1e3" gives 1 and "3.9"
// gives 3. Text without a leading number gives no value, which differs from a typed 0, and numbers
// beyond int's range saturate at its limits.
TEST(TimelineFieldText, LeadingIntegerAsTyped) {
    struct Case {
        const char* text;
        std::optional<int> number;
    };
    for (const Case c : {Case{"12", 12}, Case{"  7", 7}, Case{"+5", 5}, Case{"-3", -3}, Case{"12abc", 12},
                         Case{"1e3", 1}, Case{"3.9", 3}, Case{"0", 0}, Case{"-0", 0}, Case{"", std::nullopt},
                         Case{"-", std::nullopt}, Case{"abc", std::nullopt}, Case{"x12", std::nullopt},
                         Case{"99999999999999999999", std::numeric_limits<int>::max()},
                         Case{"-99999999999999999999", std::numeric_limits<int>::min()}}) {
        EXPECT_EQ(leadingInteger(QString::fromLatin1(c.text)), c.number) << '"' << c.text << '"';
    }
}

// Every keystroke in a field is applied at once, with its own undo step.
class ControlsBar : public ::testing::Test {
protected:
    ControlsBar() {
        hip = s.skeleton.addBone(makeBone(0, "hip", 5)).id;
        s.skeleton.saveSetupPose();
        // insertKeyframe is given no frame, so the current frame has to be set before each key.
        for (const auto& [frame, x] : {std::pair{4, 40.0}, {20, 200.0}}) {
            s.animation.setFrame(frame);
            s.animation.insertKeyframe(hip, Keyframe(BonePose{x, 0, 0, 1, 1}));
        }
        // Frame 10 lies between the two keys and on neither, so a step either way has a key to
        // find.
        s.animation.setFrame(10);
        // Clearing comes after the setup edits, so the tests can compare the number of past steps
        // with exact values.
        s.history.clearHistory();
        controls = new TimelineControls(s, &window);
        window.resize(1000, 40);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window. EXPECT is used because gtest's ASSERT macros
        // cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Selecting everything first makes the typed text replace the old number instead of adding to
    // it.
    void type(TimelineNumberField* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    Stores s;
    BoneId hip = 0;
    // Declared after the stores, so the window and its child controls are destroyed while the
    // stores still exist.
    QWidget window;
    TimelineControls* controls = nullptr;
};

TEST_F(ControlsBar, FieldsClampTypedValues) {
    struct Case {
        bool fps;
        const char* text;
        int stored;
    };
    // The cases share one bar, so each starts from the value the last one left. "abc" follows a
    // stored 1 and still gives 24, which shows a fallback and not a kept value; a duration of 0
    // likewise turns 5 into 60. A negative rate is clamped to 1 instead.
    for (const Case c : {Case{true, "0", 24}, Case{true, "500", 120}, Case{true, "-3", 1}, Case{true, "abc", 24},
                         Case{true, "48", 48}, Case{false, "5", 5}, Case{false, "0", 60}, Case{false, "480", 480},
                         Case{false, "100000", 100000}, Case{false, "250000", 100000},
                         Case{false, "90", 90}}) {
        type(c.fps ? controls->fpsField() : controls->durationField(), QString::fromLatin1(c.text));
        const AnimationFields& a = s.animation.state();
        EXPECT_EQ(c.fps ? a.fps : a.duration, c.stored) << (c.fps ? "FPS " : "Duration ") << c.text;
    }
}

// The two keystrokes leave a single step, so one undo returns to 24 and not to an intermediate 3.
TEST_F(ControlsBar, TypingIntoAFieldIsOneUndoStep) {
    type(controls->fpsField(), QStringLiteral("30"));
    EXPECT_EQ(s.animation.state().fps, 30);
    EXPECT_EQ(s.history.state().past.size(), 1u);
    s.history.undo();
    EXPECT_EQ(s.animation.state().fps, 24);
    // The field follows the store once the user is not typing in it.
    controls->durationField()->setFocus();
    EXPECT_EQ(controls->fpsField()->text(), QStringLiteral("24"));
}

TEST_F(ControlsBar, UpAndDownStepWithinTheRange) {
    controls->durationField()->setFocus();
    QTest::keyClick(controls->durationField(), Qt::Key_Up);
    EXPECT_EQ(s.animation.state().duration, 61);
    QTest::keyClick(controls->durationField(), Qt::Key_Up);
    EXPECT_EQ(s.animation.state().duration, 62);
    EXPECT_EQ(s.history.state().past.size(), 1u);  // arrow clicks merge
    setAnimationDuration(s, 100'000);
    QTest::keyClick(controls->durationField(), Qt::Key_Up);
    EXPECT_EQ(s.animation.state().duration, 100'000);
    // Neither the direct change to the upper limit nor the key press there adds a step.
    EXPECT_EQ(s.history.state().past.size(), 1u);
}

TEST_F(ControlsBar, TypedTextStaysUntilTheFieldIsLeft) {
    type(controls->fpsField(), QStringLiteral("0"));
    EXPECT_EQ(s.animation.state().fps, 24);
    EXPECT_EQ(controls->fpsField()->text(), QStringLiteral("0"));
    // The stored rate is 24 before and after this, so it is the loss of focus that replaces the
    // typed "0".
    controls->durationField()->setFocus();
    EXPECT_EQ(controls->fpsField()->text(), QStringLiteral("24"));
}

TEST_F(ControlsBar, ShowsFrameAndDuration) {
    EXPECT_EQ(controls->frameLabel()->text(), QStringLiteral("10"));
    EXPECT_EQ(controls->durationLabel()->text(), QStringLiteral("/ 60 frames"));
    // The stores are changed directly here, so the labels and the field have to follow without any
    // input to the bar.
    s.animation.setFrame(42);
    s.animation.setDuration(120);
    EXPECT_EQ(controls->frameLabel()->text(), QStringLiteral("42"));
    EXPECT_EQ(controls->durationLabel()->text(), QStringLiteral("/ 120 frames"));
    EXPECT_EQ(controls->durationField()->text(), QStringLiteral("120"));
}

TEST_F(ControlsBar, PlayPauseAndStop) {
    QTest::mouseClick(controls->playPauseButton(), Qt::LeftButton);
    EXPECT_TRUE(s.animation.state().playing);
    EXPECT_EQ(controls->playPauseButton()->icon(), TimelineIcon::Pause);
    QTest::mouseClick(controls->playPauseButton(), Qt::LeftButton);
    EXPECT_FALSE(s.animation.state().playing);
    EXPECT_EQ(controls->playPauseButton()->icon(), TimelineIcon::Play);
    EXPECT_EQ(s.animation.state().frame, 10);

    s.editor.setMode(EditorMode::Animate);
    QTest::mouseClick(controls->playPauseButton(), Qt::LeftButton);
    // A spy counts only signals emitted after it is created, so it must exist before the click on
    // stop.
    QSignalSpy stopped(controls, &TimelineControls::stopped);
    QTest::mouseClick(controls->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(s.animation.state().playing);
    EXPECT_EQ(s.animation.state().frame, 0);
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->x, 40);  // frame 0 holds the first key
    EXPECT_EQ(stopped.count(), 1);
}

TEST_F(ControlsBar, KeyButtonsStepThroughTheSelectedBonesKeys) {
    QTest::mouseClick(controls->nextKeyButton(), Qt::LeftButton);
    EXPECT_EQ(s.animation.state().frame, 10);  // nothing selected
    s.editor.selectBone(hip);
    QTest::mouseClick(controls->nextKeyButton(), Qt::LeftButton);
    EXPECT_EQ(s.animation.state().frame, 20);
    // From 20 the previous key is at 4; frame 10, where the test began, holds none.
    QTest::mouseClick(controls->previousKeyButton(), Qt::LeftButton);
    EXPECT_EQ(s.animation.state().frame, 4);
}

TEST_F(ControlsBar, ButtonsFadeToTheAccentUnderThePointer) {
    TimelineButton* b = controls->stopButton();
    EXPECT_EQ(b->shownBorder(), theme::border);
    EXPECT_EQ(b->shownBackground().alpha(), 0);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
    // Waiting runs the event loop, which lets the fade advance; it ends early once progress
    // reaches 1 and fails after two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->hoverProgress() >= 1.0; }, 2000));
    EXPECT_EQ(b->shownBackground(), theme::accent);
    EXPECT_EQ(b->shownBorder(), theme::accent);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->hoverProgress() <= 0.0; }, 2000));
    EXPECT_EQ(b->shownBorder(), theme::border);
}

}  // namespace
}  // namespace rigwell
