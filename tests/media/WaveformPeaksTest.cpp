/*
 * Checks how waveformPeaks reduces samples to drawing heights: the largest magnitude in each
 * bucket's run, divided by the loudest bucket's. The tests give it small hand-made arrays, mostly
 * through a one-channel helper, and compare the heights with worked results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "media/WaveformPeaks.h"

namespace rigwell {
namespace {

std::vector<double> peaksOf(const std::vector<float>& samples, int buckets = 240) {
    return waveformPeaks(samples.data(), samples.size(), 1, buckets);
}

TEST(WaveformPeaks, NothingToDrawGivesNoPeaks) {
    EXPECT_TRUE(peaksOf({}).empty());
    EXPECT_TRUE(peaksOf({0.5f, 0.2f}, 0).empty());
    EXPECT_TRUE(peaksOf({0.5f, 0.2f}, -3).empty());
}

TEST(WaveformPeaks, FewerSamplesThanBucketsGiveOneBucketEachAndZerosAfter) {
    const auto peaks = peaksOf({0.25f, -0.5f, 0.1f});
    ASSERT_EQ(peaks.size(), 240u);
    EXPECT_FLOAT_EQ(peaks[0], 0.5);
    EXPECT_FLOAT_EQ(peaks[1], 1.0);
    EXPECT_FLOAT_EQ(peaks[2], 0.2);
    for (std::size_t i = 3; i < peaks.size(); ++i) EXPECT_EQ(peaks[i], 0.0) << i;
}

TEST(WaveformPeaks, BucketsAreWholeRunsAndTheRemainderIsLeftOut) {
    // 10 samples into 4 buckets: runs of 2, samples 8 and 9 in none.
    const auto peaks = peaksOf({0.1f, -0.2f, 0.3f, 0.0f, 0.0f, 0.05f, -0.4f, 0.4f, 0.9f, -1.0f}, 4);
    ASSERT_EQ(peaks.size(), 4u);
    // The loudest bucket is the last, at 0.4, so the heights are 0.2 / 0.4, 0.3 / 0.4 and 0.05 /
    // 0.4. The left-out 0.9 and -1.0 do not set the scale either.
    EXPECT_FLOAT_EQ(peaks[0], 0.5);
    EXPECT_FLOAT_EQ(peaks[1], 0.75);
    EXPECT_FLOAT_EQ(peaks[2], 0.125);
    EXPECT_DOUBLE_EQ(peaks[3], 1.0);
}

TEST(WaveformPeaks, ReadsOneChannelOfInterleavedSamples) {
    // Left is quiet, right is loud: only the left counts.
    const std::vector<float> stereo{0.1f, 1.0f, -0.2f, -1.0f, 0.4f, 1.0f};
    // The first 3 counts samples per channel, not the six floats in the array.
    const auto peaks = waveformPeaks(stereo.data(), 3, 2, 3);
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_FLOAT_EQ(peaks[0], 0.25);
    EXPECT_FLOAT_EQ(peaks[1], 0.5);
    EXPECT_DOUBLE_EQ(peaks[2], 1.0);
}

TEST(WaveformPeaks, NearSilenceIsNotBlownUpToFullHeight) {
    const auto peaks = peaksOf({0.00005f, 0.0f}, 2);
    // 0.5 means a divisor of 0.0001; dividing by the peak itself would give 1.
    EXPECT_FLOAT_EQ(peaks[0], 0.5);
}

}  // namespace
}  // namespace rigwell
