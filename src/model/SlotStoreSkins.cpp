// The named skins' part of the slot store.
#include <algorithm>

#include "model/SlotStore.h"

namespace rigwell {

AttachmentSkinId SlotStore::addAttachmentSkin(std::string name) {
    const AttachmentSkinId id = state_.nextAttachmentSkinId++;
    state_.attachmentSkins.push_back({id, std::move(name)});
    notify(SlotChange::Skins);
    return id;
}

// An unknown id or an unchanged name falls through the loop without a notification.
void SlotStore::renameAttachmentSkin(AttachmentSkinId id, std::string name) {
    for (AttachmentSkin& skin : state_.attachmentSkins) {
        if (skin.id != id || skin.name == name) continue;
        skin.name = std::move(name);
        notify(SlotChange::Skins);
        return;
    }
}

// Skin 0 cannot be deleted; it is what the shown skin falls back to. The changes are gathered in
// one mask, so subscribers hear once, after the attachments, links and shown skin all agree.
void SlotStore::deleteAttachmentSkin(AttachmentSkinId id) {
    if (id == 0) return;
    ChangeMask changed = 0;
    if (std::erase_if(state_.attachmentSkins, [id](const AttachmentSkin& s) { return s.id == id; }) > 0)
        changed |= SlotChange::Skins;
    if (std::erase_if(state_.attachments, [id](const Attachment& a) { return a.skin == id; }) > 0)
        changed |= SlotChange::Attachments;
    // Linked meshes of other skins no longer name the skin gone.
    for (Attachment& a : state_.attachments) {
        if (!a.link || a.link->skin != id) continue;
        // The link is copied and replaced, not edited in place, so whoever else shares the old
        // MeshLink keeps it unchanged.
        auto link = std::make_shared<MeshLink>(*a.link);
        link->skin.reset();
        a.link = std::move(link);
        changed |= SlotChange::Attachments;
    }
    if (state_.shownSkin == id) {
        state_.shownSkin = 0;
        changed |= SlotChange::ShownSkin;
    }
    if (changed) notify(changed);
}

void SlotStore::showAttachmentSkin(AttachmentSkinId id) {
    // An unknown id becomes 0 before the comparison, so asking for a missing skin while 0 is shown
    // does nothing.
    if (!findAttachmentSkin(state_.attachmentSkins, id)) id = 0;
    if (state_.shownSkin == id) return;
    state_.shownSkin = id;
    notify(SlotChange::ShownSkin);
}

}  // namespace rigwell
