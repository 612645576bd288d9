/*
 * Watches the animation store and reports the events keyed on the frames just reached. A
 * notification is compared with the frame and playing state remembered from earlier ones to find
 * the span to search. In Animate mode the events found go to the show callback, and during
 * playback their sounds are played too.
 */
#include "app/EventCues.h"

#include "host/DiagnosticLog.h"
#include "media/EventSounds.h"
#include "model/Stores.h"

namespace rigwell {

EventCues::EventCues(Stores& stores, EventSounds& sounds, Show show, QObject* parent)
    : QObject(parent), stores_(stores), sounds_(sounds), show_(std::move(show)) {
    lastFrame_ = stores_.animation.state().frame;
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask changed) { onAnimationChanged(changed); });
}

// An event "step" with int 2 and float 0.5 on frame 12 gives: Event "step" (int 2, float 0.500000)
// at frame 12. The frame is that of the last event in the list.
std::string EventCues::statusText(const std::vector<FiredEvent>& events) {
    std::string text;
    for (const FiredEvent& e : events) {
        text += text.empty() ? "Event " : ", ";
        text += "\"" + e.name + "\" (int " + std::to_string(e.intValue) + ", float " + std::to_string(e.floatValue);
        if (!e.text.empty()) text += ", \"" + e.text + "\"";
        text += ")";
    }
    if (!events.empty()) text += " at frame " + std::to_string(events.back().frame);
    return text;
}

void EventCues::onAnimationChanged(ChangeMask changed) {
    const AnimationFields& a = stores_.animation.state();
    if ((changed & AnimationChange::Playing) && !a.playing) sounds_.stopAll();
    // Restarts the span at the present frame, so a run is not measured from a frame of the
    // animations before the change.
    if (changed & (AnimationChange::Animations)) lastFrame_ = a.frame;
    if (!(changed & AnimationChange::Frame)) {
        // Playback starting on a keyed frame fires its keys, as the runtime's first update does.
        if ((changed & AnimationChange::Playing) && a.playing && !wasPlaying_ &&
            stores_.editor.state().mode == EditorMode::Animate) {
            fire(eventsBetween(a.tracks, a.frame - 1, a.frame, a.events), true);
        }
        wasPlaying_ = a.playing;
        return;
    }
    const int from = lastFrame_;
    lastFrame_ = a.frame;
    if (stores_.editor.state().mode != EditorMode::Animate) return;
    std::vector<FiredEvent> fired;
    if (a.playing) {
        // The first frame of a run fires what is keyed on it.
        fired = eventsBetween(a.tracks, wasPlaying_ ? from : a.frame - 1, a.frame, a.events);
    } else {
        // While paused only the frame landed on counts: a jump from 3 to 20 searches from 19 to
        // 20.
        fired = eventsBetween(a.tracks, a.frame - 1, a.frame, a.events);
    }
    wasPlaying_ = a.playing;
    fire(fired, a.playing);
}

void EventCues::fire(const std::vector<FiredEvent>& fired, bool withSound) {
    if (fired.empty()) return;
    if (show_) show_(fired);
    if (!withSound) return;
    for (const FiredEvent& e : fired) {
        // An event without a definition is still shown but has no sound to play.
        if (!e.definition) continue;
        if (auto played = sounds_.play(*e.definition); !played) diag::error("Failed to play the event's sound:", played.error());
    }
}

}  // namespace rigwell
