// One animation, one length: with Duration 60, bone keys up to frame 30 and a
// blink keyed at 40 and 44, the editor's playback, the video and the Spine
// runtime all run 60 frames and start again.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/PlaybackClock.h"
#include "cli/RuntimePeer.h"
#include "io/SpineExport.h"
#include "io/ZipArchiveTestReading.h"
#include "media/VideoExport.h"
#include "media/WebmReading.h"
#include "model/AnimationStore.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"

#include <QTest>

namespace rigwell {
namespace {

constexpr int kDuration = 60;
constexpr int kFps = 120;  // fast, so the real clock plays it through quickly

void buildBlink(Stores& s) {
    Bone hip;
    hip.name = "hip";
    const BoneId id = s.skeleton.addBone(hip).id;
    const SlotId eye = s.slots.addSlot(id, "eye").id;
    for (const char* name : {"open", "shut"}) {
        Attachment a;
        a.name = name;
        a.width = 4;
        a.height = 4;
        a.imagePath = std::string(name) + ".png";
        a.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(4, 4, QColor(200, 40, 40)));
        s.slots.addAttachment(eye, a);
    }
    s.slots.setSlotAttachment(eye, std::string("open"));
    s.skeleton.saveSetupPose();
    Animation walk;
    walk.name = "walk";
    walk.duration = kDuration;
    Key turned;
    turned.value.numbers = {40};
    walk.tracks.set({TrackKind::BoneRotate, id}, {{0, Key{}}, {30, turned}});
    Key shut, open;
    shut.value.name = "shut";
    open.value.name = "open";
    walk.tracks.set({TrackKind::SlotAttachment, eye}, {{40, shut}, {44, open}});
    s.animation.setAnimations({walk}, 0);
    s.animation.setFps(kFps);
    enterAnimateMode(s.skeleton, s.animation, s.editor);
}

// The runtime's length of the package's animation, in seconds.
double runtimeDuration(const Stores& s) {
    const auto package = buildSpinePackage(s);
    EXPECT_TRUE(package) << package.error();
    if (!package) return -1;
    const auto entries = rigwell::testing::readZip(package.value());
    const nlohmann::json answer = rigwell::testing::checkPackageInRuntime(
        rigwell::testing::zipEntry(entries, "skeleton.json"), rigwell::testing::zipEntry(entries, "atlas.atlas"),
        nlohmann::json{{"fps", kFps}, {"animations", {{{"name", "walk"}, {"frames", nlohmann::json::array()}}}}});
    if (answer.is_null()) return -1;
    return answer["durations"]["walk"].get<double>();
}

TEST(OneLength, PlaybackTheVideoAndTheRuntimeAllRunTheDuration) {
    Stores s;
    buildBlink(s);

    // The editor's playback on its real clock: 1 .. 59, then 0 again.
    PlaybackClock clock{s};
    std::vector<int> shown;
    const Subscription recorder = s.animation.subscribe([&] {
        const int frame = s.animation.state().frame;
        if (shown.empty() || shown.back() != frame) shown.push_back(frame);
        if (shown.size() == kDuration + 1) s.animation.stop();
    });
    s.animation.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.animation.state().playing; }, 10000));
    ASSERT_EQ(shown.size(), std::size_t{kDuration + 1});
    // From frame 0 as it starts.
    EXPECT_EQ(shown[kDuration - 1], kDuration - 1);
    EXPECT_EQ(shown[kDuration], 0) << "playback wraps after the last frame of the duration";
    EXPECT_NE(std::find(shown.begin(), shown.end(), 44), shown.end()) << "the blink plays";

    // The video: Duration frames, decoded by FFmpeg.
    const auto video = renderVideo(videoExportInputs(s));
    ASSERT_TRUE(video.ok()) << video.error();
    const auto read = rigwell::testing::readWebm(video.value());
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.frameCount, kDuration);

    // The real Spine 4.1 runtime: Duration / fps seconds.
    EXPECT_EQ(runtimeDuration(s), static_cast<double>(static_cast<float>(double(kDuration) / kFps)));
}

}  // namespace
}  // namespace rigwell
