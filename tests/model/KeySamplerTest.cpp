#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/KeySampler.h"
#include "model/TrackKinds.h"
#include "model/TrackSampler.h"

using namespace rigwell;

namespace {

// A translate key (or any one-number key: the first number is x).
Key keyX(double x, KeyCurve curve = {}) {
    Key k;
    k.value.numbers = {x, -x};
    k.setCurve(curve);
    return k;
}

Key named(std::optional<std::string> name) {
    Key k;
    k.value.name = std::move(name);
    return k;
}

// The exact cubic Bezier through (0,0), (x1,y1), (x2,y2), (1,1): progress at
// time t, solved by bisection on the monotonic x(s).
double exactBezier(const KeyCurve& c, double t) {
    // The Bezier term for the start point vanishes because that point is 0, and the end point is
    // 1, which leaves s cubed as the last term. The same function therefore serves both x and y.
    const auto cubic = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double lo = 0, hi = 1;
    // For the progress values used here, 200 halvings narrow the interval to the limit of a
    // double, so the loop needs no tolerance test.
    for (int i = 0; i < 200; ++i) {
        // The conditional below selects which bound to overwrite: if x(mid) is still short of t,
        // the answer lies to the right and lo moves up.
        const double mid = (lo + hi) / 2;
        (cubic(c.x1, c.x2, mid) < t ? lo : hi) = mid;
    }
    return cubic(c.y1, c.y2, (lo + hi) / 2);
}

}  // namespace

TEST(KeySampler, EasedProgressMatchesHandWorkedRuntimeSamples) {
    // Handles (0.5, 0, 0.5, 1): the curve's first runtime sample (s = 0.1) lies at
    // x = 1.5 * 0.1 * 0.9 + 0.001 = 0.136, y = 3 * 0.9 * 0.01 + 0.001 = 0.028;
    // before it the runtime interpolates from (0, 0). At s = 0.5 the curve is at
    // (0.5, 0.5) by symmetry, the fifth sample.
    const KeyCurve sCurve = KeyCurve::bezier(0.5, 0, 0.5, 1);
    struct Case {
        double t, expected;
    };
    // 0.068 is half of 0.136, so the straight line from (0, 0) gives 0.014. The exact curve would
    // give about 0.007 there, so this case tells the two apart.
    for (const Case& c : {Case{0, 0}, Case{0.068, 0.014}, Case{0.136, 0.028}, Case{0.5, 0.5}, Case{1, 1}})
        EXPECT_NEAR(easedProgress(sCurve, c.t), c.expected, 1e-7) << "t = " << c.t;
    EXPECT_DOUBLE_EQ(easedProgress(KeyCurve::linear(), 0.3), 0.3);
    // A stepped curve makes no progress inside its segment; the jump comes when the next key is
    // reached.
    EXPECT_DOUBLE_EQ(easedProgress(KeyCurve::stepped(), 0.99), 0);
}

TEST(KeySampler, SampledCurveDiffersFromTheExactOneAsTheRuntimesDoes) {
    // An ease-in over a 300-unit move: the runtime's ten samples put the value
    // visibly off the exact curve, and the sampler must follow the runtime.
    const KeyCurve easeIn = KeyCurve::bezier(0.42, 0, 1, 1);
    double largest = 0;
    // Frames 0 and 30 are left out because both curves meet at the ends.
    for (int f = 1; f < 30; ++f) {
        const double t = f / 30.0;
        largest = std::max(largest, std::abs(easedProgress(easeIn, t) - exactBezier(easeIn, t)) * 300);
    }
    // The lower bound fails if the sampler evaluates the exact curve; the upper one allows at most
    // 2% of the move.
    EXPECT_GT(largest, 0.5);
    EXPECT_LT(largest, 6);
}

TEST(TrackSampler, SegmentTakesTheEaseOfItsFirstKeyAndSteppedHolds) {
    const TrackKindInfo& translate = trackKind(TrackKind::BoneTranslate);
    TrackKeys keys{{0, keyX(0, KeyCurve::stepped())},
                   {10, keyX(100, KeyCurve::bezier(0.5, 0, 0.5, 1))},
                   {20, keyX(200)},
                   {30, keyX(300)}};
    struct Case {
        int frame;
        double x;
    };
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{5, 0}, Case{9, 0}, Case{10, 100}, Case{15, 150},
                          Case{20, 200}, Case{25, 250}, Case{30, 300}, Case{40, 300}})
        EXPECT_NEAR(sampleTrack(translate, keys, c.frame)->numbers[0], c.x, 1e-6) << "frame " << c.frame;
    // Inside the eased segment the value follows the curve, not the straight line.
    EXPECT_NEAR(sampleTrack(translate, keys, 11)->numbers[0], 100 + 100 * easedProgress(keys.at(10).curve(0), 0.1),
                1e-9);
    EXPECT_LT(sampleTrack(translate, keys, 11)->numbers[0], 109);
}

