#pragma once

// The Spine 4.1 package's skins, events, bounding boxes, points and region
// sequences, as the 4.1 loader (SkeletonJson) reads them.

#include <string>
#include <vector>

#include "io/JsonWriter.h"
#include "model/AttachmentSkins.h"
#include "model/Events.h"
#include "model/Keyframes.h"
#include "model/Slot.h"

namespace rigwell {

// What the export writes beyond the bones, slots and default skin.
struct SpineExportLooks {
    std::vector<AttachmentSkin> skins;
    std::vector<EventDefinition> events;
};

// The folder of the events' sounds in the package, and the file name of one
// event's sound there (empty without a sound).
inline constexpr const char* kSpineAudioFolder = "audio/";
std::vector<std::string> spineEventAudioNames(const std::vector<EventDefinition>& events);

// A bounding box ("vertexCount", "vertices") or point (x, y, rotation) in the
// runtime's axes: y up, angles counter-clockwise.
JsonValue spineGuideJson(const Attachment& attachment);

// A region's "sequence" member (count, start, digits, setup).
void addSpineSequence(JsonValue& region, const Attachment& attachment);

// The name of each image of a sequence whose path is `path`: the path and
// the image's number, padded to the digits, as Sequence.getPath builds it.
std::string spineSequenceImageName(const std::string& path, const RegionSequence& sequence, int index);

// The attachments with every sequence's images after them, each as an image
// of its own named as the runtime looks it up: the list the atlas is made of.
// `imageNames` are spineImageNames of `attachments`.
std::vector<Attachment> withSequenceImages(const std::vector<Attachment>& attachments,
                                           const std::vector<std::string>& imageNames);

// Top-level "events": name -> values (and the sound, with its volume and balance).
JsonValue spineEventsJson(const std::vector<EventDefinition>& events);

// One animation's "events" timeline, keys in time order; none without events.
std::optional<JsonValue> spineEventTimeline(const Tracks& tracks, const std::vector<EventDefinition>& events, int fps);

// One animation's "attachments" member: skin -> slot -> attachment ->
// "sequence" timeline, for each sequence attachment of a slot with a sequence
// track. `slotNames` by slot id, of the slots exported; `skinName` by skin id.
std::optional<JsonValue> spineSequenceTimelines(const Tracks& tracks, const std::vector<Slot>& slots,
                                                const std::vector<Attachment>& attachments,
                                                const std::vector<AttachmentSkin>& skins, int fps);

}  // namespace rigwell
