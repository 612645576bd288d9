#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "model/Events.h"
#include "model/Store.h"

namespace rigwell {

struct Stores;
class EventSounds;

// Fires the current animation's events as the frame moves in animate mode:
// while playing, those keyed after the last frame shown up to this one (over
// the loop's end back to its start); while scrubbing, those keyed at the
// frame reached. Each firing is shown (the viewport's marks and the status
// bar, through `show`), and while playing an event's sound plays.
class EventCues : public QObject {
    Q_OBJECT
public:
    using Show = std::function<void(const std::vector<FiredEvent>&)>;
    EventCues(Stores& stores, EventSounds& sounds, Show show, QObject* parent = nullptr);

    // What the status bar says of the events that fired.
    static std::string statusText(const std::vector<FiredEvent>& events);

private:
    void onAnimationChanged(ChangeMask changed);
    void fire(const std::vector<FiredEvent>& fired, bool withSound);

    Stores& stores_;
    EventSounds& sounds_;
    Show show_;
    int lastFrame_ = 0;
    bool wasPlaying_ = false;
    Subscription animationSubscription_;
};

}  // namespace rigwell
