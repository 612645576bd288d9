/*
 * Turns slot and attachment actions into writes on the slot store. Small helpers first work out
 * the name, scale or field value to store. The functions that write then open an EditScope on the
 * shared history and keep it alive while they call the store, so that the writes made under it
 * fall into one undo step. Scopes given an EditKey can join with earlier ones of the same key,
 * which the drag and field edits rely on.
 */
#include "model/SlotEditing.h"

#include <algorithm>
#include <cmath>

#include "model/Stores.h"

namespace rigwell {

std::string nextSlotName(const SlotStore& slots, const Bone& bone) {
    const auto& all = slots.state().slots;
    // Counts before the new slot exists, so the first slot of bone "arm" becomes "arm_slot_0" and
    // the next "arm_slot_1".
    const auto count = std::count_if(all.begin(), all.end(), [&](const Slot& s) { return s.boneId == bone.id; });
    return bone.name + "_slot_" + std::to_string(count);
}

std::optional<Slot> addSlotToBone(Stores& stores, BoneId boneId) {
    const Bone* bone = stores.skeleton.findBone(boneId);
    // Leaving before the EditScope opens means an unknown bone starts no undo step.
    if (!bone) return std::nullopt;
    const std::string name = nextSlotName(stores.slots, *bone);
    const EditScope edit(stores.history, "Add Slot");
    return stores.slots.addSlot(boneId, name);
}

double uploadScale(double width, double height) {
    const double longer = std::max(width, height);
    // An image of 400 x 100 gets 200 / 400 = 0.5 and is drawn at 200 x 50. One of 50 x 80 keeps 1,
    // as does a size of zero, which never reaches the division.
    return longer > kUploadMaxSide ? kUploadMaxSide / longer : 1.0;
}

Attachment uploadedAttachment(std::string name, std::string path, SharedText dataUrl, double width, double height) {
    Attachment attachment;
    attachment.name = std::move(name);
    attachment.type = "image";
    attachment.imagePath = std::move(path);
    attachment.imageData = std::move(dataUrl);
    attachment.width = width;
    attachment.height = height;
    // Width and height keep the decoded pixels; the reduction lives in the scales alone, and one
    // factor for both keeps the proportions.
    attachment.scaleX = attachment.scaleY = uploadScale(width, height);
    return attachment;
}

void attachToSlot(Stores& stores, SlotId slotId, const Attachment& attachment) {
    const EditScope edit(stores.history, "Attach Image");
    stores.slots.addAttachment(slotId, attachment);
    // A slot refers to its attachment by name, so the record is added before the name is set.
    stores.slots.setSlotAttachment(slotId, attachment.name);
}

void attachAllToSlot(Stores& stores, SlotId slotId, const std::vector<Attachment>& attachments) {
    // This also guards the call to front() below, which needs a non-empty list.
    if (attachments.empty()) return;
    const EditScope edit(stores.history, "Attach Images");
    for (const Attachment& attachment : attachments) stores.slots.addAttachment(slotId, attachment);
    stores.slots.setSlotAttachment(slotId, attachments.front().name);
}

void removeSlot(Stores& stores, SlotId slotId) {
    const EditScope edit(stores.history, "Remove Slot");
    stores.slots.deleteSlot(slotId);
}

void dragAttachment(Stores& stores, std::int64_t drag, SlotId slotId, const std::string& name, double x, double y) {
    const EditScope edit(stores.history, "Drag Attachment", EditKey{kAttachmentDragEdit, drag, 0});
    // The patch carries the new offset itself, not a distance to add, so repeating a move gives
    // the same result.
    AttachmentPatch patch;
    patch.x = x;
    patch.y = y;
    stores.slots.updateAttachment(slotId, name, patch);
}

double attachmentFieldValue(AttachmentField field, std::optional<double> typed) {
    const bool isScale = field == AttachmentField::ScaleX || field == AttachmentField::ScaleY;
    const double fallback = isScale ? 1.0 : 0.0;
    // A missing, infinite or NaN value takes the fallback, so no non-finite number is passed on to
    // the store.
    if (!typed || !std::isfinite(*typed)) return fallback;
    // Only exact zero is replaced; a negative scale such as -2 is kept, as is a rotation or offset
    // of 0.
    if (isScale && *typed == 0) return 1.0;
    return *typed;
}

void editAttachmentField(Stores& stores, SlotId slotId, const std::string& name, AttachmentField field,
                         std::optional<double> typed) {
    const double value = attachmentFieldValue(field, typed);
    AttachmentPatch patch;
    switch (field) {
        case AttachmentField::X: patch.x = value; break;
        case AttachmentField::Y: patch.y = value; break;
        case AttachmentField::Rotation: patch.rotation = value; break;
        case AttachmentField::ScaleX: patch.scaleX = value; break;
        case AttachmentField::ScaleY: patch.scaleY = value; break;
    }
    // The field is part of the key, so going from X (0) to Y (1) on one slot begins another step.
    const EditScope edit(stores.history, "Edit Attachment",
                         EditKey{kAttachmentFieldEdit, slotId, static_cast<int>(field)});
    stores.slots.updateAttachment(slotId, name, patch);
}

std::optional<BoneActiveAttachment> activeAttachmentOfBone(const SlotStore& slots, BoneId boneId) {
    for (const Slot& slot : slots.state().slots) {
        if (slot.boneId != boneId || !slot.attachmentName) continue;
        // The first named slot ends the search even when its record is null; later slots of the
        // bone are not tried.
        return BoneActiveAttachment{slot, slots.activeAttachment(slot)};
    }
    return std::nullopt;
}

}  // namespace rigwell
