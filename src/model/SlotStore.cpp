/*
 * Edits the list of slots and the attachments that belong to them, and answers lookups over both.
 * The mutating methods change the fields first and call notify() last, because subscribers run
 * inside that call and must find the finished state. Updates go through applyPatch, which writes
 * the fields a patch sets and learns from put whether they differed, so an update that alters
 * nothing can stay silent. Slots are matched by id, attachments by slot, name and skin together.
 */
#include "model/SlotStore.h"

#include <algorithm>
#include <iterator>

namespace rigwell {

namespace {

// Each returns whether the field took a new value.
template <class T>
bool put(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// NaN never equals itself, so the second test treats NaN over NaN as no change, where the plain
// template would report one on each call. NaN over 1.0 still counts.
bool put(double& field, double value) {
    if (field == value || (field != field && value != value)) return false;
    field = value;
    return true;
}

bool put(SharedText& field, const SharedText& value) {
    if (sameText(field, value)) return false;
    field = value;
    return true;
}

// A field the patch leaves unset keeps its value. The |= runs each put, where a short-circuiting
// || would stop writing after the first change.
bool applyPatch(Slot& slot, const SlotPatch& patch) {
    bool changed = false;
    if (patch.name) changed |= put(slot.name, *patch.name);
    if (patch.boneId) changed |= put(slot.boneId, *patch.boneId);
    if (patch.color) changed |= put(slot.color, *patch.color);
    if (patch.attachmentName) changed |= put(slot.attachmentName, *patch.attachmentName);
    if (patch.drawOrder) changed |= put(slot.drawOrder, *patch.drawOrder);
    if (patch.tint) changed |= put(slot.tint, *patch.tint);
    if (patch.dark) changed |= put(slot.dark, *patch.dark);
    if (patch.blend) changed |= put(slot.blend, *patch.blend);
    if (patch.drawIndex) changed |= put(slot.drawIndex, *patch.drawIndex);
    return changed;
}

bool applyPatch(Attachment& attachment, const AttachmentPatch& patch) {
    bool changed = false;
    if (patch.name) changed |= put(attachment.name, *patch.name);
    if (patch.imagePath) changed |= put(attachment.imagePath, *patch.imagePath);
    if (patch.imageData) changed |= put(attachment.imageData, *patch.imageData);
    if (patch.width) changed |= put(attachment.width, *patch.width);
    if (patch.height) changed |= put(attachment.height, *patch.height);
    if (patch.x) changed |= put(attachment.x, *patch.x);
    if (patch.y) changed |= put(attachment.y, *patch.y);
    if (patch.rotation) changed |= put(attachment.rotation, *patch.rotation);
    if (patch.scaleX) changed |= put(attachment.scaleX, *patch.scaleX);
    if (patch.scaleY) changed |= put(attachment.scaleY, *patch.scaleY);
    if (patch.vertices) changed |= put(attachment.vertices, *patch.vertices);
    if (patch.sequence) {
        attachment.sequence = *patch.sequence;  // image lists compare by identity of their texts: always a change
        changed = true;
    }
    if (patch.type) changed |= put(attachment.type, *patch.type);
    if (patch.mesh) changed |= put(attachment.mesh, *patch.mesh);
    if (patch.link) changed |= put(attachment.link, *patch.link);
    return changed;
}

bool isKey(const Attachment& a, SlotId slotId, const std::string& name, AttachmentSkinId skin) {
    return a.slotId == slotId && a.name == name && a.skin == skin;
}

}  // namespace

// The draw order is the slot count: with orders 0, 1 and 2, deleting the slot at 1 leaves 0 and 2,
// and the next slot gets 2 again. The draw index goes one past the largest in use, so 0, 4 and -1
// raise it to 5; a negative index counts as none.
Slot SlotStore::addSlot(BoneId boneId, std::string name) {
    Slot slot;
    slot.id = state_.nextSlotId;
    slot.name = std::move(name);
    slot.boneId = boneId;
    // The current count, not the largest order: after a deletion orders can repeat.
    slot.drawOrder = static_cast<int>(state_.slots.size());
    // Where the slots keep an order of their own, a new one goes in front.
    for (const Slot& other : state_.slots)
        slot.drawIndex = std::max(slot.drawIndex, other.drawIndex < 0 ? -1 : other.drawIndex + 1);
    state_.slots.push_back(slot);
    state_.nextSlotId += 1;
    notify(SlotChange::Slots);
    return slot;
}

void SlotStore::updateSlot(SlotId id, const SlotPatch& patch) {
    bool changed = false;
    for (auto& slot : state_.slots) {
        if (slot.id == id) changed |= applyPatch(slot, patch);
    }
    if (changed) notify(SlotChange::Slots);
}

// Attachments of every skin go with the slot. Both lists are cut before the single notification,
// so no subscriber sees one without the other; when nothing matched, the mask is 0 and notify
// ignores it.
void SlotStore::deleteSlot(SlotId id) {
    const auto slots = std::erase_if(state_.slots, [id](const Slot& s) { return s.id == id; });
    const auto attachments = std::erase_if(state_.attachments, [id](const Attachment& a) { return a.slotId == id; });
    ChangeMask changed = 0;
    if (slots > 0) changed |= SlotChange::Slots;
    if (attachments > 0) changed |= SlotChange::Attachments;
    notify(changed);
}

// The slot id passed in overrides the attachment's own. A key already in use is not refused: the
// record joins the end of the list, and later edits by that key reach both.
void SlotStore::addAttachment(SlotId slotId, Attachment attachment) {
    attachment.slotId = slotId;
    state_.attachments.push_back(std::move(attachment));
    notify(SlotChange::Attachments);
}

void SlotStore::updateAttachment(SlotId slotId, const std::string& name, const AttachmentPatch& patch,
                                 AttachmentSkinId skin) {
    // Attachments sharing a name in one slot change together; that is their key.
    bool changed = false;
    for (auto& attachment : state_.attachments) {
        if (isKey(attachment, slotId, name, skin)) changed |= applyPatch(attachment, patch);
    }
    if (changed) notify(SlotChange::Attachments);
}

void SlotStore::deleteAttachment(SlotId slotId, const std::string& name, AttachmentSkinId skin) {
    const auto removed =
        std::erase_if(state_.attachments, [&](const Attachment& a) { return isKey(a, slotId, name, skin); });
    if (removed > 0) notify(SlotChange::Attachments);
}

// A name of nullopt still sets the patch's outer optional, so it clears the slot's attachment
// instead of leaving it alone.
void SlotStore::setSlotAttachment(SlotId slotId, std::optional<std::string> name) {
    SlotPatch patch;
    patch.attachmentName = std::move(name);
    updateSlot(slotId, patch);
}

// The slots between the old and new place shift by one to close the gap. With orders 0, 1, 2, 3,
// moving 0 to 2 turns 1 into 0 and 2 into 1; moving 3 to 1 turns 1 into 2 and 2 into 3.
void SlotStore::reorderSlots(SlotId slotId, int newOrder) {
    auto& slots = state_.slots;
    const auto moved = std::find_if(slots.begin(), slots.end(), [slotId](const Slot& s) { return s.id == slotId; });
    if (moved == slots.end()) return;
    // Copied because the loop overwrites the moved slot's order while later slots are still
    // compared with the old one.
    const int oldOrder = moved->drawOrder;
    for (auto it = slots.begin(); it != slots.end(); ++it) {
        int& order = it->drawOrder;
        if (it == moved) {
            order = newOrder;
        } else if (oldOrder < newOrder) {
            if (oldOrder < order && order <= newOrder) order -= 1;
        } else if (newOrder <= order && order < oldOrder) {
            order += 1;
        }
    }
    // Sorting waits until the loop is done, since the iterator `moved` marks a position. Slots
    // with equal orders keep their relative places.
    std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.drawOrder < b.drawOrder; });
    notify(SlotChange::Slots);
}

