#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <QImage>

#include "base/Processors.h"
#include "media/ExportTestInputs.h"
#include "media/VideoExport.h"
#include "media/WebmReading.h"
#include "model/BoneKeyTables.h"
#include "model/Keyframes.h"

using namespace rigwell;
using rigwell::testing::pngDataUrl;
using rigwell::testing::readWebm;
using rigwell::testing::rootBone;
using rigwell::testing::shortVideo;
using rigwell::testing::showSquare;
using rigwell::testing::solidImage;

namespace {

// The threads of this process right now, as the system lists them.
int processThreads() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Restricts the calling thread, and so every thread it starts, to the first
// `count` processors of its mask, as `taskset` does to a whole process; the
// old mask comes back on destruction.
class ProcessorMask {
public:
    explicit ProcessorMask(int count) {
        CPU_ZERO(&old_);
        sched_getaffinity(0, sizeof old_, &old_);
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < count; ++cpu) {
            if (!CPU_ISSET(cpu, &old_)) continue;
            CPU_SET(cpu, &narrow);
            ++kept;
        }
        applied_ = sched_setaffinity(0, sizeof narrow, &narrow) == 0;
    }
    ~ProcessorMask() { sched_setaffinity(0, sizeof old_, &old_); }
    bool applied() const { return applied_; }

private:
    cpu_set_t old_;
    bool applied_ = false;
};

// Counts the process's threads every millisecond while it lives and keeps the
// largest count, less its own thread.
class ThreadPeak {
public:
    ThreadPeak()
        : sampler_([this](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  peak_ = std::max(peak_.load(), processThreads() - 1);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    int stop() {
        sampler_.request_stop();
        sampler_.join();
        return peak_;
    }

private:
    std::atomic<int> peak_{0};
    std::jthread sampler_;
};

// Long enough at 1920 x 1080 that the encoder and every drawer are running
// while the threads are counted; several pictures for the decoding workers.
VideoExportInputs movingPictures() {
    VideoExportInputs inputs = shortVideo(36);
    inputs.bones.push_back(rootBone(0, 0, 0));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (const QColor& colour : colours) showSquare(inputs, 0, colour, 120);
    Keyframe last;
    last.x = 600;
    last.rotation = 90;
    KeyframeTable keys;
    keys.set(0, {{0, Keyframe()}, {inputs.duration - 1, last}});
    inputs.tracks = tracksFromTables(keys);
    inputs.background = pngDataUrl(solidImage(64, 36, QColor(20, 120, 40)));
    return inputs;
}

TEST(ExportThreads, AnExportStartsNoMoreThreadsThanTheProcessorsItMayUse) {
    const int available = usableProcessors();
    const VideoExportInputs inputs = movingPictures();
    for (const int processors : {1, 2}) {
        if (processors > available) continue;
        SCOPED_TRACE(processors);
        const ProcessorMask mask(processors);
        ASSERT_TRUE(mask.applied());
        EXPECT_EQ(usableProcessors(), processors);

        const int before = processThreads();
        ThreadPeak peak;
        Result<QByteArray> video = renderVideo(inputs);
        const int most = peak.stop();
        ASSERT_TRUE(video.ok()) << video.error();
        // One drawer a processor and the thread that opens the encoder beside
        // the decoding; on up to two processors the encoder runs no threads
        // of its own and the decoding none beyond the caller.
        EXPECT_LE(most - before, processors + 1) << "threads started beyond " << before;

        const auto read = readWebm(video.value());
        EXPECT_TRUE(read.error.empty()) << read.error;
        EXPECT_EQ(read.frameCount, inputs.duration);
    }
}

}  // namespace
