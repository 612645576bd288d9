/*
 * Tests curve editing on a bone's rotate and translate tracks: dragging handles and key points,
 * setting eases, and reading values between keys. The handle tests compare the editor's sampling
 * with a separate calculation of the runtime's stepped Bezier, for several drops on a segment from
 * frame 0 to 30. The fixture builds the tracks and then clears the history, so undo counts start
 * at zero. A drag applies each move to the state at its start, not to the result of the move
 * before, and its moves share one undo step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/CurveEditing.h"
#include "model/Stores.h"
#include "model/TrackKinds.h"
#include "model/TrackSampler.h"
#include "support/TestBones.h"

namespace {

using namespace rigwell;
using rigwell::testing::makeBone;

// The Spine 4.1 runtime's Bezier segment, in its own absolute terms: the
// control points are (time, value) pairs as the exported timeline holds
// them, sampled at nine steps by forward differencing (CurveTimeline.setBezier)
// and read piecewise linearly (getBezierValue).
double runtimeBezierValue(double time, double time1, double value1, double cx1, double cy1, double cx2, double cy2,
                          double time2, double value2) {
    // The curve is stepped at tenths of its parameter, so 0.3, 0.03 and 0.006 are 3 times 0.1, 3
    // times 0.1 squared and 6 times 0.1 cubed. With keys at 0 and 30 and controls at 10 and 20,
    // tmpx and dddx come to 0 and dx to 3, which puts the points at 3, 6 and so on to 27.
    const double tmpx = (time1 - cx1 * 2 + cx2) * 0.03, tmpy = (value1 - cy1 * 2 + cy2) * 0.03;
    const double dddx = ((cx1 - cx2) * 3 - time1 + time2) * 0.006, dddy = ((cy1 - cy2) * 3 - value1 + value2) * 0.006;
    double ddx = tmpx * 2 + dddx, ddy = tmpy * 2 + dddy;
    // The rounded sixth matters to the comparison. For a leaving handle at (12, 70) dddy is 0.72,
    // so an exact sixth would shift the value by about 2.4e-9 with each step, more than the 1e-9
    // the test allows.
    double dx = (cx1 - time1) * 0.3 + tmpx + dddx * 0.16666667, dy = (cy1 - value1) * 0.3 + tmpy + dddy * 0.16666667;
    double x = time1 + dx, y = value1 + dy;
    std::vector<double> curves;
    for (int n = 0; n < 9; ++n) {
        curves.push_back(x);
        curves.push_back(y);
        // The order matters: dx takes the old ddx before ddx takes dddx, and x moves last, by the
        // new dx.
        dx += ddx;
        dy += ddy;
        ddx += dddx;
        ddy += dddy;
        x += dx;
        y += dy;
    }
    // The keys themselves are not in the list, so a time before the first point is read on the
    // line from the starting key.
    if (curves[0] > time) return value1 + (time - time1) / (curves[0] - time1) * (curves[1] - value1);
    // Times sit at even indexes, each followed by its value. Starting at 2 guarantees a point
    // before, at i - 2.
    for (std::size_t i = 2; i < curves.size(); i += 2) {
        if (curves[i] >= time) {
            const double px = curves[i - 2], py = curves[i - 1];
            return py + (time - px) / (curves[i] - px) * (curves[i + 1] - py);
        }
    }
    // Past the ninth point, at indexes 16 and 17, the line runs to the ending key.
    const double px = curves[16], py = curves[17];
    return py + (time - px) / (time2 - px) * (value2 - py);
}

// One bone: rotation keyed 0 at frame 0 and 90 at frame 30, translate
// (10, -20) at 0 and (40, 60) at 30, all straight.
class CurveEditing : public ::testing::Test {
protected:
    CurveEditing() {
        bone = s.skeleton.addBone(makeBone(0, "arm")).id;
        TrackKeys rotate;
        rotate[0].value.numbers = {0};
        rotate[30].value.numbers = {90};
        TrackKeys translate;
        translate[0].value.numbers = {10, -20};
        translate[30].value.numbers = {40, 60};
        s.animation.replaceTracks({{rotateTrack(), rotate}, {translateTrack(), translate}});
        s.history.clearHistory();
    }

    TrackId rotateTrack() const { return {TrackKind::BoneRotate, bone}; }
    TrackId translateTrack() const { return {TrackKind::BoneTranslate, bone}; }
    // Looks the track up at each call, so a check after an edit reads the current keys; the track
    // must exist.
    const TrackKeys& keysOf(TrackId track) const { return *s.animation.state().tracks.find(track); }
    double sampled(TrackId track, int component, int frame) const {
        return sampleTrack(trackKind(track.kind), keysOf(track), frame)->numbers[static_cast<std::size_t>(component)];
    }

    Stores s;
    BoneId bone = 0;
};

struct HandleCase {
    const char* name;
    bool translate;  // else rotate
    int component;
    HandleEnd end;
    // May lie outside the segment: the frame is then clamped to it, so 45 becomes 30, while the
    // value is kept as given.
    double frame;  // where the handle is dropped
    double value;
};

class CurveHandleDrag : public CurveEditing, public ::testing::WithParamInterface<HandleCase> {};

// Wherever a handle is dropped, the editor samples the segment exactly as
// the runtime samples the Bezier with that control point in frames and
// values, at whole frames and between them, and the other handle stays at
// the straight line's third.
TEST_P(CurveHandleDrag, SamplesAsTheRuntimeDoes) {
    const HandleCase& c = GetParam();
    const TrackId track = c.translate ? translateTrack() : rotateTrack();
    CurveDrag drag(s, 1);
    // Both handles are addressed by the key that starts the segment, so the arriving one also
    // names the key at 0.
    drag.moveHandle({KeyRef{track, 0}, c.component, c.end}, c.frame, c.value);

    const double v0 = keysOf(track).at(0).value[c.component];
    const double v1 = keysOf(track).at(30).value[c.component];
    // Both controls start on the straight line's thirds, for rotation (10, 30) and (20, 60); the
    // dragged one is then replaced.
    double cx1 = 10, cy1 = v0 + (v1 - v0) / 3, cx2 = 20, cy2 = v0 + (v1 - v0) * 2 / 3;
    const double dropped = std::clamp(c.frame, 0.0, 30.0);
    if (c.end == HandleEnd::Leaving) {
        cx1 = dropped;
        cy1 = c.value;
    } else {
        cx2 = dropped;
        cy2 = c.value;
    }
    const auto handle = handlePosition(s.animation.state().tracks, {KeyRef{track, 0}, c.component, c.end});
    ASSERT_TRUE(handle);
    EXPECT_NEAR(handle->frame, dropped, 1e-9);
    EXPECT_NEAR(handle->value, c.value, 1e-9);

    const TrackKindInfo& kind = trackKind(track.kind);
    for (const int frame : {1, 4, 9, 12, 15, 21, 26, 29}) {
        SCOPED_TRACE(frame);
        const double runtime = runtimeBezierValue(frame, 0, v0, cx1, cy1, cx2, cy2, 30, v1);
        EXPECT_NEAR(sampled(track, c.component, frame), runtime, 1e-9);
        EXPECT_NEAR(*curveValueAt(kind, keysOf(track), c.component, frame + 0.37),
                    runtimeBezierValue(frame + 0.37, 0, v0, cx1, cy1, cx2, cy2, 30, v1), 1e-9);
    }
    // The translate's other number keeps its straight line.
    if (c.translate) {
        const int other = 1 - c.component;
        EXPECT_TRUE(keysOf(track).at(0).curve(other).isLinear());
        EXPECT_DOUBLE_EQ(sampled(track, other, 15), (keysOf(track).at(0).value[other] + keysOf(track).at(30).value[other]) / 2);
    }
}

// The drops include a value above both keys (130), one below both (-50), a frame past the end (45)
// and an arriving handle at 5, ahead of the leaving one at 10. The names become part of the test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Handles, CurveHandleDrag,
                         ::testing::Values(HandleCase{"RotateLeavingUp", false, 0, HandleEnd::Leaving, 12, 70},
                                           HandleCase{"RotateArrivingOvershoot", false, 0, HandleEnd::Arriving, 24, 130},
                                           HandleCase{"RotateLeavingPastTheEnd", false, 0, HandleEnd::Leaving, 45, 10},
                                           HandleCase{"TranslateXArriving", true, 0, HandleEnd::Arriving, 5, 40},
                                           HandleCase{"TranslateYLeavingBelow", true, 1, HandleEnd::Leaving, 8, -50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurveEditing, OneDragIsOneUndoStepAndTheNextDragItsOwn) {
    const KeyCurve before = keysOf(rotateTrack()).at(0).curve(0);
    {
        CurveDrag drag(s, 7);
        for (double v : {20.0, 40.0, 55.0}) drag.moveHandle({KeyRef{rotateTrack(), 0}, 0, HandleEnd::Leaving}, 10, v);
    }
    ASSERT_EQ(s.history.state().past.size(), 1u);
    EXPECT_NEAR(handlePosition(s.animation.state().tracks, {KeyRef{rotateTrack(), 0}, 0, HandleEnd::Leaving})->value,
                55, 1e-9);
    {
        CurveDrag drag(s, 8);
        drag.movePoints({CurvePoint{KeyRef{rotateTrack(), 30}, 0}}, 0, 10);
        drag.movePoints({CurvePoint{KeyRef{rotateTrack(), 30}, 0}}, 0, 15);
    }
    ASSERT_EQ(s.history.state().past.size(), 2u);
    // Each offset counts from the press: 90 + 15 gives 105, where adding up the moves would give
    // 115.
    EXPECT_DOUBLE_EQ(keysOf(rotateTrack()).at(30).value[0], 105);
    s.history.undo();
    EXPECT_DOUBLE_EQ(keysOf(rotateTrack()).at(30).value[0], 90);
    s.history.undo();
    EXPECT_EQ(keysOf(rotateTrack()).at(0).curve(0), before);
    EXPECT_FALSE(s.history.canUndo());
}

TEST_F(CurveEditing, MovingPointsStartsFromThePressEachTime) {
    TrackKeys rotate = keysOf(rotateTrack());
    rotate[10].value.numbers = {45};
    s.animation.replaceTracks({{rotateTrack(), rotate}});
    // Made after the tracks are replaced, so the state it starts from has the key at 10.
    CurveDrag drag(s, 1);
    const CurvePoints picked{CurvePoint{KeyRef{rotateTrack(), 10}, 0}};
    // Over the key at 30 it replaces it; moved on, the key at 30 is back.
    EXPECT_EQ(drag.movePoints(picked, 20, 0), (CurvePoints{CurvePoint{KeyRef{rotateTrack(), 30}, 0}}));
    EXPECT_EQ(keysOf(rotateTrack()).size(), 2u);
    EXPECT_DOUBLE_EQ(keysOf(rotateTrack()).at(30).value[0], 45);
    drag.movePoints(picked, 5, -5);
    EXPECT_EQ(keysOf(rotateTrack()).size(), 3u);
    EXPECT_DOUBLE_EQ(keysOf(rotateTrack()).at(15).value[0], 40);
    EXPECT_DOUBLE_EQ(keysOf(rotateTrack()).at(30).value[0], 90);
    // Never before frame 0: the move stops at the earliest picked key's 0.
    EXPECT_EQ(drag.movePoints(picked, -25, 0), (CurvePoints{CurvePoint{KeyRef{rotateTrack(), 0}, 0}}));
}

TEST_F(CurveEditing, MovingOneNumberOfAKeyLeavesTheOthers) {
    CurveDrag drag(s, 1);
    drag.movePoints({CurvePoint{KeyRef{translateTrack(), 30}, 1}}, -10, 5);
    // The frame belongs to the whole key, so x goes along to 20 with its 40; only y takes the
    // value offset, 60 + 5.
    const Key& key = keysOf(translateTrack()).at(20);
    EXPECT_DOUBLE_EQ(key.value[0], 40);
    EXPECT_DOUBLE_EQ(key.value[1], 65);
    EXPECT_FALSE(keysOf(translateTrack()).contains(30));
}

TEST_F(CurveEditing, FlatAndHeldSegments) {
    TrackKeys rotate;
    rotate[0].value.numbers = {30};
    rotate[20].value.numbers = {30};
    rotate[20].setCurve(KeyCurve::stepped());
    rotate[40].value.numbers = {0};
    s.animation.replaceTracks({{rotateTrack(), rotate}});
    CurveDrag drag(s, 1);
    // Flat: only the handle's time follows.
    drag.moveHandle({KeyRef{rotateTrack(), 0}, 0, HandleEnd::Leaving}, 15, 80);
    const KeyCurve flat = keysOf(rotateTrack()).at(0).curve(0);
    EXPECT_EQ(flat.kind, KeyCurve::Kind::Bezier);
    // 15 of 20 frames. With both keys at 30 there is no value range to scale 80 by, so y1 keeps
    // the straight line's third.
    EXPECT_DOUBLE_EQ(flat.x1, 0.75);
    EXPECT_DOUBLE_EQ(flat.y1, 1.0 / 3);
    // Held: no handles to move.
    EXPECT_FALSE(handlePosition(s.animation.state().tracks, {KeyRef{rotateTrack(), 20}, 0, HandleEnd::Leaving}));
    drag.moveHandle({KeyRef{rotateTrack(), 20}, 0, HandleEnd::Leaving}, 25, 10);
    EXPECT_EQ(keysOf(rotateTrack()).at(20).curve(0).kind, KeyCurve::Kind::Stepped);
    // The last key starts no segment.
    EXPECT_FALSE(handlePosition(s.animation.state().tracks, {KeyRef{rotateTrack(), 40}, 0, HandleEnd::Arriving}));
}

TEST_F(CurveEditing, EasingOneNumberOrHoldingTheKey) {
    const CurvePoint y{KeyRef{translateTrack(), 0}, 1};
    setCurvesEase(s, {y}, KeyCurve::bezier(0.42, 0, 0.58, 1));
    EXPECT_TRUE(keysOf(translateTrack()).at(0).curve(0).isLinear());
    EXPECT_EQ(keysOf(translateTrack()).at(0).curve(1), KeyCurve::bezier(0.42, 0, 0.58, 1));
    setCurvesEase(s, {y}, KeyCurve::stepped());
    // Holding applies to the key as a whole, so picking y alone steps x too.
    for (int c : {0, 1}) EXPECT_EQ(keysOf(translateTrack()).at(0).curve(c).kind, KeyCurve::Kind::Stepped);
    // Eased again, the held key lets its other number run straight.
    setCurvesEase(s, {y}, KeyCurve::bezier(0, 0, 0.58, 1));
    EXPECT_TRUE(keysOf(translateTrack()).at(0).curve(0).isLinear());
    EXPECT_EQ(s.history.state().past.size(), 3u);
    // The same ease again changes nothing and takes no step.
    setCurvesEase(s, {y}, KeyCurve::bezier(0, 0, 0.58, 1));
    EXPECT_EQ(s.history.state().past.size(), 3u);
}

TEST_F(CurveEditing, ValueBetweenFramesMatchesTheSamplerAtFrames) {
    TrackKeys rotate = keysOf(rotateTrack());
    rotate[0].setCurve(KeyCurve::bezier(0.2, 0.9, 0.4, 1.3));
    rotate[45].value.numbers = {-20};
    s.animation.replaceTracks({{rotateTrack(), rotate}});
    const TrackKindInfo& kind = trackKind(TrackKind::BoneRotate);
    // Runs from before the first key to past the last at 45, over an eased and a straight segment.
    // The match is exact, so both paths must give the same number, not a near one.
    for (int frame = -5; frame <= 50; ++frame)
        EXPECT_EQ(*curveValueAt(kind, keysOf(rotateTrack()), 0, frame), sampled(rotateTrack(), 0, frame)) << frame;
    // Before the first key, the same as the sampler: none where the kind
    // shows the setup value there, the first key where it holds it.
    TrackKeys late;
    late[10].value.numbers = {3, 2};
    for (const TrackKindInfo& each : trackKinds()) {
        // Named kinds and those without components have no number to compare.
        if (each.named || each.components == 0) continue;
        const auto before = curveValueAt(each, late, 0, 4.5);
        EXPECT_EQ(before.has_value(), sampleTrack(each, late, 4).has_value()) << each.word;
        if (before) {
            // 3 is the first component of the only key, at frame 10; 4 and 4.5 both lie ahead of
            // it.
            EXPECT_EQ(*before, 3) << each.word;
        }
    }
}

}  // namespace
