#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "model/AnimationEditing.h"
#include "model/KeyEditing.h"
#include "model/Stores.h"
#include "views/timeline/StripKeyMenu.h"
#include "views/timeline/TimelineStrip.h"
#include "support/KeyRefs.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::boneKeys;
using testing::makeBone;
using testing::propertyKey;

// Two bones on a 1000 px strip of 60 frames (880/60 px a frame). The hip is
// keyed at 10 and 30, the arm at 20, every property at once. Expanded, the
// hip's rows are centred at y 34 (the bone), 62 (Rotate), 90 (Translate) and
// 118 (Scale); the arm's at 146.
class PropertyRows : public ::testing::Test {
protected:
    PropertyRows() {
        hip = s.skeleton.addBone(makeBone(0, "hip")).id;
        arm = s.skeleton.addBone(makeBone(0, "arm")).id;
        s.skeleton.saveSetupPose();
        key(hip, 10, 10, 1);
        key(hip, 30, 30, 3);
        key(arm, 20, 20, 2);
        s.animation.setFrame(0);
        s.history.clearHistory();

        window.resize(1000, 400);
        strip = new TimelineStrip(s, &window);
        strip->fitWidth(1000);
        auto* button = new QPushButton(QStringLiteral("focus"), &window);
        button->setGeometry(200, 350, 100, 24);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
    }

    void key(BoneId bone, int frame, double x, double rotation) {
        s.animation.setFrame(frame);
        s.animation.insertKeyframe(bone, Keyframe(BonePose{x, 0, rotation, 1, 1}));
    }
    void expandHip() {
        // The triangle at the name column's right.
        click({112, 34});
        ASSERT_TRUE(strip->isExpanded(hip));
    }

    static double frameX(double frame) { return 128 + frame * 872.0 / 60; }
    static constexpr double kHipRow = 34, kRotateRow = 62, kTranslateRow = 90, kScaleRow = 118, kArmRow = 146;

    std::vector<int> framesOf(TrackKind kind, BoneId bone) const {
        std::vector<int> frames;
        if (const TrackKeys* keys = s.animation.state().tracks.find({kind, bone}))
            for (const auto& [frame, k] : *keys) frames.push_back(frame);
        return frames;
    }
    const Key* keyOf(TrackKind kind, BoneId bone, int frame) const {
        return testing::trackKeyAt(s.animation, {kind, bone}, frame);
    }
    const KeySelection& picked() const { return s.editor.state().selectedKeys; }

    void click(QPointF at, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(strip, Qt::LeftButton, modifiers, at.toPoint());
    }
    void dragKey(QPointF from, QPointF to) {
        QTest::mousePress(strip, Qt::LeftButton, {}, from.toPoint());
        QMouseEvent move(QEvent::MouseMove, to, strip->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, to.toPoint());
    }
    void hover(QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
    }
    QWidget* focus() { return QApplication::focusWidget() ? QApplication::focusWidget() : &window; }
    // Opens the mark's menu and chooses the item; false when no menu opened.
    bool chooseFromMenu(QPointF at, const QString& item) {
        if (strip->keyMenu()) strip->keyMenu()->hide();
        return testing::chooseFromKeyMenu(*strip, at.toPoint(), item);
    }
    QStringList menuItems(QPointF at) {
        if (strip->keyMenu()) strip->keyMenu()->hide();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at.toPoint(), strip->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(strip, &menu);
        QStringList items;
        if (!strip->keyMenu() || !strip->keyMenu()->isVisible()) return items;
        for (QAction* action : strip->keyMenu()->actions())
            if (!action->isSeparator()) items << action->text();
        strip->keyMenu()->hide();
        return items;
    }
    std::size_t undoSteps() const { return s.history.state().past.size(); }

    Stores s;
    BoneId hip = 0, arm = 0;
    QWidget window;
    TimelineStrip* strip = nullptr;
};

