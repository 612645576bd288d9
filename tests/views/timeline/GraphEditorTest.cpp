#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

#include "host/HostServices.h"
#include "media/PreviewAudio.h"
#include "model/CurveEditing.h"
#include "model/Stores.h"
#include "model/TrackKinds.h"
#include "model/TrackSampler.h"
#include "support/DeferredScriptedDesktop.h"
#include "support/TestBones.h"
#include "views/timeline/GraphEditor.h"
#include "views/timeline/Timeline.h"
#include "views/timeline/TimelineStrip.h"

namespace rigwell {
namespace {

using testing::makeBone;

// The Spine 4.1 runtime's reading of a Bezier segment whose control points
// are given in frames and values, as its exported timeline holds them
// (CurveTimeline.setBezier and getBezierValue).
double runtimeBezierValue(double time, double time1, double value1, double cx1, double cy1, double cx2, double cy2,
                          double time2, double value2) {
    const double tmpx = (time1 - cx1 * 2 + cx2) * 0.03, tmpy = (value1 - cy1 * 2 + cy2) * 0.03;
    const double dddx = ((cx1 - cx2) * 3 - time1 + time2) * 0.006, dddy = ((cy1 - cy2) * 3 - value1 + value2) * 0.006;
    double ddx = tmpx * 2 + dddx, ddy = tmpy * 2 + dddy;
    double dx = (cx1 - time1) * 0.3 + tmpx + dddx * 0.16666667, dy = (cy1 - value1) * 0.3 + tmpy + dddy * 0.16666667;
    double x = time1 + dx, y = value1 + dy;
    double curves[18];
    for (int i = 0; i < 18; i += 2) {
        curves[i] = x;
        curves[i + 1] = y;
        dx += ddx;
        dy += ddy;
        ddx += dddx;
        ddy += dddy;
        x += dx;
        y += dy;
    }
    if (curves[0] > time) return value1 + (time - time1) / (curves[0] - time1) * (curves[1] - value1);
    for (int i = 2; i < 18; i += 2)
        if (curves[i] >= time)
            return curves[i - 1] + (time - curves[i - 2]) / (curves[i] - curves[i - 2]) * (curves[i + 1] - curves[i - 1]);
    return curves[17] + (time - curves[16]) / (time2 - curves[16]) * (value2 - curves[17]);
}

double distance(const QColor& a, const QColor& b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// The arm: rotation 0 at frame 0 and 90 at 30, translate (10, -20) then
// (40, 60), all straight; the leg, not selected, has keys of its own.
class GraphEditing : public ::testing::Test {
protected:
    GraphEditing() {
        arm = s.skeleton.addBone(makeBone(0, "arm")).id;
        leg = s.skeleton.addBone(makeBone(0, "leg")).id;
        TrackKeys rotate;
        rotate[0].value.numbers = {0};
        rotate[30].value.numbers = {90};
        TrackKeys translate;
        translate[0].value.numbers = {10, -20};
        translate[30].value.numbers = {40, 60};
        TrackKeys legRotate;
        legRotate[5].value.numbers = {500};
        legRotate[9].value.numbers = {-500};
        s.animation.replaceTracks({{rotateTrack(), rotate}, {translateTrack(), translate}, {{TrackKind::BoneRotate, leg}, legRotate}});
        s.animation.setFrame(40);  // the playhead clear of the keys
        s.history.clearHistory();
        graph.resize(900, 320);
        graph.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&graph));
        s.editor.selectBone(arm);
        QApplication::processEvents();
    }

