#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include "model/AnimationEditing.h"
#include "model/Stores.h"
#include "views/timeline/TimelinePainter.h"
#include "views/timeline/StripWindow.h"
#include "views/timeline/TimelineStrip.h"
#include "views/widgets/Theme.h"
#include "support/KeyRefs.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::boneKeys;
using testing::makeBone;
using testing::swapKeys;

// Two bones on a 1000 px strip of 60 frames (880/60 px a frame), rows
// centred at y 34 and 62. The hip carries the slots "eyes" and "mouth"; the
// eyes swap at 10 (closed) and 20 (hidden), the hip is keyed at 30. The slot
// rows come under the bone rows: the first is centred at y 90.
class StripSlotKeys : public ::testing::Test {
protected:
    StripSlotKeys() {
        hip = s.skeleton.addBone(makeBone(0, "hip")).id;
        s.skeleton.addBone(makeBone(0, "arm"));
        eyes = s.slots.addSlot(hip, "eyes").id;
        mouth = s.slots.addSlot(hip, "mouth").id;
        swap(eyes, 10, std::string("closed"));
        swap(eyes, 20, std::nullopt);
        s.animation.setFrame(30);
        s.animation.insertKeyframe(hip, Keyframe(BonePose{3, 0, 0, 1, 1}));
        s.animation.setFrame(0);
        s.history.clearHistory();

        strip = testing::showStrip(s, window, 250);
    }

    void swap(SlotId slot, int frame, std::optional<std::string> attachment) {
        s.animation.setFrame(frame);
        s.animation.insertSlotKey(slot, std::move(attachment));
    }
    static double frameX(double frame) { return 128 + frame * 872.0 / 60; }
    bool hasSwap(SlotId slot, int frame) const { return testing::swapsOf(s.animation, slot).contains(frame); }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (const TimelineRow& row : strip->slotRows()) names.push_back(row.name);
        return names;
    }
    void click(QPointF at, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(strip, Qt::LeftButton, modifiers, at.toPoint());
    }
    void hover(QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
    }
    QWidget* focus() { return QApplication::focusWidget() ? QApplication::focusWidget() : &window; }
    void typeKey(Qt::Key key) { QTest::keyClick(focus(), key); }
    void typeKey(char key) { QTest::keyClick(focus(), key); }
    std::size_t undoSteps() const { return s.history.state().past.size(); }
    // The picked keys of each sort.
    KeySelection pickedSwaps() const { return picked(TimelineRow::Kind::Slot); }
    KeySelection pickedBoneKeys() const { return picked(TimelineRow::Kind::Bone); }
    KeySelection picked(TimelineRow::Kind kind) const {
        KeySelection keys = s.editor.state().selectedKeys;
        std::erase_if(keys, [&](const KeyRef& key) {
            return (key.track.kind == TrackKind::SlotAttachment) != (kind == TimelineRow::Kind::Slot);
        });
        return keys;
    }

    Stores s;
    BoneId hip = 0;
    SlotId eyes = 0, mouth = 0;
    QWidget window;
    TimelineStrip* strip = nullptr;
};

TEST_F(StripSlotKeys, ARowPerSlotWithSwapsComesAndGoesWithTheKeys) {
    EXPECT_EQ(rowNames(), std::vector<std::string>{"eyes"});
    EXPECT_EQ(strip->height(), 20 + 3 * 28);

    swap(mouth, 5, std::string("open"));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"eyes", "mouth"}));
    EXPECT_EQ(strip->height(), 20 + 4 * 28);
    hover({frameX(5), 118});
    EXPECT_EQ(strip->hoveredKeys(), swapKeys({{mouth, 5}}));

    // Another animation has no swaps: no slot rows.
    newAnimation(s, "walk");
    EXPECT_TRUE(rowNames().empty());
    EXPECT_EQ(strip->height(), 20 + 2 * 28);
    switchAnimation(s, 0);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"eyes", "mouth"}));

    // The last swap of a slot gone, its row goes.
    removeSlotKey(s, mouth, 5);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"eyes"});
    EXPECT_EQ(strip->height(), 20 + 3 * 28);
    // A renamed slot shows its new name.
    SlotPatch rename;
    rename.name = std::string("lids");
    s.slots.updateSlot(eyes, rename);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"lids"});
}