TEST_F(PropertyRows, TheTriangleShowsAndHidesTheBonesPropertyRows) {
    EXPECT_EQ(strip->height(), 20 + 2 * 28);
    expandHip();
    EXPECT_EQ(strip->height(), 20 + 5 * 28);
    const std::vector<TimelineRow> rows = strip->rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1].kind, TimelineRow::Kind::Property);
    EXPECT_EQ(rows[1].property, TrackKind::BoneRotate);
    EXPECT_EQ(rows[2].property, TrackKind::BoneTranslate);
    EXPECT_EQ(rows[3].property, TrackKind::BoneScale);
    EXPECT_EQ(rows[4].target, arm);
    // The triangle picks nothing and selects no bone; the arm's row moved down.
    EXPECT_TRUE(picked().empty());
    EXPECT_EQ(s.editor.state().selectedBoneId, std::nullopt);
    hover({frameX(20), kArmRow});
    EXPECT_EQ(strip->hoveredKeys(), boneKeys({{arm, 20}}));
    EXPECT_EQ(undoSteps(), 0u);

    click({112, kHipRow});
    EXPECT_FALSE(strip->isExpanded(hip));
    EXPECT_EQ(strip->height(), 20 + 2 * 28);
    // Left of the triangle the name still picks the row's keys.
    click({60, kHipRow});
    EXPECT_EQ(picked(), boneKeys({{hip, 10}, {hip, 30}}));
}

// What happens to the keys does not fold the rows up again.
TEST_F(PropertyRows, ExpansionLastsThroughEditsFramesAndUndo) {
    expandHip();
    const auto stillExpanded = [&](const char* after) {
        EXPECT_TRUE(strip->isExpanded(hip)) << after;
        EXPECT_EQ(strip->rows().size(), 5u) << after;
        EXPECT_EQ(strip->height(), 20 + 5 * 28) << after;
    };
    key(hip, 40, 40, 4);
    stillExpanded("a new key");
    s.animation.setFrame(12);
    stillExpanded("a frame change");
    s.history.undo();
    stillExpanded("an undo");
    s.skeleton.addBone(makeBone(0, "tail"));
    EXPECT_EQ(strip->rows().size(), 6u);
    strip->repaint();
    EXPECT_TRUE(strip->isExpanded(hip));
    newAnimation(s, "walk");
    EXPECT_TRUE(strip->isExpanded(hip)) << "another animation";
    EXPECT_EQ(strip->rows().size(), 6u) << "its property rows show, empty";
}

// A Length row shows once the bone has a length track.
TEST_F(PropertyRows, LengthRowComesWithALengthKey) {
    expandHip();
    ASSERT_EQ(strip->rows().size(), 5u);
    s.animation.setFrame(30);
    s.animation.insertKey({TrackKind::BoneLength, hip}, Key{KeyValue{{80}, {}, {}}, {}});
    const std::vector<TimelineRow> rows = strip->rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4].property, TrackKind::BoneLength);
    EXPECT_EQ(strip->height(), 20 + 6 * 28);
    // A length holds until the next: its menu offers no ease.
    EXPECT_EQ(menuItems({frameX(30), 146}), QStringList{"Delete Key"});
    EXPECT_EQ(menuItems({frameX(30), kRotateRow}).size(), 7);
}

TEST_F(PropertyRows, APropertyMarkPicksAndMovesThatPropertyAlone) {
    expandHip();
    click({frameX(10), kRotateRow});
    EXPECT_EQ(picked(), (KeySelection{propertyKey(TrackKind::BoneRotate, hip, 10)}));
    EXPECT_EQ(s.editor.state().selectedBoneId, hip);
    EXPECT_EQ(s.animation.state().frame, 10);

    dragKey({frameX(10), kRotateRow}, {frameX(14), kRotateRow});
    EXPECT_EQ(framesOf(TrackKind::BoneRotate, hip), (std::vector<int>{14, 30}));
    EXPECT_EQ(framesOf(TrackKind::BoneTranslate, hip), (std::vector<int>{10, 30}));
    EXPECT_EQ(framesOf(TrackKind::BoneScale, hip), (std::vector<int>{10, 30}));
    EXPECT_DOUBLE_EQ(keyOf(TrackKind::BoneRotate, hip, 14)->value[0], 1);
    EXPECT_EQ(picked(), (KeySelection{propertyKey(TrackKind::BoneRotate, hip, 14)}));
    EXPECT_EQ(undoSteps(), 1u);

    // The bone's row shows a mark wherever any property is keyed; its mark
    // at 14 stands for the rotate key alone.
    hover({frameX(14), kHipRow});
    EXPECT_EQ(strip->hoveredKeys(), (KeySelection{propertyKey(TrackKind::BoneRotate, hip, 14)}));
    hover({frameX(10), kHipRow});
    EXPECT_EQ(strip->hoveredKeys(),
              (KeySelection{propertyKey(TrackKind::BoneTranslate, hip, 10), propertyKey(TrackKind::BoneScale, hip, 10)}));
    hover({frameX(10), kRotateRow});
    EXPECT_EQ(strip->hoveredKeys(), std::nullopt);
    // Folded up, the bone row still shows both.
    click({112, kHipRow});
    hover({frameX(14), kHipRow});
    EXPECT_EQ(strip->hoveredKeys(), (KeySelection{propertyKey(TrackKind::BoneRotate, hip, 14)}));

    // The move never goes below frame 0, however far the pointer goes.
    click({112, kHipRow});
    dragKey({frameX(14), kRotateRow}, {frameX(0) - 300, kRotateRow});
    EXPECT_EQ(framesOf(TrackKind::BoneRotate, hip), (std::vector<int>{0, 30}));

    s.history.undo();
    s.history.undo();
    EXPECT_EQ(framesOf(TrackKind::BoneRotate, hip), (std::vector<int>{10, 30}));
}

