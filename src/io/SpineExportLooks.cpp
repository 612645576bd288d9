/*
 * Builds the JSON for events, their keys, bounding boxes, points and region sequences, as free
 * functions that share no state. Lists are matched by position: the audio names line up with the
 * events and the image names with the attachments, so neither may be filtered or reordered between
 * calls. Frames become seconds on the way out, and positions and angles change sign because the
 * model's y runs the other way. An event or slot that a key still refers to but that is gone is
 * passed over without an error.
 */
#include "io/SpineExportLooks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "io/SpineExportRules.h"
#include "model/AttachmentKinds.h"
#include "model/Sequences.h"

namespace rigwell {

namespace {

// Id 0 is the default skin and is not looked up in `skins`. An unknown id gives an empty name,
// which spineSequenceTimelines takes as the sign to leave that skin out.
std::string skinNameOf(const std::vector<AttachmentSkin>& skins, AttachmentSkinId id) {
    if (id == 0) return std::string(kDefaultSkinName);
    const AttachmentSkin* skin = findAttachmentSkin(skins, id);
    return skin ? skin->name : std::string();
}

}  // namespace

// The result has one entry per event, in the same order, so spineEventsJson can read it by the
// event's index. An event without sound data holds its place with an empty string.
std::vector<std::string> spineEventAudioNames(const std::vector<EventDefinition>& events) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const EventDefinition& event : events) {
        if (!event.audioData || event.audioData->empty()) {
            names.emplace_back();
            continue;
        }
        std::string base = safeEntryName(event.audioName.value_or(event.name));
        // The sounds lie side by side in one folder, so a slash left in the name must not open
        // another: "ui/click.wav" becomes "ui_click.wav".
        std::replace(base.begin(), base.end(), '/', '_');
        std::string name = base;
        // The number goes in front so the file extension stays at the end: three sounds called
        // "hit.wav" become "hit.wav", "2-hit.wav" and "3-hit.wav".
        for (int n = 2; taken.count(name); ++n) name = std::to_string(n) + "-" + base;
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

JsonValue spineGuideJson(const Attachment& attachment) {
    JsonValue out = JsonValue::object();
    out.add("type", std::string(attachmentKind(kindOf(attachment)).spineType));
    switch (kindOf(attachment)) {
        // The image kinds get no more than their type here; the members below belong to shapes
        // without a picture.
        case AttachmentKind::Region:
        case AttachmentKind::Mesh:
        case AttachmentKind::LinkedMesh: break;
        case AttachmentKind::BoundingBox: {
            // This counts points, not numbers: a box with 4 corners has a "vertexCount" of 4 and 8
            // entries in "vertices".
            out.add("vertexCount", static_cast<int>(attachment.vertices.size()));
            JsonValue vertices = JsonValue::array();
            for (const Point& v : attachment.vertices) vertices.push(roundTo2(v.x)).push(roundTo2(-v.y));
            out.add("vertices", std::move(vertices));
            break;
        }
        case AttachmentKind::Point:
            out.add("x", roundTo2(attachment.x));
            out.add("y", roundTo2(-attachment.y));
            // Turning y over also reverses the sense of rotation, so an angle of 30 is written as
            // -30.
            out.add("rotation", roundTo2(-attachment.rotation));
            break;
    }
    return out;
}

void addSpineSequence(JsonValue& region, const Attachment& attachment) {
    if (!attachment.sequence || attachment.sequence->images.empty()) return;
    const RegionSequence& sequence = *attachment.sequence;
    JsonValue out = JsonValue::object();
    out.add("count", static_cast<int>(sequence.images.size()));
    out.add("start", sequence.start);
    out.add("digits", sequence.digits);
    out.add("setup", sequence.setupIndex);
    region.add("sequence", std::move(out));
}

// The number is `start` plus the index, padded with zeros on the left: path "walk", start 1,
// digits 3 and index 4 give "walk005". A number longer than `digits` is kept whole, so start 98,
// digits 2 and index 4 end in "102".
std::string spineSequenceImageName(const std::string& path, const RegionSequence& sequence, int index) {
    std::string number = std::to_string(sequence.start + index);
    // The comparison must come first: the subtraction is unsigned and would wrap to a huge count
    // for a number longer than `digits`.
    if (static_cast<int>(number.size()) < sequence.digits)
        number.insert(0, static_cast<std::size_t>(sequence.digits) - number.size(), '0');
    return path + number;
}

// The original attachments keep their positions and the sequence images are appended, so indices
// into `attachments` stay valid in the result. `imageNames` needs an entry for each attachment; a
// sequence whose entry is empty adds no images.
std::vector<Attachment> withSequenceImages(const std::vector<Attachment>& attachments,
                                           const std::vector<std::string>& imageNames) {
    std::vector<Attachment> out = attachments;
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        const Attachment& a = attachments[i];
        if (!a.sequence || kindOf(a) != AttachmentKind::Region || imageNames[i].empty()) continue;
        for (std::size_t f = 0; f < a.sequence->images.size(); ++f) {
            Attachment image = a;
            // Each copy stands for one picture, so it must not carry the sequence it came from.
            image.sequence.reset();
            // The name builds on the image name used in the package, not on the attachment's own,
            // since a repeated or unportable name may have been changed there.
            image.name = spineSequenceImageName(imageNames[i], *a.sequence, static_cast<int>(f));
            image.imagePath = a.sequence->images[f].imagePath;
            image.imageData = a.sequence->images[f].imageData;
            out.push_back(std::move(image));
        }
    }
    return out;
}

