/*
 * Resolves which attachment a slot shows under the active skin, and carries out the edits made to
 * the list of skins. Lookups read plain vectors and fall back from the shown skin to skin 0. Edits
 * go through Stores: each checks its name or id first, so a refused call opens no edit scope, and
 * then changes the slot store inside one. Showing a skin happens outside that scope.
 */
#include "model/AttachmentSkins.h"

#include <algorithm>
#include <map>
#include <utility>

#include "model/MeshPose.h"
#include "model/Stores.h"

namespace rigwell {

const Attachment* skinAttachment(const std::vector<Attachment>& attachments, SlotId slot, std::string_view placeholder,
                                 AttachmentSkinId shown) {
    const Attachment* fallback = nullptr;
    for (const Attachment& a : attachments) {
        if (a.slotId != slot || a.name != placeholder) continue;
        // The shown skin's own entry ends the search at once, while a default entry is only
        // remembered, since an own entry may still follow it. The first default wins among
        // duplicates.
        if (a.skin == shown) return &a;
        if (a.skin == 0 && !fallback) fallback = &a;
    }
    return fallback;
}

namespace {

// The link with its parent's geometry at hand; none when it links to nothing.
std::shared_ptr<const MeshLink> resolvedLink(const Attachment& linked, const std::vector<Attachment>& attachments) {
    // The link is copied before its geometry is filled in, so the source attachment's link stays
    // as it was.
    auto link = std::make_shared<MeshLink>(*linked.link);
    const Attachment* parent = linkParent(linked, attachments);
    link->resolved = parent ? parent->mesh : nullptr;
    return link;
}

}  // namespace

std::vector<Attachment> attachmentsShownIn(const std::vector<Attachment>& attachments, AttachmentSkinId shown) {
    // One pass: each (slot, placeholder) keeps the first of the shown skin,
    // else the first of the default skin, at the place of its first entry.
    std::map<std::pair<SlotId, std::string_view>, std::size_t> chosen;
    // Pointers into the input list, copied out only once every choice is final.
    std::vector<const Attachment*> order;
    for (const Attachment& a : attachments) {
        if (a.skin != 0 && a.skin != shown) continue;
        // The stored index is the size before the push, which is exactly where a new entry lands.
        const auto [it, added] = chosen.try_emplace({a.slotId, a.name}, order.size());
        if (added) {
            order.push_back(&a);
        } else if (a.skin == shown && shown != 0 && order[it->second]->skin != shown) {
            order[it->second] = &a;
        }
    }
    std::vector<Attachment> out;
    out.reserve(order.size());
    for (const Attachment* a : order) {
        out.push_back(*a);
        // A linked mesh's parent may be another skin's, left out here.
        if (a->link && a->link->skin) out.back().link = resolvedLink(*a, attachments);
    }
    return out;
}

std::optional<AttachmentSkinId> attachmentSkinNamed(const std::vector<AttachmentSkin>& skins, std::string_view name) {
    // This is a found result holding id 0, unlike the empty result for an unknown name, so callers
    // must test for a value and not for zero.
    if (name.empty() || name == kDefaultSkinName) return 0;
    for (const AttachmentSkin& skin : skins)
        if (skin.name == name) return skin.id;
    return std::nullopt;
}

const AttachmentSkin* findAttachmentSkin(const std::vector<AttachmentSkin>& skins, AttachmentSkinId id) {
    const auto it = std::find_if(skins.begin(), skins.end(), [id](const AttachmentSkin& s) { return s.id == id; });
    return it == skins.end() ? nullptr : &*it;
}

std::optional<std::string> attachmentSkinNameProblem(const std::vector<AttachmentSkin>& skins, std::string_view name,
                                                     AttachmentSkinId renaming) {
    if (name.empty()) return "a skin needs a name";
    if (name == kDefaultSkinName) return "\"default\" is the default skin's name";
    // The skin being renamed is left out of the comparison, so keeping its own name is no clash.
    for (const AttachmentSkin& skin : skins)
        if (skin.name == name && skin.id != renaming) return "another skin is called \"" + std::string(name) + "\"";
    return std::nullopt;
}

std::string freeAttachmentSkinName(const std::vector<AttachmentSkin>& skins, const std::string& base) {
    std::string name = base;
    // Counting starts at 2 and goes on until no problem is reported: with "Red" and "Red 2" taken,
    // "Red" becomes "Red 3". A base of "default" becomes "default 2".
    for (int n = 2; attachmentSkinNameProblem(skins, name); ++n) name = base + " " + std::to_string(n);
    return name;
}

std::optional<AttachmentSkinId> newAttachmentSkin(Stores& stores, const std::string& name) {
    if (attachmentSkinNameProblem(stores.slots.state().attachmentSkins, name)) return std::nullopt;
    AttachmentSkinId id = 0;
    {
        // The inner block closes the edit scope before the skin is shown, which keeps the switch
        // of view out of the undo step.
        const EditScope edit(stores.history, "New Skin");
        id = stores.slots.addAttachmentSkin(name);
    }
    stores.slots.showAttachmentSkin(id);
    return id;
}

std::optional<AttachmentSkinId> duplicateAttachmentSkin(Stores& stores, AttachmentSkinId from, const std::string& name) {
    if (attachmentSkinNameProblem(stores.slots.state().attachmentSkins, name)) return std::nullopt;
    AttachmentSkinId id = 0;
    {
        const EditScope edit(stores.history, "Duplicate Skin");
        id = stores.slots.addAttachmentSkin(name);
        // The default skin duplicated gives the new skin a copy of every default attachment.
        std::vector<Attachment> copies;
        // Copies are collected first because addAttachment adds to the same store, and the list
        // must not change while it is being walked.
        for (const Attachment& a : stores.slots.state().attachments)
            if (a.skin == from) copies.push_back(a);
        for (Attachment& copy : copies) {
            copy.skin = id;
            // Read before the move, so the slot does not depend on the order in which the
            // arguments are evaluated.
            const SlotId slot = copy.slotId;
            stores.slots.addAttachment(slot, std::move(copy));
        }
    }
    stores.slots.showAttachmentSkin(id);
    return id;
}

bool renameAttachmentSkin(Stores& stores, AttachmentSkinId id, const std::string& name) {
    const auto& skins = stores.slots.state().attachmentSkins;
    // Passing the id lets a skin be renamed to its present name; an unknown id is refused before a
    // scope opens.
    if (!findAttachmentSkin(skins, id) || attachmentSkinNameProblem(skins, name, id)) return false;
    const EditScope edit(stores.history, "Rename Skin");
    stores.slots.renameAttachmentSkin(id, name);
    return true;
}

void deleteAttachmentSkin(Stores& stores, AttachmentSkinId id) {
    // An id not in the list, such as one already deleted, leaves no undo step.
    if (!findAttachmentSkin(stores.slots.state().attachmentSkins, id)) return;
    const EditScope edit(stores.history, "Delete Skin");
    stores.slots.deleteAttachmentSkin(id);
}

void showAttachmentSkin(Stores& stores, AttachmentSkinId id) { stores.slots.showAttachmentSkin(id); }

}  // namespace rigwell