// Moving a property's key onto another of its keys replaces that one; the
// other properties' keys at that frame stay.
TEST_F(PropertyRows, AMovedPropertyKeyReplacesOnlyItsOwnTracksKey) {
    expandHip();
    click({frameX(10), kTranslateRow});
    dragKey({frameX(10), kTranslateRow}, {frameX(30), kTranslateRow});
    EXPECT_EQ(framesOf(TrackKind::BoneTranslate, hip), std::vector<int>{30});
    EXPECT_DOUBLE_EQ(keyOf(TrackKind::BoneTranslate, hip, 30)->value[0], 10);
    EXPECT_DOUBLE_EQ(keyOf(TrackKind::BoneRotate, hip, 30)->value[0], 3);
    EXPECT_EQ(framesOf(TrackKind::BoneRotate, hip), (std::vector<int>{10, 30}));
}

TEST_F(PropertyRows, EasingAPropertyMarkEasesThatKeyAlone) {
    expandHip();
    ASSERT_TRUE(chooseFromMenu({frameX(10), kScaleRow}, "Stepped"));
    EXPECT_EQ(keyOf(TrackKind::BoneScale, hip, 10)->curve(), KeyCurve::stepped());
    EXPECT_EQ(keyOf(TrackKind::BoneScale, hip, 10)->curve(1), KeyCurve::stepped()) << "both components";
    EXPECT_TRUE(keyOf(TrackKind::BoneRotate, hip, 10)->curve().isLinear());
    EXPECT_TRUE(keyOf(TrackKind::BoneTranslate, hip, 10)->curve().isLinear());
    EXPECT_EQ(undoSteps(), 1u);

    // The property's own menu shows its ease checked.
    if (strip->keyMenu()) strip->keyMenu()->hide();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPointF(frameX(10), kScaleRow).toPoint(),
                           strip->mapToGlobal(QPointF(frameX(10), kScaleRow).toPoint()));
    QApplication::sendEvent(strip, &menu);
    ASSERT_TRUE(strip->keyMenu() && strip->keyMenu()->isVisible());
    for (QAction* action : strip->keyMenu()->actions()) {
        if (!action->isCheckable()) continue;
        EXPECT_EQ(action->isChecked(), action->text() == "Stepped") << action->text().toStdString();
    }
    strip->keyMenu()->hide();

    // An ease chosen on the bone's mark sets every property key there.
    ASSERT_TRUE(chooseFromMenu({frameX(10), kHipRow}, "Ease Out"));
    for (const TrackKind kind : {TrackKind::BoneRotate, TrackKind::BoneTranslate, TrackKind::BoneScale})
        EXPECT_EQ(keyOf(kind, hip, 10)->curve(), KeyCurve::bezier(0, 0, 0.58, 1)) << static_cast<int>(kind);
    EXPECT_TRUE(keyOf(TrackKind::BoneRotate, hip, 30)->curve().isLinear());
    EXPECT_EQ(undoSteps(), 2u);
    s.history.undo();
    EXPECT_EQ(keyOf(TrackKind::BoneScale, hip, 10)->curve(), KeyCurve::stepped());
    EXPECT_TRUE(keyOf(TrackKind::BoneRotate, hip, 10)->curve().isLinear());
}