TEST_F(StripSlotKeys, ClicksPickSwapKeysAsTheyPickBoneKeys) {
    click({frameX(10), 90});
    EXPECT_EQ(pickedSwaps(), swapKeys({{eyes, 10}}));
    EXPECT_TRUE(pickedBoneKeys().empty());
    EXPECT_EQ(s.animation.state().frame, 10);  // the swap is shown

    click({frameX(20), 90}, Qt::ShiftModifier);
    EXPECT_EQ(pickedSwaps(), swapKeys({{eyes, 10}, {eyes, 20}}));
    // Shift on a bone key adds it to the picked swaps.
    click({frameX(30), 34}, Qt::ShiftModifier);
    EXPECT_EQ(pickedBoneKeys(), boneKeys({{hip, 30}}));
    EXPECT_EQ(pickedSwaps().size(), 2u);
    click({frameX(10), 90}, Qt::ControlModifier);
    EXPECT_EQ(pickedSwaps(), swapKeys({{eyes, 20}}));

    // A plain click on a bone key not picked, or picking a bone, drops the swaps.
    click({frameX(30), 34}, Qt::ControlModifier);
    ASSERT_TRUE(pickedBoneKeys().empty());
    click({frameX(30), 34});
    EXPECT_TRUE(pickedSwaps().empty());
    click({frameX(20), 90});
    s.editor.selectBone(hip);
    EXPECT_TRUE(pickedSwaps().empty());

    // The slot's name picks all its swaps; an empty spot of the row drops them.
    click({40, 90});
    EXPECT_EQ(pickedSwaps(), swapKeys({{eyes, 10}, {eyes, 20}}));
    click({frameX(45), 90});
    EXPECT_TRUE(pickedSwaps().empty());
    EXPECT_EQ(s.animation.state().frame, 45);
    EXPECT_EQ(undoSteps(), 0u);  // picking is no edit
}

TEST_F(StripSlotKeys, RubberBandPicksSwapsAndBoneKeysTogether) {
    QTest::mousePress(strip, Qt::LeftButton, {}, QPointF(frameX(5), 50).toPoint());
    for (const QPointF at : {QPointF(frameX(15), 70), QPointF(frameX(35), 100)}) {
        QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
    }
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPointF(frameX(35), 100).toPoint());
    EXPECT_EQ(pickedSwaps(), swapKeys({{eyes, 10}, {eyes, 20}}));
    EXPECT_TRUE(pickedBoneKeys().empty());  // the hip's row lies above the band
}

// Each way of deleting a swap takes exactly it, as one undo step that brings
// exactly it back.
TEST_F(StripSlotKeys, EachDeletionOfASwapIsOneUndoStep) {
    struct Way {
        const char* name;
        std::function<void()> remove;
    };
    const Way ways[] = {
        {"hover and Delete",
         [&] {
             hover({frameX(10), 90});
             typeKey(Qt::Key_Delete);
         }},
        {"hover and x",
         [&] {
             hover({frameX(10), 90});
             typeKey('x');
         }},
        {"picked and x",
         [&] {
             click({frameX(10), 90});
             hover({frameX(50), 90});
             typeKey('x');
         }},
        {"double click",
         [&] {
             click({frameX(10), 90});
             QTest::mouseDClick(strip, Qt::LeftButton, {}, QPointF(frameX(10), 90).toPoint());
             QTest::mouseRelease(strip, Qt::LeftButton, {}, QPointF(frameX(10), 90).toPoint());
         }},
        {"menu",
         [&] {
             const QPoint at = QPointF(frameX(10), 90).toPoint();
             QContextMenuEvent menu(QContextMenuEvent::Mouse, at, strip->mapToGlobal(at));
             QApplication::sendEvent(strip, &menu);
             ASSERT_TRUE(strip->keyMenu() && strip->keyMenu()->isVisible());
             const QList<QAction*> items = strip->keyMenu()->actions();
             ASSERT_EQ(items.size(), 1);  // no eases for a swap
             EXPECT_EQ(items.front()->text(), "Delete Key");
             strip->keyMenu()->hide();
             items.front()->trigger();
         }},
    };
    for (const Way& way : ways) {
        s.history.clearHistory();
        way.remove();
        EXPECT_FALSE(hasSwap(eyes, 10)) << way.name;
        EXPECT_TRUE(hasSwap(eyes, 20)) << way.name;
        EXPECT_EQ(undoSteps(), 1u) << way.name;
        EXPECT_TRUE(pickedSwaps().empty()) << way.name;
        s.history.undo();
        EXPECT_EQ(testing::swapsOf(s.animation, eyes), (SlotKeys{{10, std::string("closed")}, {20, std::nullopt}}))
            << way.name;
        EXPECT_TRUE(testing::hasBoneKey(s.animation, hip, 30)) << way.name;
    }
}

