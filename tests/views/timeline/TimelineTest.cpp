/*
 * Checks the timeline widget as a whole: its strip must fit the scroll area and paint what the
 * stores hold. Each test fills the stores and then shows the window, since sizes and pixels are
 * read from the laid-out widget. Changes made after that are waited for with the QTRY macros.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "host/HostServices.h"
#include "media/PreviewAudio.h"
#include "model/Stores.h"
#include "support/DeferredScriptedDesktop.h"
#include "views/timeline/Timeline.h"
#include "views/timeline/TimelineControls.h"
#include "views/timeline/TimelineStrip.h"

namespace rigwell {
namespace {

class TimelineWidget : public ::testing::Test {
protected:
    void addBones(int count) {
        for (int i = 0; i < count; ++i) {
            Bone bone;
            bone.name = "bone " + std::to_string(i);
            stores.skeleton.addBone(bone);
        }
    }

    // A failed assertion here returns from this helper only, so the calling test still runs on.
    void show() {
        timeline.resize(1000, 179);
        timeline.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
    }

    // Declared first because the audio and the timeline are built on it, and so destroyed after
    // both.
    Stores stores;
    HostServices host{std::make_unique<testing::DeferredScriptedDesktop>(std::make_shared<testing::DesktopScript>())};
    PreviewAudio audio{stores};
    Timeline timeline{stores, audio, {}};
};

TEST_F(TimelineWidget, SurfaceFillsTheAreaWidthAndScrollsOnlyVertically) {
    addBones(2);
    show();
    QScrollArea* area = timeline.stripArea();
    EXPECT_EQ(timeline.strip()->width(), area->viewport()->width());
    EXPECT_EQ(timeline.strip()->height(), 20 + 2 * 28);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    // Adds to the two bones already there: 22 rows need 636 px, far more than the 179 px window.
    addBones(20);
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(timeline.strip()->height(), 20 + 22 * 28);
    // The scrollbar takes its width from the surface, never adds a sideways scroll.
    QTRY_COMPARE(timeline.strip()->width(), area->viewport()->width());
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);

    timeline.resize(1400, 179);
    QTRY_COMPARE(timeline.strip()->width(), area->viewport()->width());
    EXPECT_GT(timeline.strip()->width(), 1300);
}

TEST_F(TimelineWidget, ShowsWhatTheStoresHold) {
    addBones(1);
    stores.animation.setFrame(10);
    stores.animation.insertKeyframe(0, Keyframe(BonePose{}));
    stores.animation.setFrame(30);
    show();
    const QImage shot = timeline.strip()->grab().toImage();
    // On a 1000 px strip a frame is about 14.53 px, which puts frame 10 at x 273 and frame 30 at x
    // 564.
    const double f = (timeline.strip()->width() - 128.0) / 60;
    // The diamond of frame 10 on the only row, and the playhead at frame 30.
    EXPECT_EQ(shot.pixelColor(static_cast<int>(128 + 10 * f), 34), QColor(0xf5, 0x9e, 0x0b));
    EXPECT_EQ(shot.pixelColor(static_cast<int>(128 + 30 * f), 40), QColor(0x7c, 0x3a, 0xed));
}

}  // namespace
}  // namespace rigwell
