#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "host/HostServices.h"
#include "media/PreviewAudio.h"
#include "model/AnimationEditing.h"
#include "model/EditCommands.h"
#include "model/Stores.h"
#include "support/DeferredScriptedDesktop.h"
#include "views/timeline/Timeline.h"
#include "views/timeline/TimelineStrip.h"
#include "views/widgets/Theme.h"

namespace rigwell {
namespace {

const QColor kKeyColour(0xf5, 0x9e, 0x0b);

// The timeline as the editor holds it: the strip in its scrolling area.
class TimelineFit : public ::testing::Test {
protected:
    BoneId addBone(const std::string& name, std::optional<BoneId> parent = std::nullopt) {
        Bone bone;
        bone.name = name;
        bone.parentId = parent;
        return stores.skeleton.addBone(bone).id;
    }
    void addBones(int count) {
        for (int i = 0; i < count; ++i) addBone("bone " + std::to_string(i));
    }
    void key(BoneId bone, int frame) {
        const int was = stores.animation.state().frame;
        stores.animation.setFrame(frame);
        stores.animation.insertKeyframe(bone, Keyframe(BonePose{}));
        stores.animation.setFrame(was);
    }
    void show(int width = 1000, int height = 179) {
        timeline.resize(width, height);
        timeline.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
        QApplication::processEvents();
    }
    TimelineStrip* strip() { return timeline.strip(); }
    QScrollBar* rowsScroll() { return timeline.stripArea()->verticalScrollBar(); }
    // What the strip shows in a band of the area's view, as on screen.
    QImage viewBand(int top, int height) {
        QApplication::processEvents();
        return timeline.stripArea()->viewport()->grab(QRect(0, top, strip()->width(), height)).toImage();
    }
    void click(QPointF at) {
        QTest::mouseClick(strip(), Qt::LeftButton, {}, at.toPoint());
    }
    std::vector<BoneId> rowBones() {
        std::vector<BoneId> ids;
        for (const TimelineRow& row : strip()->rows())
            if (row.kind == TimelineRow::Kind::Bone) ids.push_back(row.target);
        return ids;
    }

