#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

#include "model/Store.h"

namespace rigwell {

struct Stores;

// Advances the current frame while the animation store's `playing` is set;
// the pose the editor shows follows the frame by itself. Each change
// of frame, rate, duration, keyframes or the playing flag starts a fresh
// period, so a frame stays up for one full period after it was shown.
class PlaybackClock : public QObject {
    Q_OBJECT
public:
    explicit PlaybackClock(Stores& stores, QObject* parent = nullptr);

    bool isArmed() const { return timer_.isActive(); }
    // 1000 / fps in milliseconds; the rate is held to the field's 1..120 so
    // that a document's 0 or negative rate cannot spin the timer.
    static double periodMs(int fps);

private:
    using Clock = std::chrono::steady_clock;

    void onAnimationChanged(ChangeMask change);
    void arm(bool continuing);
    void tick();

    Stores& stores_;
    QTimer timer_;
    Clock::time_point deadline_{};
    bool ticking_ = false;

    // What the last notification showed, to tell which fields changed.
    int frame_ = 0;
    bool playing_ = false;
    int fps_ = 0;
    int duration_ = 0;

    Subscription animationSubscription_;
};

}  // namespace rigwell
