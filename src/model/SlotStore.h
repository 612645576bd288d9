#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/AttachmentSkins.h"
#include "model/Slot.h"
#include "model/Store.h"

namespace rigwell {

struct SlotFields {
    std::vector<Slot> slots;
    std::vector<Attachment> attachments;
    SlotId nextSlotId = 1;
    // The named skins in the user's order (the default skin is not listed).
    std::vector<AttachmentSkin> attachmentSkins;
    AttachmentSkinId nextAttachmentSkinId = 1;
    // The skin the editor shows: 0 for the default skin.
    AttachmentSkinId shownSkin = 0;
};

// The bits of a SlotStore notification.
struct SlotChange {
    enum : ChangeMask {
        Slots = 1 << 0,
        Attachments = 1 << 1,
        Skins = 1 << 2,      // the named skins' list and names
        ShownSkin = 1 << 3,  // which skin the editor shows
    };
    static constexpr ChangeMask kDocument = Slots | Attachments | Skins;
};

// Binds images to bones.
class SlotStore : public Store<SlotFields> {
public:
    using Store::reset;

    Slot addSlot(BoneId boneId, std::string name);
    void updateSlot(SlotId id, const SlotPatch& patch);
    void deleteSlot(SlotId id);
    void addAttachment(SlotId slotId, Attachment attachment);
    // The attachments of `skin` (0: the default skin) with the slot and name.
    void updateAttachment(SlotId slotId, const std::string& name, const AttachmentPatch& patch,
                          AttachmentSkinId skin = 0);
    void deleteAttachment(SlotId slotId, const std::string& name, AttachmentSkinId skin = 0);
    void setSlotAttachment(SlotId slotId, std::optional<std::string> name);
    void reorderSlots(SlotId slotId, int newOrder);
    // Gives the slots a setup draw order of their own: each listed slot its
    // place in `backToFront`, the others none; an empty list puts the bones'
    // order back.
    void setDrawOrder(const std::vector<SlotId>& backToFront);

    std::vector<Slot> getSlotsByBone(BoneId boneId) const;
    std::vector<Attachment> getAttachmentsBySlot(SlotId slotId) const;
    // The attachment the slot's attachmentName resolves to in the shown skin.
    const Attachment* activeAttachment(const Slot& slot) const;

    // Named skins (SlotStoreSkins.cpp). Adding returns the new skin's id.
    AttachmentSkinId addAttachmentSkin(std::string name);
    void renameAttachmentSkin(AttachmentSkinId id, std::string name);
    // Removes the skin and its attachments.
    void deleteAttachmentSkin(AttachmentSkinId id);
    // An id no skin has shows the default skin.
    void showAttachmentSkin(AttachmentSkinId id);
    const Slot* findSlot(SlotId id) const;
};

}  // namespace rigwell