TEST_F(StripSlotKeys, DraggingAPickedSwapMovesItWithThePickedKeys) {
    s.editor.selectKeys(testing::joined(boneKeys({{hip, 30}}), swapKeys({{eyes, 10}})));
    QTest::mousePress(strip, Qt::LeftButton, {}, QPointF(frameX(10), 90).toPoint());
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::Keys);
    const QPointF to(frameX(14), 90);
    QMouseEvent move(QEvent::MouseMove, to, strip->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    EXPECT_TRUE(hasSwap(eyes, 10));  // nothing moves before the release
    QTest::mouseRelease(strip, Qt::LeftButton, {}, to.toPoint());
    EXPECT_EQ(testing::swapsOf(s.animation, eyes), (SlotKeys{{14, std::string("closed")}, {20, std::nullopt}}));
    EXPECT_TRUE(testing::hasBoneKey(s.animation, hip, 34));
    EXPECT_EQ(pickedBoneKeys(), boneKeys({{hip, 34}}));
    EXPECT_EQ(pickedSwaps(), swapKeys({{eyes, 14}}));
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(StripSlotKeys, PickedSwapsAndBoneKeysGoTogetherAsOneStep) {
    s.editor.selectKeys(testing::joined(boneKeys({{hip, 30}}), swapKeys({{eyes, 10}, {eyes, 20}})));
    typeKey('x');
    EXPECT_TRUE(testing::swapsOf(s.animation, eyes).empty());
    EXPECT_TRUE(s.animation.getKeyframesForBone(hip).empty());
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(s.history.undoName(), "Delete Keys");
    s.history.undo();
    EXPECT_TRUE(hasSwap(eyes, 10));
    EXPECT_TRUE(hasSwap(eyes, 20));
    EXPECT_TRUE(testing::hasBoneKey(s.animation, hip, 30));
}

// A swap's tooltip names what it shows from its frame on; bone keys and
// empty spots have none.
TEST_F(StripSlotKeys, SwapTooltipsNameTheImage) {
    const auto tipAt = [&](QPointF at) {
        QHelpEvent help(QEvent::ToolTip, at.toPoint(), strip->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(strip, &help);
        // Where there is nothing to name the strip leaves the event unaccepted.
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt({frameX(10), 90}), QStringLiteral("Frame 10: shows closed"));
    EXPECT_EQ(tipAt({frameX(20), 90}), QStringLiteral("Frame 20: hides the slot"));
    EXPECT_EQ(tipAt({frameX(30), 34}), QString());
    EXPECT_EQ(tipAt({frameX(40), 90}), QString());
    // Rows moved down by an expanded bone still find their swaps.
    strip->setExpanded(hip, true);
    EXPECT_EQ(tipAt({frameX(10), 90 + 3 * 28}), QStringLiteral("Frame 10: shows closed"));
    EXPECT_EQ(tipAt({frameX(10), 90}), QString());  // the hip's Translate row
    QToolTip::hideText();
}

// A shown swap is a filled square in the accent, a hiding one hollow, a
// picked one white; none is a bone's diamond.
TEST(SlotKeyMarks, FilledHollowAndPicked) {
    const std::vector<Bone> bones{makeBone(1, "hip")};
    const std::vector<Skin> skins;
    Slot eyes;
    eyes.id = 7;
    eyes.name = "eyes";
    eyes.boneId = 1;
    const std::vector<Slot> slots{eyes};
    const Tracks keys = tracksFromTables(
        {}, {{7, SlotKeys{{5, std::string("closed")}, {20, std::nullopt}, {40, std::string("open")}}}});
    const std::vector<BoneId> none;
    const AudioLaneInfo audio;
    int boneRows = 0;
    const std::vector<TimelineRow> rows = timelineRows(bones, slots, keys, {}, &boneRows);
    ASSERT_EQ(rows.size(), 2u);
    const KeySelection picked = swapKeys({{7, 40}});
    // 55 frames on 1008 px: 16 px a frame from 128; the slot row is centred at y 62.
    TimelineScene scene{bones, skins, keys, rows, boneRows, 0, 55, std::nullopt, none, audio, 1008, 20 + 2 * 28};
    scene.selectedKeys = &picked;
    QImage image(1008, 20 + 2 * 28, QImage::Format_RGB32);
    drawTimelineStrip(image, QPoint(0, 0), scene);

    const auto colour = [&](double frame, int dx, int dy) {
        return image.pixelColor(static_cast<int>(128 + 16 * frame) + dx, 62 + dy);
    };
    EXPECT_EQ(colour(5, 0, 0), theme::accent2);
    EXPECT_EQ(colour(5, 3, -3), theme::accent2);  // a square's corner, where a diamond has none
    EXPECT_NE(colour(20, 0, 0), theme::accent2);  // hollow
    EXPECT_EQ(colour(20, -4, 0), theme::accent2);  // its outline
    EXPECT_EQ(colour(40, 0, 0), QColor(Qt::white));
}

}  // namespace
}  // namespace rigwell
