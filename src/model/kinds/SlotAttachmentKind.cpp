// Which attachment a slot shows (an image swap), or none to hide it.
#include "model/TrackKinds.h"

namespace rigwell {

// Describes a slot's image swap as a held track whose keys carry a name and no numbers. valueOf
// copies the slot's attachment name into the key, and apply assigns the key's name whole, so a key
// without one leaves the posed slot showing nothing.
extern const TrackKindInfo kSlotAttachmentKind{
    .kind = TrackKind::SlotAttachment,
    .target = TrackTarget::Slot,
    .word = "attachment",
    .label = "Attachment",
    .glyph = KeyGlyph::Square,
    .setupBeforeFirstKey = true,
    .sampling = TrackSampling::Held,
    .components = 0,
    .curved = false,
    .named = true,
    .members = {"name"},
    .defaults = {},
    .spineTimeline = "attachment",
    .spineMembers = {"name"},
    .spineRounded = false,
    .spineOrder = 0,
    .toSpine = nullptr,
    .boneProperty = false,
    .keyedWithPose = false,
    .valueOf = [](const Bone*, const Slot* slot) { return KeyValue{{}, slot->attachmentName, {}}; },
    .apply = [](PoseTargets& pose, std::size_t i, const KeyValue& v) { pose.slots[i].attachmentName = v.name; },
};

}  // namespace rigwell
