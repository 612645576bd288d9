// The event definitions' part of the animation store.
#include <algorithm>

#include "model/AnimationStore.h"

namespace rigwell {

namespace {

// The track without the keys of the event; false when it had none.
bool withoutEvent(Tracks& tracks, EventId id) {
    const TrackKeys* keys = tracks.find(kEventTrack);
    if (!keys) return false;
    TrackKeys kept;
    for (const auto& [frame, key] : *keys)
        if (eventKeyOf(key).event != id) kept.emplace_hint(kept.end(), frame, key);
    if (kept.size() == keys->size()) return false;
    if (kept.empty()) tracks.erase(kEventTrack);
    else tracks.set(kEventTrack, std::move(kept));
    return true;
}

}  // namespace

EventId AnimationStore::addEventDefinition(EventDefinition definition) {
    // Whatever id the caller filled in is overwritten, and the counter moves on with each
    // definition added.
    definition.id = state_.nextEventId++;
    state_.events.push_back(std::move(definition));
    notify(AnimationChange::Events);
    return state_.events.back().id;
}

void AnimationStore::updateEventDefinition(const EventDefinition& definition) {
    for (EventDefinition& each : state_.events) {
        // An update equal to what is stored, or one whose id is not found, ends without a
        // notification.
        if (each.id != definition.id || each == definition) continue;
        each = definition;
        notify(AnimationChange::Events);
        return;
    }
}

void AnimationStore::deleteEventDefinition(EventId id) {
    ChangeMask changed = 0;
    if (std::erase_if(state_.events, [id](const EventDefinition& e) { return e.id == id; }) > 0)
        changed |= AnimationChange::Events;
    // The current animation's keys live in the working tracks, so they are stripped here and
    // reported as a key change.
    if (withoutEvent(state_.tracks, id)) changed |= AnimationChange::SlotKeys;
    // The entry at `current` is skipped because it supplies only its name. Changes in the other
    // entries are reported as a change of the list.
    for (std::size_t i = 0; i < state_.animations.size(); ++i)
        if (static_cast<int>(i) != state_.current && withoutEvent(state_.animations[i].tracks, id))
            changed |= AnimationChange::Animations;
    // The bits are gathered so that listeners hear once, after the definition and its keys are
    // both gone.
    if (changed) notify(changed);
}

}  // namespace rigwell