TEST(TrackSampler, EachComponentFollowsItsOwnCurve) {
    // x eases in, y runs straight: the runtime gives every value of a
    // timeline its own Bezier.
    const TrackKindInfo& translate = trackKind(TrackKind::BoneTranslate);
    Key start;
    start.value.numbers = {0, 0};
    start.curves[0] = KeyCurve::bezier(0.42, 0, 1, 1);
    Key end;
    end.value.numbers = {100, 100};
    const TrackKeys keys{{0, start}, {10, end}};
    const auto mid = sampleTrack(translate, keys, 5);
    EXPECT_NEAR(mid->numbers[0], 100 * easedProgress(start.curves[0], 0.5), 1e-9);
    EXPECT_LT(mid->numbers[0], 45);
    EXPECT_DOUBLE_EQ(mid->numbers[1], 50);
}

TEST(TrackSampler, FramesAcrossTheWholeIntRangeDoNotOverflow) {
    const TrackKindInfo& translate = trackKind(TrackKind::BoneTranslate);
    TrackKeys keys{{INT_MIN, keyX(0)}, {10, keyX(1000)}};
    EXPECT_NEAR(sampleTrack(translate, keys, 0)->numbers[0], 1000.0 * 2147483648.0 / 2147483658.0, 1e-6);
    TrackKeys wide{{INT_MIN, keyX(0)}, {INT_MAX, keyX(1)}};
    EXPECT_NEAR(sampleTrack(translate, wide, 0)->numbers[0], 0.5, 1e-9);
    EXPECT_NEAR(sampleTrack(translate, wide, INT_MAX - 1)->numbers[0], 1, 1e-9);
}

TEST(TrackSampler, HeldKindsStepAndTheAttachmentShowsTheSetupBeforeItsFirstKey) {
    const TrackKeys swaps{{5, named("open")}, {10, named(std::nullopt)}, {15, named("closed")}};
    struct Case {
        int frame;
        std::optional<std::optional<std::string>> shown;  // nothing: the setup value
    };
    for (const Case& c : {Case{0, std::nullopt}, Case{4, std::nullopt}, Case{5, "open"}, Case{9, "open"},
                          Case{10, std::optional<std::string>{}}, Case{14, std::optional<std::string>{}},
                          Case{15, "closed"}, Case{INT_MAX, "closed"}}) {
        const auto got = sampleTrack(trackKind(TrackKind::SlotAttachment), swaps, c.frame);
        ASSERT_EQ(got.has_value(), c.shown.has_value()) << "frame " << c.frame;
        if (got) {
            EXPECT_EQ(got->name, *c.shown) << "frame " << c.frame;
        }
    }
    // A bone's length steps from key to key and holds its first key before it.
    const TrackKeys lengths{{4, keyX(80)}, {10, keyX(120)}};
    for (const auto& [frame, length] : std::vector<std::pair<int, double>>{{0, 80}, {4, 80}, {7, 80}, {10, 120}, {99, 120}})
        EXPECT_DOUBLE_EQ(sampleTrack(trackKind(TrackKind::BoneLength), lengths, frame)->numbers[0], length)
            << "frame " << frame;
}

TEST(TrackCursor, GivesWhatASearchGivesForAnyWalkThroughTheFrames) {
    TrackKeys keys;
    keys[-4] = keyX(1);
    keys[0] = keyX(10, KeyCurve::bezier(0.3, 0.1, 0.6, 0.9));
    keys[2] = keyX(20, KeyCurve::stepped());
    keys[3] = keyX(30);
    keys[9] = keyX(90);
    keys[INT_MAX] = keyX(1000);
    auto shared = std::make_shared<const TrackKeys>(keys);
    TrackKeys edited = keys;
    edited.erase(2);
    edited[5] = keyX(-50);
    auto replaced = std::make_shared<const TrackKeys>(edited);

    struct Case {
        const char* name;
        std::vector<int> frames;
    };
    const std::vector<Case> cases{
        {"playback, one frame at a time", {-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"the same frame again", {1, 1, 1, 9, 9}},
        {"skipping keys forward", {-9, 1, 4, 10, 100}},
        {"backwards", {12, 9, 8, 3, 2, 1, -4, -8}},
        {"the ends of the int range", {INT_MIN, INT_MAX, INT_MAX - 1, INT_MIN + 1, 0}},
    };
    for (const TrackKind kind : {TrackKind::BoneTranslate, TrackKind::BoneLength}) {
        const TrackKindInfo& info = trackKind(kind);
        for (const auto& [name, frames] : cases) {
            TrackCursor cursor;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                // Halfway through, the track's keys are replaced, as an edit does.
                const auto& current = i < frames.size() / 2 ? shared : replaced;
                const auto expected = sampleTrack(info, *current, frames[i]);
                const auto got = cursor.sample(info, current, frames[i]);
                SCOPED_TRACE(std::string(info.word) + ", " + name + ", frame " + std::to_string(frames[i]));
                ASSERT_EQ(got.has_value(), expected.has_value());
                EXPECT_EQ(got->numbers[0], expected->numbers[0]);  // bit for bit, not nearly
                EXPECT_EQ(got->numbers[1], expected->numbers[1]);
            }
        }
    }
}
