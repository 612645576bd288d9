// A mesh's deform keys on the timeline: a row of their own under the bones,
// a click picks a key without picking a bone, x removes the picked key
// as one step, a double click removes the key shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "model/Stores.h"
#include "views/timeline/StripWindow.h"
#include "views/timeline/TimelineStrip.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

// Two bones on a 1000 px strip of 60 frames (880/60 px a frame), rows centred
// at y 34 and 62; mesh 3's deform keys at 12 and 40 in the row centred at 90.
class StripDeformKeys : public ::testing::Test {
protected:
    StripDeformKeys() {
        hip = s.skeleton.addBone(testing::makeBone(0, "hip")).id;
        s.skeleton.addBone(testing::makeBone(0, "arm"));
        Key key;
        key.value.setList({1, 2, 3, 4});
        Tracks tracks = s.animation.state().tracks;
        tracks.set({TrackKind::MeshDeform, 3}, {{12, key}, {40, key}});
        s.animation.setAnimations({Animation{"animation", 60, tracks}}, 0);
        s.history.clearHistory();
        strip = testing::showStrip(s, window, 250);
    }
    static double frameX(double frame) { return 120 + frame * 880.0 / 60; }
    const TrackKeys* deform() const { return s.animation.state().tracks.find({TrackKind::MeshDeform, 3}); }

    Stores s;
    BoneId hip = 0;
    QWidget window;
    TimelineStrip* strip = nullptr;
};

TEST_F(StripDeformKeys, TheMeshHasARowWhoseKeysArePickedAndDeletedAlone) {
    const auto rows = strip->slotRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, TimelineRow::Kind::Mesh);
    EXPECT_EQ(rows[0].name, "mesh 3 deform");
    s.editor.selectBone(hip);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPointF(frameX(12), 90).toPoint());
    EXPECT_EQ(s.editor.state().selectedKeys, (KeySelection{KeyRef{{TrackKind::MeshDeform, 3}, 12}}));
    EXPECT_EQ(s.editor.state().selectedBoneId, hip);  // the row names no bone
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, 'x');
    ASSERT_NE(deform(), nullptr);
    EXPECT_FALSE(deform()->contains(12));
    EXPECT_TRUE(deform()->contains(40));
    EXPECT_EQ(s.history.state().past.size(), 1u);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPointF(frameX(40), 90).toPoint());
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPointF(frameX(40), 90).toPoint());
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPointF(frameX(40), 90).toPoint());
    EXPECT_TRUE(!deform() || deform()->empty());
    s.history.undo();
    ASSERT_NE(deform(), nullptr);
    EXPECT_TRUE(deform()->contains(40));
}

}  // namespace
}  // namespace rigwell