void SlotStore::setDrawOrder(const std::vector<SlotId>& backToFront) {
    bool changed = false;
    for (Slot& slot : state_.slots) {
        // The first match counts if an id is listed twice. A listed id without a slot still uses
        // up a place: {5, 9, 7} with no slot 9 gives slot 5 index 0 and slot 7 index 2.
        const auto at = std::find(backToFront.begin(), backToFront.end(), slot.id);
        const int index = at == backToFront.end() ? -1 : static_cast<int>(at - backToFront.begin());
        changed |= put(slot.drawIndex, index);
    }
    if (changed) notify(SlotChange::Slots);
}

std::vector<Slot> SlotStore::getSlotsByBone(BoneId boneId) const {
    std::vector<Slot> result;
    std::copy_if(state_.slots.begin(), state_.slots.end(), std::back_inserter(result),
                 [boneId](const Slot& s) { return s.boneId == boneId; });
    return result;
}

std::vector<Attachment> SlotStore::getAttachmentsBySlot(SlotId slotId) const {
    std::vector<Attachment> result;
    std::copy_if(state_.attachments.begin(), state_.attachments.end(), std::back_inserter(result),
                 [slotId](const Attachment& a) { return a.slotId == slotId; });
    return result;
}

const Attachment* SlotStore::activeAttachment(const Slot& slot) const {
    if (!slot.attachmentName) return nullptr;
    return skinAttachment(state_.attachments, slot.id, *slot.attachmentName, state_.shownSkin);
}

// The pointer goes into the slots vector, so adding, deleting or reordering slots can leave it
// dangling or on another slot. Null when the id is unknown.
const Slot* SlotStore::findSlot(SlotId id) const {
    const auto it = std::find_if(state_.slots.begin(), state_.slots.end(), [id](const Slot& s) { return s.id == id; });
    return it == state_.slots.end() ? nullptr : &*it;
}

}  // namespace rigwell
