/*
 * Decides whether a document needs the 1.3 members and builds their JSON. The add functions append
 * to a record the caller has begun, while the others return a finished value for the caller to
 * place. Members go in through JsonValue::add, which does not look for an existing name, so each
 * add function may run only once per record.
 */
#include "io/ProjectLooks.h"

#include <algorithm>

#include "model/AttachmentKinds.h"

namespace rigwell {

// Stops at the first sign found, cheapest checks first. Any attachment that is not a plain region
// counts, so meshes and linked meshes do as well.
bool usesLooks(const std::vector<Attachment>& attachments, const std::vector<AttachmentSkin>& skins,
               const std::vector<EventDefinition>& events, const std::vector<Animation>& animations) {
    if (!skins.empty() || !events.empty()) return true;
    const bool newAttachment = std::any_of(attachments.begin(), attachments.end(), [](const Attachment& a) {
        return a.skin != 0 || a.sequence || kindOf(a) != AttachmentKind::Region;
    });
    if (newAttachment) return true;
    // A track kind is in use when its range of tracks is not empty.
    return std::any_of(animations.begin(), animations.end(), [](const Animation& animation) {
        const Tracks& t = animation.tracks;
        return t.beginOf(TrackKind::Event) != t.endOf(TrackKind::Event) ||
               t.beginOf(TrackKind::SlotSequence) != t.endOf(TrackKind::SlotSequence);
    });
}

void addGuideMembers(JsonValue& out, const Attachment& attachment) {
    switch (kindOf(attachment)) {
        case AttachmentKind::Region:
        case AttachmentKind::Mesh:
        case AttachmentKind::LinkedMesh: break;
        // Written flat, which readVertices pairs up again: (1, 2), (3, 4) becomes [1, 2, 3, 4].
        case AttachmentKind::BoundingBox: {
            JsonValue vertices = JsonValue::array();
            for (const Point& v : attachment.vertices) vertices.push(v.x).push(v.y);
            out.add("vertices", std::move(vertices));
            break;
        }
        // The caller must not have written x, y or rotation for a point already.
        case AttachmentKind::Point:
            out.add("x", attachment.x).add("y", attachment.y).add("rotation", attachment.rotation);
            break;
    }
}

// Skin 0 is left out, so an attachment in the default skin gains no member.
void addLookMembers(JsonValue& out, const Attachment& attachment) {
    if (attachment.sequence && kindOf(attachment) == AttachmentKind::Region) {
        const RegionSequence& sequence = *attachment.sequence;
        JsonValue images = JsonValue::array();
        for (const SequenceImage& image : sequence.images) {
            JsonValue one = JsonValue::object();
            one.add("imagePath", image.imagePath).add("imageData", image.imageData);
            images.push(std::move(one));
        }
        JsonValue record = JsonValue::object();
        record.add("start", sequence.start)
            .add("digits", sequence.digits)
            .add("setup", sequence.setupIndex)
            .add("images", std::move(images));
        out.add("sequence", std::move(record));
    }
    if (attachment.skin != 0) out.add("skin", attachment.skin);
}

JsonValue attachmentSkinsJson(const std::vector<AttachmentSkin>& skins) {
    JsonValue out = JsonValue::array();
    for (const AttachmentSkin& skin : skins) {
        JsonValue record = JsonValue::object();
        record.add("id", skin.id).add("name", skin.name);
        out.push(std::move(record));
    }
    return out;
}

JsonValue eventDefinitionsJson(const std::vector<EventDefinition>& events) {
    JsonValue out = JsonValue::array();
    for (const EventDefinition& e : events) {
        JsonValue record = JsonValue::object();
        // Both arms of the audioName choice are wrapped in JsonValue because a conditional needs
        // one common type.
        record.add("id", e.id)
            .add("name", e.name)
            .add("int", e.intValue)
            .add("float", e.floatValue)
            .add("string", e.text)
            .add("audioName", e.audioName ? JsonValue(*e.audioName) : JsonValue(nullptr))
            .add("audioData", e.audioData)
            .add("volume", e.volume)
            .add("balance", e.balance);
        out.push(std::move(record));
    }
    return out;
}

// No track gives no value, whereas a track without keys gives {}.
std::optional<JsonValue> eventTrackJson(const Tracks& tracks) {
    const TrackKeys* keys = tracks.find(kEventTrack);
    if (!keys) return std::nullopt;
    JsonValue frames = JsonValue::object();
    for (const auto& [frame, key] : *keys) {
        const EventKey event = eventKeyOf(key);
        JsonValue record = JsonValue::object();
        record.add("event", event.event);
        // Only values the key owns are written; readEventTrack sets the same flags again from the
        // members it finds.
        if (event.own & kOwnInt) record.add("int", event.intValue);
        if (event.own & kOwnFloat) record.add("float", event.floatValue);
        if (event.own & kOwnText) record.add("string", event.text);
        frames.add(std::to_string(frame), std::move(record));
    }
    return frames;
}

}  // namespace rigwell
