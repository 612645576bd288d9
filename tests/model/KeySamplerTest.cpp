/*
 * Checks sampling of bone and slot keys against hand-worked numbers and then uses the checked
 * functions as references for later ones. easedProgress is tested alone first, sampleBoneKeys is
 * then partly checked against it, and KeyCursor is compared with sampleBoneKeys frame by frame. A
 * segment between two keys takes its curve from the earlier key, and frames outside the keys hold
 * the nearest end key. Slot keys do not blend: a key's value holds until the next one, and the
 * setup attachment shows before the first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/KeySampler.h"

using namespace rigwell;

namespace {

// Sets x and the curve and leaves other pose fields at their defaults, so the tests read pose.x.
// The default curve moves at constant speed.
Keyframe keyX(double x, KeyCurve curve = {}) {
    Keyframe k;
    k.x = x;
    k.curve = curve;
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

TEST(KeySampler, SegmentTakesTheEaseOfItsFirstKeyAndSteppedHolds) {
    // Three segments follow one another: held from 0 to 10, eased from 10 to 20, and linear from
    // 20 to 30.
    BoneKeys keys{{0, keyX(0, KeyCurve::stepped())},
                  {10, keyX(100, KeyCurve::bezier(0.5, 0, 0.5, 1))},
                  {20, keyX(200)},
                  {30, keyX(300)}};
    struct Case {
        int frame;
        double x;
    };
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{5, 0}, Case{9, 0}, Case{10, 100}, Case{15, 150},
                          Case{20, 200}, Case{25, 250}, Case{30, 300}, Case{40, 300}})
        EXPECT_NEAR(sampleBoneKeys(keys, c.frame).pose.x, c.x, 1e-6) << "frame " << c.frame;
    // Inside the eased segment the value follows the curve, not the straight line.
    EXPECT_NEAR(sampleBoneKeys(keys, 11).pose.x, 100 + 100 * easedProgress(keys.at(10).curve, 0.1), 1e-9);
    // A straight line would give 110 here. The eased value is about 102, since progress 0.1 lies
    // before the first sample: 0.1 / 0.136 * 0.028 = 0.0206.
    EXPECT_LT(sampleBoneKeys(keys, 11).pose.x, 109);
}

TEST(KeySampler, WholeRecordOnKeysAndOutsideOnly) {
    BoneKeys keys{{10, keyX(1)}, {20, keyX(2)}};
    EXPECT_TRUE(sampleBoneKeys(keys, 5).outside);
    // Comparing addresses shows that wholeKey points into the caller's map, so the map must
    // outlive the sample.
    EXPECT_EQ(sampleBoneKeys(keys, 5).wholeKey, &keys.at(10));
    EXPECT_FALSE(sampleBoneKeys(keys, 10).outside);
    EXPECT_EQ(sampleBoneKeys(keys, 10).wholeKey, &keys.at(10));
    // Between two keys the pose is a blend, so no single record stands for it and the pointer is
    // null.
    EXPECT_EQ(sampleBoneKeys(keys, 15).wholeKey, nullptr);
    EXPECT_TRUE(sampleBoneKeys(keys, 25).outside);
}

TEST(KeySampler, FramesAcrossTheWholeIntRangeDoNotOverflow) {
    // The segment spans 2147483658 frames, more than an int holds, so the difference must be taken
    // in a wider type.
    BoneKeys keys{{INT_MIN, keyX(0)}, {10, keyX(1000)}};
    const double x = sampleBoneKeys(keys, 0).pose.x;
    EXPECT_NEAR(x, 1000.0 * 2147483648.0 / 2147483658.0, 1e-6);
    BoneKeys wide{{INT_MIN, keyX(0)}, {INT_MAX, keyX(1)}};
    EXPECT_NEAR(sampleBoneKeys(wide, 0).pose.x, 0.5, 1e-9);
    // One frame short of the end, progress is 1 minus about 2.3e-10, which is within the
    // tolerance.
    EXPECT_NEAR(sampleBoneKeys(wide, INT_MAX - 1).pose.x, 1, 1e-9);
}

TEST(KeySampler, SlotKeysBeforeAtAndAfterKeys) {
    // The nullopt at 10 is a real key that shows nothing; it must not fall back to the setup
    // attachment.
    const SlotKeys keys{{5, "open"}, {10, std::nullopt}, {15, "closed"}};
    const std::optional<std::string> setup = "setup";
    struct Case {
        int frame;
        std::optional<std::string> shown;
    };
    for (const Case& c : {Case{0, "setup"}, Case{4, "setup"}, Case{5, "open"}, Case{9, "open"},
                          Case{10, std::nullopt}, Case{14, std::nullopt}, Case{15, "closed"}, Case{INT_MAX, "closed"}})
        EXPECT_EQ(sampleSlotKeys(&keys, c.frame, setup), c.shown) << "frame " << c.frame;
    EXPECT_EQ(sampleSlotKeys(nullptr, 7, setup), setup);

    Slot keyed;
    keyed.id = 3;
    keyed.attachmentName = "setup";
    Slot plain;
    plain.id = 4;
    plain.attachmentName = "other";
    // Frame 12 lies under the empty key at 10, so slot 3 shows nothing, while slot 4 has no entry
    // in the table and keeps its own attachment.
    const auto shown = slotsAtFrame({keyed, plain}, SlotKeyTable{{3, keys}}, 12);
    EXPECT_EQ(shown[0].attachmentName, std::nullopt);
    EXPECT_EQ(shown[1].attachmentName, "other");
}

TEST(KeyCursor, GivesWhatASearchGivesForAnyWalkThroughTheFrames) {
    BoneKeys keys;
    keys[-4] = keyX(1);
    keys[0] = keyX(10, KeyCurve::bezier(0.3, 0.1, 0.6, 0.9));
    keys[2] = keyX(20, KeyCurve::stepped());
    keys[3] = keyX(30);
    keys[9] = keyX(90);
    keys[INT_MAX] = keyX(1000);
    auto shared = std::make_shared<const BoneKeys>(keys);
    // The edit is made on a copy, so the first map stays intact. At frame 5 the old keys give 30 +
    // 60 * 2 / 6 = 50 and the edited ones -50, which exposes a cursor still reading the old map.
    BoneKeys edited = keys;
    edited.erase(2);
    edited[5] = keyX(-50);
    auto replaced = std::make_shared<const BoneKeys>(edited);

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
    for (const auto& [name, frames] : cases) {
        // One cursor serves a whole walk, so what it remembers from one frame is put to the test
        // on the next.
        KeyCursor cursor;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Halfway through, the bone's keys are replaced, as an edit does.
            const auto& current = i < frames.size() / 2 ? shared : replaced;
            const KeySample expected = sampleBoneKeys(*current, frames[i]);
            const KeySample got = cursor.sample(current, frames[i]);
            SCOPED_TRACE(std::string(name) + ", frame " + std::to_string(frames[i]));
            EXPECT_EQ(got.wholeKey, expected.wholeKey);
            EXPECT_EQ(got.outside, expected.outside);
            EXPECT_EQ(got.pose.x, expected.pose.x);  // bit for bit, not nearly
            EXPECT_EQ(got.pose.rotation, expected.pose.rotation);
        }
    }
}