    TrackId rotateTrack() const { return {TrackKind::BoneRotate, arm}; }
    TrackId translateTrack() const { return {TrackKind::BoneTranslate, arm}; }
    const TrackKeys& keysOf(TrackId track) const { return *s.animation.state().tracks.find(track); }
    QPointF pointAt(TrackId track, int frame, int component = 0) const {
        return *graph.pointPosition({KeyRef{track, frame}, component});
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(type, at, graph.mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(&graph, &event);
    }
    // Press, move in steps, release: as the pointer drags.
    void dragFrom(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {}) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void click(QPointF at, Qt::KeyboardModifiers modifiers = {}) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    std::size_t undoSteps() const { return s.history.state().past.size(); }

    Stores s;
    BoneId arm = 0, leg = 0;
    GraphEditor graph{s};
};

// Every kind of the table that holds numbers shows one curve per number for
// a track of the selected bone or of a slot on it; named kinds and other
// bones' tracks show none.
TEST_F(GraphEditing, CurvesComeFromTheKindTable) {
    const Slot slot = s.slots.addSlot(arm, "sleeve");
    std::map<TrackId, std::optional<TrackKeys>> tracks;
    std::vector<std::pair<TrackId, int>> expected;
    for (const TrackKindInfo& kind : trackKinds()) {
        const TrackId track{kind.kind, kind.target == TrackTarget::Bone ? arm : slot.id};
        TrackKeys keys;
        keys[2].value.numbers = {1, 2, 3, 4};
        keys[2].value.name = std::string("open");
        keys[8] = keys[2];
        tracks[track] = keys;
        if (kind.named || kind.components == 0) continue;
        for (int c = 0; c < kind.components; ++c) expected.emplace_back(track, c);
    }
    s.animation.replaceTracks(tracks);
    std::vector<std::pair<TrackId, int>> shown;
    for (const GraphCurve& curve : graph.curves()) {
        shown.emplace_back(curve.track, curve.component);
        const TrackKindInfo& kind = trackKind(curve.track.kind);
        EXPECT_NE(curve.label.find(std::string(kind.label)), std::string::npos) << curve.label;
    }
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);

