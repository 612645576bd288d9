/*
 * Stores events as keys of kEventTrack and manages the definitions those keys refer to by id.
 * makeEventKey and eventKeyOf are the two directions of the encoding; firedEvent joins a decoded
 * key with its definition, and eventsBetween collects the events passed between two frames. Edits
 * that can be refused make their checks before opening an EditScope, so a refusal leaves no undo
 * step.
 */
#include "model/Events.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/Stores.h"

namespace rigwell {

// The order of the numbers (event, int, float, flags) must match eventKeyOf. The text is kept only
// when its flag is set, and the curve is stepped because an id or flags must not blend into the
// next key's.
Key makeEventKey(const EventKey& event) {
    Key key;
    key.value.numbers = {static_cast<double>(event.event), static_cast<double>(event.intValue), event.floatValue,
                         static_cast<double>(event.own)};
    if (event.own & kOwnText) key.value.name = event.text;
    key.setCurve(KeyCurve::stepped());
    return key;
}

EventKey eventKeyOf(const Key& key) {
    EventKey event;
    event.event = static_cast<EventId>(std::lround(key.value[0]));
    event.intValue = static_cast<int>(std::lround(key.value[1]));
    event.floatValue = key.value[2];
    // The mask drops bits that are not among the three flags.
    event.own = static_cast<int>(std::lround(key.value[3])) & (kOwnInt | kOwnFloat | kOwnText);
    // Without a name the text flag is cleared too; otherwise firedEvent would replace the
    // definition's text with an empty one.
    if (key.value.name) event.text = *key.value.name;
    else event.own &= ~kOwnText;
    return event;
}

// The result points into the given vector, so it holds only until that vector changes. FiredEvent
// carries the same pointer in its definition.
const EventDefinition* findEventDefinition(const std::vector<EventDefinition>& events, EventId id) {
    const auto it = std::find_if(events.begin(), events.end(), [id](const EventDefinition& e) { return e.id == id; });
    return it == events.end() ? nullptr : &*it;
}

// The definition's values come first and the key's own ones go over them: if the definition has
// int 5 and the key owns only an int of 9, the event fires with 9 and the definition's float and
// text. A key whose definition is not found still fires, with a null definition.
FiredEvent firedEvent(int frame, const Key& key, const std::vector<EventDefinition>& events) {
    const EventKey own = eventKeyOf(key);
    FiredEvent fired;
    fired.frame = frame;
    fired.event = own.event;
    fired.definition = findEventDefinition(events, own.event);
    if (fired.definition) {
        fired.name = fired.definition->name;
        fired.intValue = fired.definition->intValue;
        fired.floatValue = fired.definition->floatValue;
        fired.text = fired.definition->text;
    }
    if (own.own & kOwnInt) fired.intValue = own.intValue;
    if (own.own & kOwnFloat) fired.floatValue = own.floatValue;
    if (own.own & kOwnText) fired.text = own.text;
    return fired;
}

std::vector<FiredEvent> eventsBetween(const Tracks& tracks, int from, int to, const std::vector<EventDefinition>& events) {
    std::vector<FiredEvent> fired;
    const TrackKeys* keys = tracks.find(kEventTrack);
    if (!keys) return fired;
    const auto take = [&](int after, int upTo) {
        for (auto it = keys->upper_bound(after); it != keys->end() && it->first <= upTo; ++it)
            fired.push_back(firedEvent(it->first, it->second, events));
    };
    // The start is excluded and the end included, so successive calls fire no key twice: 10 to 14
    // covers 11 through 14. A smaller end means playback wrapped: 28 to 2 takes the keys after 28,
    // then those from 0 to 2, with -1 as the start so that frame 0 counts. Equal frames fire
    // nothing.
    if (to < from) {
        take(from, std::numeric_limits<int>::max());
        take(-1, to);
    } else {
        take(from, to);
    }
    return fired;
}

// Returns the complaint to show, or nothing if the name can be used. The definition with the id in
// renaming may keep its own name.
std::optional<std::string> eventNameProblem(const std::vector<EventDefinition>& events, const std::string& name,
                                            EventId renaming) {
    if (name.empty()) return "an event needs a name";
    for (const EventDefinition& e : events)
        if (e.name == name && e.id != renaming) return "another event is called \"" + name + "\"";
    return std::nullopt;
}

EventId addEventDefinition(Stores& stores, const std::string& name) {
    const auto& events = stores.animation.state().events;
    std::string free = name.empty() ? std::string("event") : name;
    // Each try is built from the base name, not from the last try: with "hit" and "hit 2" taken,
    // the result is "hit 3". It ends because the list is finite and each number gives a new name.
    for (int n = 2; eventNameProblem(events, free); ++n) free = (name.empty() ? "event" : name) + " " + std::to_string(n);
    EventDefinition definition;
    definition.name = free;
    const EditScope edit(stores.history, "New Event");
    return stores.animation.addEventDefinition(std::move(definition));
}

bool updateEventDefinition(Stores& stores, const EventDefinition& definition) {
    const auto& events = stores.animation.state().events;
    if (!findEventDefinition(events, definition.id) || eventNameProblem(events, definition.name, definition.id))
        return false;
    // The ranges are enforced on a copy, so a volume of 1.5 is stored as 1, while an unusable name
    // has already been refused above.
    EventDefinition kept = definition;
    kept.volume = std::clamp(kept.volume, 0.0, 1.0);
    kept.balance = std::clamp(kept.balance, -1.0, 1.0);
    const EditScope edit(stores.history, "Edit Event");
    stores.animation.updateEventDefinition(kept);
    return true;
}

void deleteEventDefinition(Stores& stores, EventId id) {
    if (!findEventDefinition(stores.animation.state().events, id)) return;
    const EditScope edit(stores.history, "Delete Event");
    stores.animation.deleteEventDefinition(id);
}

void keyEvent(Stores& stores, EventId id) {
    if (!findEventDefinition(stores.animation.state().events, id)) return;
    EventKey key;
    key.event = id;
    const EditScope edit(stores.history, "Key Event");
    stores.animation.insertKey(kEventTrack, makeEventKey(key));
}

// replaceTracks takes the whole track, so the present keys are copied first and the others
// survive. A key already at the frame is replaced, and a missing track starts empty.
void setEventKey(Stores& stores, int frame, const EventKey& key) {
    const TrackKeys* old = stores.animation.state().tracks.find(kEventTrack);
    TrackKeys keys = old ? *old : TrackKeys{};
    keys.insert_or_assign(frame, makeEventKey(key));
    const EditScope edit(stores.history, "Edit Event Key");
    stores.animation.replaceTracks({{kEventTrack, std::move(keys)}});
}

}  // namespace rigwell
