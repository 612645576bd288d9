#include "app/PlaybackClock.h"

#include <algorithm>
#include <cmath>

#include "model/Stores.h"
#include "model/Playback.h"

namespace rigwell {

PlaybackClock::PlaybackClock(Stores& stores, QObject* parent) : QObject(parent), stores_(stores) {
    // A coarse timer may fire up to 5% late, which turns 24 fps into 23.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PlaybackClock::tick);

    const AnimationFields& a = stores_.animation.state();
    frame_ = a.frame;
    fps_ = a.fps;
    duration_ = a.duration;
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask change) { onAnimationChanged(change); });
    // Playback may already be on when the timeline is (re)built.
    onAnimationChanged(kAllFields);
}

double PlaybackClock::periodMs(int fps) { return 1000.0 / std::clamp(fps, 1, 120); }

void PlaybackClock::onAnimationChanged(ChangeMask change) {
    const AnimationFields& a = stores_.animation.state();
    const bool frameChanged = a.frame != frame_;
    const bool keysChanged = change & (AnimationChange::Keys | AnimationChange::SlotKeys | AnimationChange::Animations);
    const bool timingChanged =
        frameChanged || keysChanged || a.playing != playing_ || a.fps != fps_ || a.duration != duration_;
    frame_ = a.frame;
    playing_ = a.playing;
    fps_ = a.fps;
    duration_ = a.duration;

    if (timingChanged) {
        if (a.playing) {
            arm(ticking_);
        } else {
            timer_.stop();
        }
    }
}

void PlaybackClock::arm(bool continuing) {
    const auto now = Clock::now();
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(periodMs(fps_)));
    // A frame our own tick showed is timed from the tick's deadline, so the
    // millisecond rounding of each wait does not add up over a second.
    if (continuing && deadline_ + period > now) {
        // At 24 fps the period is 41.67 ms: the first wait rounds to 42, the next deadline is
        // 83.33, so a tick at 42 waits 41. A tick more than a period late starts afresh from now.
        deadline_ += period;
    } else {
        deadline_ = now + period;
    }
    const double waitMs = std::chrono::duration<double, std::milli>(deadline_ - now).count();
    timer_.start(static_cast<int>(std::lround(std::max(0.0, waitMs))));
}

void PlaybackClock::tick() {
    const AnimationFields& a = stores_.animation.state();
    if (!a.playing) return;
    ticking_ = true;
    stores_.animation.setFrame(nextPlaybackFrame(a.duration, a.frame));
    ticking_ = false;
}

}  // namespace rigwell