    s.editor.selectBone(leg);
    ASSERT_EQ(graph.curves().size(), 1u);
    EXPECT_EQ(graph.curves()[0].track, (TrackId{TrackKind::BoneRotate, leg}));
    s.editor.selectBone(std::nullopt);
    EXPECT_TRUE(graph.curves().empty());
}

// A picked key shows its handles; dragging one shapes the segment so that
// the editor samples it exactly as the runtime samples the Bezier with the
// handle where it was dropped, and draws the line through those values. The
// drag is one undo step.
TEST_F(GraphEditing, HandleDragSamplesAsTheRuntimeDoes) {
    struct Case {
        TrackId track;
        int component;
        int frame;  // the key whose handle is dragged
        HandleEnd end;
        double toFrame, toValue;
    };
    for (const Case& c : {Case{rotateTrack(), 0, 0, HandleEnd::Leaving, 14, 80},
                          Case{translateTrack(), 1, 30, HandleEnd::Arriving, 24, 90},
                          Case{translateTrack(), 0, 0, HandleEnd::Leaving, 3, -15}}) {
        SCOPED_TRACE(std::string(trackKind(c.track.kind).word) + " " + std::to_string(c.component));
        graph.frameAll();
        click(pointAt(c.track, c.frame, c.component));
        ASSERT_EQ(graph.selectedPoints(), (CurvePoints{CurvePoint{KeyRef{c.track, c.frame}, c.component}}));
        const CurveHandle handle{KeyRef{c.track, 0}, c.component, c.end};
        const auto from = graph.handleScreenPosition(handle);
        ASSERT_TRUE(from);
        const GraphView view = graph.view();
        const QPoint to = view.at(c.toFrame, c.toValue).toPoint();
        const std::size_t before = undoSteps();
        dragFrom(*from, to);
        EXPECT_EQ(undoSteps(), before + 1);

        const double v0 = keysOf(c.track).at(0).value[c.component];
        const double v1 = keysOf(c.track).at(30).value[c.component];
        double cx1 = 10, cy1 = v0 + (v1 - v0) / 3, cx2 = 20, cy2 = v0 + (v1 - v0) * 2 / 3;
        (c.end == HandleEnd::Leaving ? cx1 : cx2) = view.frameAt(to.x());
        (c.end == HandleEnd::Leaving ? cy1 : cy2) = view.valueAt(to.y());
        // The dragged curve alone, without the handles drawn over it.
        graph.setSelectedPoints({});
        for (const GraphCurve& other : graph.curves())
            graph.setCurveHidden(other, !(other.track == c.track && other.component == c.component));
        const QImage shot = graph.grab().toImage();
        for (const GraphCurve& other : graph.curves()) graph.setCurveHidden(other, false);
        const QColor background(0x13, 0x13, 0x1a);  // the plot's own
        const QColor colour = std::find_if(graph.curves().begin(), graph.curves().end(), [&](const GraphCurve& g) {
                                  return g.track == c.track && g.component == c.component;
                              })->colour;
        for (const int frame : {2, 6, 11, 15, 19, 23, 28}) {
            SCOPED_TRACE(frame);
            const double runtime = runtimeBezierValue(frame, 0, v0, cx1, cy1, cx2, cy2, 30, v1);
            const double sampled = sampleTrack(trackKind(c.track.kind), keysOf(c.track), frame)->numbers[c.component];
            EXPECT_NEAR(sampled, runtime, 1e-9);
            // The drawn line passes through the sampled value: within a
            // pixel of it, or of where its slope takes it across the column.
            const QPointF at = view.at(frame, sampled);
            const auto value = [&](int f) {
                return sampleTrack(trackKind(c.track.kind), keysOf(c.track), f)->numbers[c.component];
            };
            const double slope = (view.y(value(frame + 1)) - view.y(value(frame - 1))) / (2 * view.pixelsPerFrame);
            const int reach = static_cast<int>(std::ceil(std::abs(slope) * 0.6)) + 1;
            bool drawn = false;
            for (int dy = -reach; dy <= reach && !drawn; ++dy) {
                const QColor pixel = shot.pixelColor(static_cast<int>(at.x()), static_cast<int>(std::floor(at.y())) + dy);
                // Mostly the curve's colour, as a 1.5 px antialiased line leaves it.
                drawn = distance(pixel, colour) < 0.5 * distance(background, colour);
            }
            EXPECT_TRUE(drawn);
        }
    }
    // Each drag undoes on its own.
    s.history.undo();
    EXPECT_TRUE(keysOf(translateTrack()).at(0).curve(0).isLinear());
    EXPECT_EQ(keysOf(translateTrack()).at(0).curve(1).kind, KeyCurve::Kind::Bezier);
    s.history.undo();
    s.history.undo();
    EXPECT_TRUE(keysOf(rotateTrack()).at(0).curve(0).isLinear());
    EXPECT_FALSE(s.history.canUndo());
}

// Dragging a point moves its key in time (whole frames) and its number in
// value, all in one undo step however many moves the drag takes.
TEST_F(GraphEditing, PointDragIsOneUndoStep) {
    const GraphView view = graph.view();
    const QPointF from = pointAt(rotateTrack(), 30);
    const QPointF to = from + QPointF(5 * view.pixelsPerFrame, -40);
    dragFrom(from, to);
    ASSERT_EQ(undoSteps(), 1u);
    ASSERT_FALSE(keysOf(rotateTrack()).contains(30));
    ASSERT_TRUE(keysOf(rotateTrack()).contains(35));
    EXPECT_NEAR(keysOf(rotateTrack()).at(35).value[0], 90 + view.valueAt(to.y()) - view.valueAt(from.y()), 1e-9);
    EXPECT_GT(keysOf(rotateTrack()).at(35).value[0], 90);
    // The whole key moved: the translate track is another track and stays.
    EXPECT_TRUE(keysOf(translateTrack()).contains(30));
    EXPECT_EQ(graph.selectedPoints(), (CurvePoints{CurvePoint{KeyRef{rotateTrack(), 35}, 0}}));
    s.history.undo();
    EXPECT_DOUBLE_EQ(keysOf(rotateTrack()).at(30).value[0], 90);
    EXPECT_FALSE(s.history.canUndo());
}

// A band over empty space picks the points inside it; with Shift it adds to
// them; a click on empty space drops them.
TEST_F(GraphEditing, BandPicksThePointsInside) {
    const QPointF first = pointAt(rotateTrack(), 0);
    const double left = first.x() - 10;
    const double right = (first.x() + pointAt(rotateTrack(), 30).x()) / 2;
    const GraphView view = graph.view();
    dragFrom(QPointF(left, view.plot.top() + 2), QPointF(right, view.plot.bottom() - 2));
    const CurvePoints atZero{CurvePoint{KeyRef{rotateTrack(), 0}, 0}, CurvePoint{KeyRef{translateTrack(), 0}, 0},
                             CurvePoint{KeyRef{translateTrack(), 0}, 1}};
    EXPECT_EQ(graph.selectedPoints(), atZero);
    EXPECT_EQ(undoSteps(), 0u);
    // Their keys are the editor's picked keys.
    EXPECT_EQ(s.editor.state().selectedKeys, (KeySelection{KeyRef{rotateTrack(), 0}, KeyRef{translateTrack(), 0}}));

    // Shift adds the rotate key at 30 alone: a band round it only.
    const QPointF last = pointAt(rotateTrack(), 30);
    dragFrom(last - QPointF(8, 8), last + QPointF(8, 8), Qt::ShiftModifier);
    CurvePoints both = atZero;
    both.insert(CurvePoint{KeyRef{rotateTrack(), 30}, 0});
    EXPECT_EQ(graph.selectedPoints(), both);

    click(QPointF(right, view.plot.top() + 3));
    EXPECT_TRUE(graph.selectedPoints().empty());
    EXPECT_TRUE(s.editor.state().selectedKeys.empty());

    // Keys picked elsewhere are picked here, every number of each.
    s.editor.selectKeys({KeyRef{translateTrack(), 30}});
    EXPECT_EQ(graph.selectedPoints(), (CurvePoints{CurvePoint{KeyRef{translateTrack(), 30}, 0},
                                                   CurvePoint{KeyRef{translateTrack(), 30}, 1}}));
}

// Frame All brings every shown curve into the plot, the highest and lowest
// values near its edges, wherever the view had been zoomed to.
TEST_F(GraphEditing, FrameAllShowsEveryCurveWhole) {
    for (int i = 0; i < 6; ++i) {
        QWheelEvent wheel(QPointF(700, 100), graph.mapToGlobal(QPointF(700, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&graph, &wheel);
    }
    const auto inPlot = [&] {
        const QRectF plot = graph.view().plot;
        for (const GraphCurve& curve : graph.curves())
            for (const auto& [frame, key] : keysOf(curve.track))
                if (!plot.contains(*graph.pointPosition({KeyRef{curve.track, frame}, curve.component}))) return false;
        return true;
    };
    ASSERT_FALSE(inPlot());
    QTest::keyClick(&graph, Qt::Key_F);
    EXPECT_TRUE(inPlot());
    const QRectF plot = graph.view().plot;
    // The highest value (90) and the lowest (-20) sit within the margin of the edges.
    EXPECT_LT(pointAt(rotateTrack(), 30).y() - plot.top(), 30);
    EXPECT_LT(plot.bottom() - pointAt(translateTrack(), 0, 1).y(), 30);
    EXPECT_LT(pointAt(rotateTrack(), 0).x() - plot.left(), 40);
    EXPECT_LT(plot.right() - pointAt(rotateTrack(), 30).x(), 40);
}

// The right button offers the key menu's eases for the picked points; each
// eases only the numbers picked.
TEST_F(GraphEditing, EasePresetsApplyToThePickedNumbers) {
    const QPointF y0 = pointAt(translateTrack(), 0, 1);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, y0.toPoint(), graph.mapToGlobal(y0.toPoint()));
    QApplication::sendEvent(&graph, &menu);
    ASSERT_TRUE(graph.easeMenu() && graph.easeMenu()->isVisible());
    QStringList texts;
    for (QAction* action : graph.easeMenu()->actions()) texts << action->text();
    for (const char* preset : {"Linear", "Stepped", "Ease In", "Ease Out", "Ease In-Out"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(preset))) << preset;
    for (QAction* action : graph.easeMenu()->actions())
        if (action->text() == QStringLiteral("Ease In")) action->trigger();
    graph.easeMenu()->hide();
    EXPECT_EQ(keysOf(translateTrack()).at(0).curve(1), KeyCurve::bezier(0.42, 0, 1, 1));
    EXPECT_TRUE(keysOf(translateTrack()).at(0).curve(0).isLinear());
    EXPECT_EQ(undoSteps(), 1u);
}

// In the timeline the graph is the second view, with its Frame All button.
TEST(TimelineGraphView, TheSwitchShowsTheGraphAndBack) {
    Stores stores;
    HostServices host{std::make_unique<testing::DeferredScriptedDesktop>(std::make_shared<testing::DesktopScript>())};
    PreviewAudio audio{stores};
    Timeline timeline{stores, audio, {}};
    timeline.resize(1000, 300);
    timeline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
    EXPECT_FALSE(timeline.showsGraph());
    EXPECT_FALSE(timeline.frameAllButton()->isVisible());
    timeline.graphViewButton()->click();
    EXPECT_TRUE(timeline.showsGraph());
    EXPECT_TRUE(timeline.graphEditor()->isVisible());
    EXPECT_TRUE(timeline.frameAllButton()->isVisible());
    EXPECT_GT(timeline.graphEditor()->height(), 200);
    timeline.keysViewButton()->click();
    EXPECT_FALSE(timeline.showsGraph());
    EXPECT_TRUE(timeline.strip()->isVisible());
}

}  // namespace
}  // namespace rigwell
