/*
 * Lists the meshes a slot offers as parents, and turns images into linked meshes or switches which
 * deform keys they follow. Both edits look the attachment up in the store's current list, make all
 * their checks, and only then open an EditScope and send a patch, so a call that fails records no
 * undo step.
 */
#include "model/MeshLinking.h"

#include <memory>

#include "model/AttachmentKinds.h"
#include "model/AttachmentSkins.h"
#include "model/MeshPose.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

// The pointer goes into the list it searched, so use it before the list changes; of several
// matches the first counts.
const Attachment* findIn(const SlotFields& slots, SlotId slot, const std::string& name, AttachmentSkinId skin) {
    for (const Attachment& a : slots.attachments)
        if (a.slotId == slot && a.name == name && a.skin == skin) return &a;
    return nullptr;
}

// A skin id with no record is shown as its number.
std::string described(const std::string& name, AttachmentSkinId skin, const SlotFields& slots) {
    if (skin == 0) return "\"" + name + "\"";
    const AttachmentSkin* s = findAttachmentSkin(slots.attachmentSkins, skin);
    return "\"" + name + "\" of the skin " + (s ? "\"" + s->name + "\"" : std::to_string(skin));
}

}  // namespace

std::vector<LinkableMesh> linkableMeshes(const SlotFields& slots, SlotId slot) {
    std::vector<LinkableMesh> out;
    for (const Attachment& a : slots.attachments)
        if (a.slotId == slot && a.mesh) out.push_back({a.name, a.skin});
    return out;
}

std::optional<std::string> linkToMesh(Stores& stores, SlotId slot, const std::string& name, AttachmentSkinId skin,
                                      const LinkableMesh& parent, bool sharesDeform) {
    const SlotFields& slots = stores.slots.state();
    const Attachment* image = findIn(slots, slot, name, skin);
    if (!image) return "the slot has no image " + described(name, skin, slots);
    // Asked before the kind, so that a mesh gets its own message.
    if (image->mesh || image->link) return described(name, skin, slots) + " is already a mesh";
    if (kindOf(*image) != AttachmentKind::Region) return described(name, skin, slots) + " is not an image";
    // The parent must hold a mesh itself: a linked mesh is refused, so links made here never
    // chain.
    const Attachment* mesh = findIn(slots, slot, parent.name, parent.skin);
    if (!mesh || !mesh->mesh) return "the slot has no mesh " + described(parent.name, parent.skin, slots);
    // Id 0 stands for no deform keys of its own.
    auto link = std::make_shared<MeshLink>(parent.name, sharesDeform, sharesDeform ? 0 : nextMeshId(slots.attachments),
                                           parent.skin);
    const EditScope edit(stores.history, "Link to Mesh");
    AttachmentPatch patch;
    patch.type = "linkedmesh";
    patch.link = std::move(link);
    stores.slots.updateAttachment(slot, name, patch, skin);
    return std::nullopt;
}

std::optional<std::string> setLinkSharesDeform(Stores& stores, SlotId slot, const std::string& name,
                                               AttachmentSkinId skin, bool sharesDeform) {
    const SlotFields& slots = stores.slots.state();
    const Attachment* linked = findIn(slots, slot, name, skin);
    if (!linked || !linked->link) return "the slot has no linked mesh " + described(name, skin, slots);
    // Already as asked: success, with no undo step.
    if (linked->link->sharesDeform == sharesDeform) return std::nullopt;
    // Changes a copy, leaving the link in the current state as it is.
    auto link = std::make_shared<MeshLink>(*linked->link);
    link->sharesDeform = sharesDeform;
    // While it shares, this link's id is not counted by meshExists, so a hit means another
    // attachment uses it. A free id, say 7, is kept; 0 or a taken one is replaced.
    if (!sharesDeform && (link->id == 0 || meshExists(slots.attachments, link->id)))
        link->id = nextMeshId(slots.attachments);
    const EditScope edit(stores.history, sharesDeform ? "Share Deform Keys" : "Own Deform Keys");
    AttachmentPatch patch;
    patch.link = std::move(link);
    stores.slots.updateAttachment(slot, name, patch, skin);
    return std::nullopt;
}

}  // namespace rigwell