    Stores stores;
    HostServices host{std::make_unique<testing::DeferredScriptedDesktop>(std::make_shared<testing::DesktopScript>())};
    PreviewAudio audio{stores};
    Timeline timeline{stores, audio, {}};
};

// Scrolled down, the rows move under the ruler and the audio row, which
// show exactly what they showed at the top; a press there scrubs and picks
// no row hidden under them.
TEST_F(TimelineFit, RulerAndAudioRowStayWhileTheRowsScroll) {
    addBones(24);
    for (int i = 0; i < 24; ++i) key(stores.skeleton.state().bones[static_cast<std::size_t>(i)].id, 2 * i);
    stores.animation.setFrame(12);
    show();
    for (const bool withAudio : {false, true}) {
        SCOPED_TRACE(withAudio ? "with audio" : "ruler only");
        AudioLaneInfo lane;
        lane.enabled = withAudio;
        lane.name = "beat.wav";
        lane.audioDurationFrames = 30;
        lane.waveformPeaks.assign(50, 0.4);
        strip()->setAudioLane(lane);
        const int header = withAudio ? 56 : 20;
        rowsScroll()->setValue(0);
        const QImage top = viewBand(0, header);
        const QImage firstRow = viewBand(header, 28);
        ASSERT_GT(rowsScroll()->maximum(), 200);
        for (const int scrolled : {37, 200, rowsScroll()->maximum()}) {
            rowsScroll()->setValue(scrolled);
            EXPECT_EQ(strip()->pinnedTop(), scrolled);
            EXPECT_EQ(viewBand(0, header), top) << scrolled;
            // Under the header the rows have moved on.
            EXPECT_NE(viewBand(header, 28), firstRow) << scrolled;
        }
        // A press on the pinned ruler scrubs and leaves the selection.
        stores.editor.selectBone(stores.skeleton.state().bones[3].id);
        const QPointF ruler(strip()->layoutNow().frameX(40), strip()->pinnedTop() + 8);
        click(ruler);
        EXPECT_EQ(stores.animation.state().frame, 40);
        EXPECT_EQ(stores.editor.state().selectedBoneId, stores.skeleton.state().bones[3].id);
        if (withAudio) {
            // The audio row is no bone row either, wherever the rows are.
            EXPECT_EQ(strip()->layoutNow().rowAt(strip()->pinnedTop() + 40), std::nullopt);
        }
        // The first row in view under the header is the one a press picks.
        const double justUnder = strip()->pinnedTop() + header + 2;
        const auto row = strip()->layoutNow().rowAt(justUnder);
        ASSERT_TRUE(row);
        click(QPointF(60, justUnder));
        EXPECT_EQ(stores.editor.state().selectedBoneId, strip()->rows()[static_cast<std::size_t>(*row)].target);
        stores.animation.setFrame(12);
    }
}

// Rows come in the bone tree's order, not the list's, and follow its
// collapsed bones: a collapsed bone's whole subtree is hidden.
TEST_F(TimelineFit, RowsFollowTheBoneTreeAndItsCollapse) {
    const BoneId root = addBone("root");
    const BoneId leg = addBone("leg", root);
    const BoneId arm = addBone("arm", root);
    const BoneId foot = addBone("foot", leg);
    const BoneId toe = addBone("toe", foot);
    const BoneId tail = addBone("tail");
    key(toe, 5);
    show();
    struct Case {
        std::set<BoneId> collapsed;
        std::vector<BoneId> rows;
    };
    for (const Case& c : {Case{{}, {root, leg, foot, toe, arm, tail}}, Case{{leg}, {root, leg, arm, tail}},
                          Case{{foot}, {root, leg, foot, arm, tail}}, Case{{root}, {root, tail}},
                          Case{{root, leg}, {root, tail}}}) {
        timeline.setCollapsedBones(c.collapsed);
        EXPECT_EQ(rowBones(), c.rows);
        EXPECT_EQ(strip()->height(), 20 + 28 * static_cast<int>(c.rows.size()));
        // A press on the last row picks the bone drawn there.
        click(QPointF(60, 20 + 28 * (static_cast<double>(c.rows.size()) - 1) + 14));
        EXPECT_EQ(stores.editor.state().selectedBoneId, c.rows.back());
    }
    // The toe's key shows on the toe's row, fourth from the top.
    timeline.setCollapsedBones({});
    const QImage shot = strip()->grab().toImage();
    const int x = static_cast<int>(strip()->layoutNow().frameX(5));
    EXPECT_EQ(shot.pixelColor(x, 20 + 3 * 28 + 14), kKeyColour);
    EXPECT_NE(shot.pixelColor(x, 20 + 1 * 28 + 14), kKeyColour);
}

// Each animation keeps its own zoom and scroll: a click where another
// animation's zoom would put frame 8 picks the frame drawn there.
TEST_F(TimelineFit, EachAnimationKeepsItsZoomAndScroll) {
    addBones(2);
    show();
    strip()->setZoom(40, 128);
    strip()->setScrollX(300);
    const double walkZoom = strip()->zoom();
    const double walkScroll = strip()->scrollX();
    ASSERT_EQ(walkZoom, 40);
    ASSERT_EQ(walkScroll, 300);

    newAnimation(stores, "jump");
    stores.animation.setDuration(120);
    EXPECT_EQ(strip()->zoom(), 0);
    EXPECT_EQ(strip()->scrollX(), 0);
    struct Case {
        int animation;
        int frame;
    };
    for (const Case c : {Case{1, 20}, Case{0, 20}, Case{1, 95}, Case{0, 12}, Case{1, 0}}) {
        switchAnimation(stores, c.animation);
        if (c.animation == 0) {
            EXPECT_EQ(strip()->zoom(), walkZoom);
            EXPECT_EQ(strip()->scrollX(), walkScroll);
        } else {
            EXPECT_EQ(strip()->zoom(), 0);
        }
        const TimelineGeometry g = strip()->layoutNow();
        click(QPointF(g.frameX(c.frame), g.rowCentre(1)));
        EXPECT_EQ(stores.animation.state().frame, c.frame) << "animation " << c.animation;
        // K keys the frame the click was meant for.
        keySelectedBones(stores);
        EXPECT_TRUE(stores.animation.state().tracks.find({TrackKind::BoneRotate, stores.editor.state().selectedBoneId.value()})
                        ->contains(c.frame))
            << "animation " << c.animation;
    }
    // Zooming the second one leaves the first as it was.
    strip()->setZoom(12, 400);
    switchAnimation(stores, 0);
    EXPECT_EQ(strip()->zoom(), walkZoom);
    switchAnimation(stores, 1);
    EXPECT_EQ(strip()->zoom(), 12);
    // Renamed, an animation keeps its view; the others' follow them when
    // one before them is deleted.
    ASSERT_TRUE(renameAnimation(stores, 1, "leap"));
    EXPECT_EQ(strip()->zoom(), 12);
    newAnimation(stores, "idle");
    strip()->setZoom(30, 400);
    ASSERT_TRUE(deleteAnimation(stores, 0));
    switchAnimation(stores, 0);  // "leap"
    EXPECT_EQ(strip()->zoom(), 12);
    switchAnimation(stores, 1);  // "idle"
    EXPECT_EQ(strip()->zoom(), 30);
    // Another document opened starts shown whole, even where names match.
    OpenedDocument opened;
    opened.animations = {Animation{"idle", 90, {}}};
    stores.replaceDocument(std::move(opened), std::nullopt);
    EXPECT_EQ(strip()->zoom(), 0);
    EXPECT_EQ(strip()->scrollX(), 0);
}

// A key at frame 0 shows whole, clear of the name column, at every zoom;
// the ruler's numbers are written whole, the last one too.
TEST_F(TimelineFit, FrameZeroAndTheLastNumberShowWhole) {
    addBones(1);
    key(stores.skeleton.state().bones[0].id, 0);
    stores.animation.setFrame(25);  // the playhead clear of frame 0
    show();
    for (const double zoom : {0.0, 8.0, 40.0}) {
        if (zoom > 0) {
            strip()->setZoom(zoom, 128);
        } else {
            strip()->fitToDuration();
        }
        const QImage shot = strip()->grab().toImage();
        const int x0 = static_cast<int>(strip()->layoutNow().frameX(0));
        for (int dx = -3; dx <= 3; ++dx) EXPECT_EQ(shot.pixelColor(x0 + dx, 34), kKeyColour) << zoom << " " << dx;
        EXPECT_EQ(shot.pixelColor(x0, 34 - 3), kKeyColour);
        EXPECT_EQ(shot.pixelColor(x0, 34 + 3), kKeyColour);
        // The diamond's tip stops short of the column's edge.
        EXPECT_NE(shot.pixelColor(121, 34), kKeyColour);
        EXPECT_GT(x0 - 6, 120);
    }

    // Scrolled on, an eased segment running under the name column is not
    // drawn over the names.
    const BoneId bone = stores.skeleton.state().bones[0].id;
    key(bone, 40);
    TrackKeys eased = *stores.animation.state().tracks.find({TrackKind::BoneRotate, bone});
    eased.at(0).setCurve(KeyCurve::bezier(0.42, 0, 0.58, 1));
    stores.animation.replaceTracks({{{TrackKind::BoneRotate, bone}, eased}});
    strip()->setZoom(40, 128);
    strip()->setScrollX(400);
    {
        const QImage shot = strip()->grab().toImage();
        const int segmentX = static_cast<int>(strip()->layoutNow().frameX(20));
        ASSERT_EQ(shot.pixelColor(segmentX, 34), theme::accent2);  // the segment is drawn in the frames
        for (int x = 0; x < 120; ++x) EXPECT_NE(shot.pixelColor(x, 34), theme::accent2) << x;
    }

    // Light ink of a number, as against the ruler and its ticks.
    const auto numberInk = [](const QImage& shot, int x0, int x1) {
        int ink = 0;
        for (int x = std::max(0, x0); x < std::min(shot.width(), x1); ++x)
            for (int y = 6; y < 12; ++y) {
                const QColor c = shot.pixelColor(x, y);
                // Numbers are 0.4 white over the ruler, the minor ticks 0.05
                // and 0.15; the major ticks' columns are left out.
                if (c.red() > 64) ++ink;
            }
        return ink;
    };
    for (const int width : {1000, 1183, 760}) {
        for (const int duration : {60, 100, 30}) {
            stores.animation.setDuration(duration);
            timeline.resize(width, 179);
            QApplication::processEvents();
            strip()->fitToDuration();
            const QImage shot = strip()->grab().toImage();
            const int last = static_cast<int>(strip()->layoutNow().frameX(duration));
            SCOPED_TRACE(std::to_string(width) + " px, " + std::to_string(duration) + " frames");
            // The last number stands left of its tick, whole: nothing of it in
            // the last columns, where it would be cut.
            EXPECT_EQ(numberInk(shot, shot.width() - 2, shot.width()), 0);
            EXPECT_GT(numberInk(shot, last - 20, last - 1), 6);
        }
    }
}

}  // namespace
}  // namespace rigwell
