#pragma once

// The project file's members for skins, events, bounding boxes, points and
// region sequences (all of version 1.3), shared by the writer and its tests.

#include <optional>
#include <vector>

#include "io/JsonWriter.h"
#include "model/AttachmentSkins.h"
#include "model/Events.h"
#include "model/Keyframes.h"
#include "model/Tracks.h"

namespace rigwell {

struct ProjectDocument;

// Whether the document uses any of them, so that it needs version 1.3.
bool usesLooks(const std::vector<Attachment>& attachments, const std::vector<AttachmentSkin>& skins,
               const std::vector<EventDefinition>& events, const std::vector<Animation>& animations);

// A bounding box's or point's own members, and any attachment's members of
// 1.3 (its sequence, its skin) after the ones it had before.
void addGuideMembers(JsonValue& out, const Attachment& attachment);
void addLookMembers(JsonValue& out, const Attachment& attachment);

JsonValue attachmentSkinsJson(const std::vector<AttachmentSkin>& skins);
JsonValue eventDefinitionsJson(const std::vector<EventDefinition>& events);

// The animation's "events" member: frame -> key; none without an events track.
std::optional<JsonValue> eventTrackJson(const Tracks& tracks);

}  // namespace rigwell
