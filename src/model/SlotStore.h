#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Slot.h"
#include "model/Store.h"

namespace rigwell {

struct SlotFields {
    std::vector<Slot> slots;
    std::vector<Attachment> attachments;
    // addSlot() hands out the current value, then raises it.
    SlotId nextSlotId = 1;
};

// The bits of a SlotStore notification.
struct SlotChange {
    enum : ChangeMask {
        Slots = 1 << 0,
        Attachments = 1 << 1,
    };
    static constexpr ChangeMask kDocument = Slots | Attachments;
};

// Binds images to bones.
class SlotStore : public Store<SlotFields> {
public:
    using Store::reset;

    Slot addSlot(BoneId boneId, std::string name);
    void updateSlot(SlotId id, const SlotPatch& patch);
    void deleteSlot(SlotId id);
    void addAttachment(SlotId slotId, Attachment attachment);
    void updateAttachment(SlotId slotId, const std::string& name, const AttachmentPatch& patch);
    void deleteAttachment(SlotId slotId, const std::string& name);
    void setSlotAttachment(SlotId slotId, std::optional<std::string> name);
    void reorderSlots(SlotId slotId, int newOrder);
    // Gives the slots a setup draw order of their own: each listed slot its
    // place in `backToFront`, the others none; an empty list puts the bones'
    // order back.
    void setDrawOrder(const std::vector<SlotId>& backToFront);

    std::vector<Slot> getSlotsByBone(BoneId boneId) const;
    std::vector<Attachment> getAttachmentsBySlot(SlotId slotId) const;
    // The first attachment of the slot whose name is the slot's attachmentName.
    const Attachment* activeAttachment(const Slot& slot) const;
    const Slot* findSlot(SlotId id) const;
};

}  // namespace rigwell
