#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/SharedText.h"
#include "model/Tracks.h"

namespace rigwell {

struct Stores;

using EventId = int;

// An event the animations can fire: its name and the values a key carries
// unless it has its own, and a sound played when it fires (kept in the
// project as a data URL) with its volume (0..1) and balance (-1 left .. 1 right).
struct EventDefinition {
    EventId id = 1;
    std::string name;
    int intValue = 0;
    double floatValue = 0;
    std::string text;
    std::optional<std::string> audioName;
    SharedText audioData;
    double volume = 1;
    double balance = 0;

    bool operator==(const EventDefinition& other) const {
        return id == other.id && name == other.name && intValue == other.intValue &&
               floatValue == other.floatValue && text == other.text && audioName == other.audioName &&
               sameText(audioData, other.audioData) && volume == other.volume && balance == other.balance;
    }
};

// The one track of an animation's events.
inline constexpr TrackId kEventTrack{TrackKind::Event, 0};

// Which values an event key carries itself rather than from its definition.
enum EventOwn : int { kOwnInt = 1, kOwnFloat = 2, kOwnText = 4 };

// An event key: the definition's id and, for the bits of `own`, its own values.
struct EventKey {
    EventId event = 0;
    int own = 0;
    int intValue = 0;
    double floatValue = 0;
    std::string text;

    bool operator==(const EventKey&) const = default;
};

Key makeEventKey(const EventKey& event);
EventKey eventKeyOf(const Key& key);

// An event as it fires: the definition's values where the key has none of its own.
struct FiredEvent {
    int frame = 0;
    EventId event = 0;
    std::string name;
    int intValue = 0;
    double floatValue = 0;
    std::string text;
    const EventDefinition* definition = nullptr;  // null when the key names none
};

const EventDefinition* findEventDefinition(const std::vector<EventDefinition>& events, EventId id);

FiredEvent firedEvent(int frame, const Key& key, const std::vector<EventDefinition>& events);

// The events keyed after frame `from` up to and including frame `to`, in
// frame order; playback that looped (`to` < `from`) fires those after `from`
// and then those from frame 0 on, as the runtime does. `from` -1 takes a key
// at frame 0 in.
std::vector<FiredEvent> eventsBetween(const Tracks& tracks, int from, int to, const std::vector<EventDefinition>& events);

// Why the name cannot be a new or renamed event's, or none.
std::optional<std::string> eventNameProblem(const std::vector<EventDefinition>& events, const std::string& name,
                                            EventId renaming = 0);

// The event edits, each one undo step.
// A new definition with a free name based on `name`; its id.
EventId addEventDefinition(Stores& stores, const std::string& name);
// Replaces the definition with that id (its id is kept); false when the name is refused.
bool updateEventDefinition(Stores& stores, const EventDefinition& definition);
// Removes the definition and every key of it in every animation.
void deleteEventDefinition(Stores& stores, EventId id);
// Keys the event at the current frame of the current animation, with the
// definition's values.
void keyEvent(Stores& stores, EventId id);
// Sets the key at `frame` of the current animation's events.
void setEventKey(Stores& stores, int frame, const EventKey& key);

}  // namespace rigwell
