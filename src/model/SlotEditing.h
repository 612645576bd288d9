#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Bone.h"
#include "base/SharedText.h"
#include "model/Slot.h"

namespace rigwell {

struct Stores;
class SlotStore;

// Longest side, in world units, that a freshly uploaded image is drawn at.
inline constexpr double kUploadMaxSide = 200;

// "<bone>_slot_<n>", n being the number of slots the bone has now.
std::string nextSlotName(const SlotStore& slots, const Bone& bone);

// Adds a slot to the bone, after an undo step of its own. None when no bone
// has the id.
std::optional<Slot> addSlotToBone(Stores& stores, BoneId boneId);

// Both scales of a new upload: 200 / the longer side when it exceeds 200, else 1.
double uploadScale(double width, double height);

// The attachment record for an image picked from `path` and decoded at
// width x height pixels; `name` is the file's name without its extension.
Attachment uploadedAttachment(std::string name, std::string path, SharedText dataUrl, double width, double height);

// Adds the record to the slot and makes it the slot's active attachment, as
// one undo step.
void attachToSlot(Stores& stores, SlotId slotId, const Attachment& attachment);
// Several images imported at once: all added in order as one undo step, the
// first one shown. Nothing for an empty list.
void attachAllToSlot(Stores& stores, SlotId slotId, const std::vector<Attachment>& attachments);

// Deletes the slot with its attachments, as one undo step.
void removeSlot(Stores& stores, SlotId slotId);

// One move of a viewport drag of an attachment's offset; every move of the
// drag numbered `drag` (unique per press) joins one undo step.
void dragAttachment(Stores& stores, std::int64_t drag, SlotId slotId, const std::string& name, double x, double y);

// The five members the attachment section edits.
enum class AttachmentField { X, Y, Rotation, ScaleX, ScaleY };

// The value stored for what the field's text read as (none when it is not a
// finite number): offsets and rotation fall back to 0, scales to 1, and a
// scale that reads as 0 is stored as 1.
double attachmentFieldValue(AttachmentField field, std::optional<double> typed);

// Stores that value into every attachment of the slot with that name.
// Consecutive edits of the same field of the slot are one undo step.
void editAttachmentField(Stores& stores, SlotId slotId, const std::string& name, AttachmentField field,
                         std::optional<double> typed);

// What the attachment section edits for a bone: the first of its slots (in
// slot-list order) with an active attachment name, and that slot's record of
// the name (null when no record has it).
struct BoneActiveAttachment {
    Slot slot;
    const Attachment* attachment = nullptr;
};
std::optional<BoneActiveAttachment> activeAttachmentOfBone(const SlotStore& slots, BoneId boneId);

}  // namespace rigwell