JsonValue spineEventsJson(const std::vector<EventDefinition>& events) {
    const std::vector<std::string> audio = spineEventAudioNames(events);
    JsonValue out = JsonValue::object();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const EventDefinition& e = events[i];
        JsonValue record = JsonValue::object();
        // Zero and empty values are left out, as the runtime reads a missing member as 0 or an
        // empty string.
        if (e.intValue != 0) record.add("int", e.intValue);
        if (e.floatValue != 0) record.add("float", e.floatValue);
        if (!e.text.empty()) record.add("string", e.text);
        if (!audio[i].empty()) {
            record.add("audio", audio[i]);
            record.add("volume", e.volume);
            record.add("balance", e.balance);
        }
        out.set(e.name, std::move(record));
    }
    return out;
}

// None is returned both when nothing is keyed and when all the keys belong to deleted events.
std::optional<JsonValue> spineEventTimeline(const Tracks& tracks, const std::vector<EventDefinition>& events, int fps) {
    const TrackKeys* keys = tracks.find(kEventTrack);
    if (!keys || keys->empty()) return std::nullopt;
    JsonValue timeline = JsonValue::array();
    for (const auto& [frame, key] : *keys) {
        const EventKey own = eventKeyOf(key);
        const EventDefinition* definition = findEventDefinition(events, own.event);
        if (!definition) continue;  // a key of a deleted event fires nothing
        JsonValue entry = JsonValue::object();
        // The cast keeps the division from dropping the fraction: frame 15 at 30 fps is 0.5, where
        // whole numbers would give 0.
        entry.add("time", frame / static_cast<double>(fps));
        entry.add("name", definition->name);
        // The bits of `own` tell which values the key sets itself. The others are left out, and
        // the runtime then takes them from the event's definition.
        if (own.own & kOwnInt) entry.add("int", own.intValue);
        if (own.own & kOwnFloat) entry.add("float", own.floatValue);
        if (own.own & kOwnText) entry.add("string", own.text);
        // The runtime takes a key's volume and balance from the key alone.
        if (definition->audioData && !definition->audioData->empty()) {
            entry.add("volume", definition->volume);
            entry.add("balance", definition->balance);
        }
        timeline.push(std::move(entry));
    }
    if (timeline.elements().empty()) return std::nullopt;
    return timeline;
}

// Tracks belong to slots, but the output is nested by skin first. So each slot's timeline is built
// once, copied to the sequence regions of that slot under their skins, and then gathered by skin
// in `bySkin`.
std::optional<JsonValue> spineSequenceTimelines(const Tracks& tracks, const std::vector<Slot>& slots,
                                                const std::vector<Attachment>& attachments,
                                                const std::vector<AttachmentSkin>& skins, int fps) {
    // skin -> slot -> attachment key -> timeline; skins by id (the default first).
    std::map<AttachmentSkinId, std::vector<std::pair<std::string, JsonValue>>> bySkin;
    for (auto it = tracks.beginOf(TrackKind::SlotSequence); it != tracks.endOf(TrackKind::SlotSequence); ++it) {
        if (it->second->empty()) continue;
        const auto slot = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.id == it->first.target; });
        if (slot == slots.end()) continue;
        JsonValue timeline = JsonValue::array();
        for (const auto& [frame, key] : *it->second) {
            JsonValue entry = JsonValue::object();
            entry.add("time", frame / static_cast<double>(fps));
            // The mode is held as a floating-point number, so it is rounded, then clamped to give
            // a valid word even for a value out of range.
            const int mode = std::clamp(static_cast<int>(std::lround(key.value[0])), 0, kSequenceModeCount - 1);
            entry.add("mode", std::string(sequenceModeWord(mode)));
            entry.add("index", static_cast<int>(std::lround(key.value[1])));
            // The delay is kept in frames and written in seconds: 3 frames at 30 fps give 0.1. A
            // negative one becomes 0.
            entry.add("delay", std::max(0.0, key.value[2]) / fps);
            timeline.push(std::move(entry));
        }
        // One slot can hold sequence regions in several skins; this sorts them by skin before the
        // slot's name is attached.
        std::map<AttachmentSkinId, JsonValue> ofSlot;
        for (const Attachment& a : attachments) {
            if (a.slotId != slot->id || !a.sequence || kindOf(a) != AttachmentKind::Region) continue;
            JsonValue& keys = ofSlot.try_emplace(a.skin, JsonValue::object()).first->second;
            JsonValue sequence = JsonValue::object();
            sequence.add("sequence", timeline);
            keys.set(a.name, std::move(sequence));
        }
        for (auto& [skin, keys] : ofSlot) bySkin[skin].emplace_back(slot->name, std::move(keys));
    }
    if (bySkin.empty()) return std::nullopt;
    JsonValue out = JsonValue::object();
    for (auto& [id, slotList] : bySkin) {
        const std::string name = skinNameOf(skins, id);
        if (name.empty()) continue;
        JsonValue skin = JsonValue::object();
        for (auto& [slotName, keys] : slotList) skin.set(slotName, std::move(keys));
        out.set(name, std::move(skin));
    }
    return out;
}

}  // namespace rigwell
