/*
 * Reduces one audio channel to a fixed number of peak heights, one pass finding each run's peak
 * and a second scaling them.
 */
#include "media/WaveformPeaks.h"

#include <algorithm>
#include <cmath>

namespace rigwell {

std::vector<double> waveformPeaks(const float* samples, std::size_t count, std::size_t stride, int buckets) {
    if (count == 0 || buckets <= 0) return {};
    const auto bucketCount = static_cast<std::size_t>(buckets);
    const std::size_t size = std::max<std::size_t>(1, count / bucketCount);
    std::vector<double> peaks(bucketCount, 0.0);
    for (std::size_t i = 0; i < bucketCount; ++i) {
        const std::size_t begin = i * size;
        // With 3 samples and 5 buckets, size is 1; buckets 3 and 4 begin at or past count, so the
        // inner loop does not run and they stay 0.
        const std::size_t end = std::min(count, begin + size);
        float peak = 0;
        for (std::size_t s = begin; s < end; ++s) peak = std::max(peak, std::fabs(samples[s * stride]));
        peaks[i] = peak;
    }
    // A silent clip stays flat instead of blowing its noise floor up to full height.
    const double loudest = std::max(0.0001, *std::max_element(peaks.begin(), peaks.end()));
    for (double& p : peaks) p /= loudest;
    return peaks;
}

}  // namespace rigwell
