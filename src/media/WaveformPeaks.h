#pragma once

#include <cstddef>
#include <vector>

namespace rigwell {

// The waveform drawn in the timeline's audio row: the loudest absolute sample
// of each of `buckets` equal runs of samples, scaled so that the loudest run
// is 1. Runs are ⌊count / buckets⌋ samples long (at least 1); samples past the
// last whole run are left out, and with fewer samples than buckets the runs
// after the last sample are 0. Empty for no samples or no buckets.
//
// The samples are every `stride`-th value from `samples` (one channel of
// interleaved audio), `count` of them.
std::vector<double> waveformPeaks(const float* samples, std::size_t count, std::size_t stride, int buckets);

inline constexpr int kWaveformBuckets = 240;

}  // namespace rigwell