TEST_F(PropertyRows, DeletingAPropertyMarkDeletesThatKeyAlone) {
    expandHip();
    struct Way {
        const char* name;
        std::function<void()> remove;
    };
    const Way ways[] = {
        {"menu", [&] { ASSERT_TRUE(chooseFromMenu({frameX(30), kTranslateRow}, "Delete Key")); }},
        {"double click",
         [&] {
             click({frameX(30), kTranslateRow});
             QTest::mouseDClick(strip, Qt::LeftButton, {}, QPointF(frameX(30), kTranslateRow).toPoint());
             QTest::mouseRelease(strip, Qt::LeftButton, {}, QPointF(frameX(30), kTranslateRow).toPoint());
         }},
        {"hover and x",
         [&] {
             hover({frameX(30), kTranslateRow});
             QTest::keyClick(focus(), 'x');
         }},
        {"picked and x",
         [&] {
             click({frameX(30), kTranslateRow});
             hover({frameX(50), kTranslateRow});
             QTest::keyClick(focus(), 'x');
         }},
    };
    for (const Way& way : ways) {
        s.history.clearHistory();
        way.remove();
        EXPECT_EQ(framesOf(TrackKind::BoneTranslate, hip), std::vector<int>{10}) << way.name;
        EXPECT_EQ(framesOf(TrackKind::BoneRotate, hip), (std::vector<int>{10, 30})) << way.name;
        EXPECT_EQ(framesOf(TrackKind::BoneScale, hip), (std::vector<int>{10, 30})) << way.name;
        EXPECT_EQ(s.animation.getKeyframesForBone(hip), (std::vector<int>{10, 30})) << way.name;
        EXPECT_EQ(undoSteps(), 1u) << way.name;
        EXPECT_TRUE(picked().empty()) << way.name;
        s.history.undo();
        EXPECT_EQ(framesOf(TrackKind::BoneTranslate, hip), (std::vector<int>{10, 30})) << way.name;
    }
}

// A band over the property rows picks the keys of the properties it covers.
TEST_F(PropertyRows, RubberBandPicksTheCoveredPropertiesKeys) {
    expandHip();
    QTest::mousePress(strip, Qt::LeftButton, {}, QPointF(frameX(5), kTranslateRow - 6).toPoint());
    for (const QPointF at : {QPointF(frameX(20), kTranslateRow), QPointF(frameX(35), kScaleRow + 6)}) {
        QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
    }
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPointF(frameX(35), kScaleRow + 6).toPoint());
    EXPECT_EQ(picked(), (KeySelection{propertyKey(TrackKind::BoneTranslate, hip, 10),
                                      propertyKey(TrackKind::BoneTranslate, hip, 30),
                                      propertyKey(TrackKind::BoneScale, hip, 10),
                                      propertyKey(TrackKind::BoneScale, hip, 30)}));

    // A property's name picks that property's keys; with Shift it adds them.
    click({60, kRotateRow});
    EXPECT_EQ(picked(), (KeySelection{propertyKey(TrackKind::BoneRotate, hip, 10),
                                      propertyKey(TrackKind::BoneRotate, hip, 30)}));
    EXPECT_EQ(s.editor.state().selectedBoneId, hip);
    click({60, kArmRow}, Qt::ShiftModifier);
    EXPECT_EQ(picked(), testing::joined({propertyKey(TrackKind::BoneRotate, hip, 10),
                                         propertyKey(TrackKind::BoneRotate, hip, 30)},
                                        boneKeys({{arm, 20}})));
}

// Shift on a property mark adds it to a bone mark's keys; Ctrl on the bone
// mark then drops all of them.
TEST_F(PropertyRows, ShiftAndCtrlToggleMarksOfEitherRow) {
    expandHip();
    click({frameX(30), kRotateRow});
    click({frameX(10), kScaleRow}, Qt::ShiftModifier);
    EXPECT_EQ(picked(), (KeySelection{propertyKey(TrackKind::BoneRotate, hip, 30),
                                      propertyKey(TrackKind::BoneScale, hip, 10)}));
    // The bone's mark at 30 is only partly picked: a Ctrl-click picks the rest.
    click({frameX(30), kHipRow}, Qt::ControlModifier);
    EXPECT_EQ(picked(), testing::joined(boneKeys({{hip, 30}}), {propertyKey(TrackKind::BoneScale, hip, 10)}));
    click({frameX(30), kHipRow}, Qt::ControlModifier);
    EXPECT_EQ(picked(), (KeySelection{propertyKey(TrackKind::BoneScale, hip, 10)}));
}

// In animate mode the pose follows the property moved alone: the rotate key
// from 10 now at 20 holds the rotation at 1 until frame 20 while the
// translation still runs from its key at 10.
TEST_F(PropertyRows, ThePoseFollowsAPropertyMovedAlone) {
    s.editor.setMode(EditorMode::Animate);
    expandHip();
    click({frameX(10), kRotateRow});
    dragKey({frameX(10), kRotateRow}, {frameX(20), kRotateRow});
    s.animation.setFrame(15);
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->rotation, 1);  // before the first rotate key: held
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->x, 15);
    s.animation.setFrame(25);
    EXPECT_DOUBLE_EQ(s.pose.findBone(hip)->rotation, 2);
}

}  // namespace
}  // namespace rigwell
