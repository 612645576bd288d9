#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Slot.h"

namespace rigwell {

struct Stores;
struct SlotFields;

// A mesh of a slot that a linked mesh of the slot may take its shape from:
// its name (the placeholder) and its skin (0 the default skin).
struct LinkableMesh {
    std::string name;
    AttachmentSkinId skin = 0;

    bool operator==(const LinkableMesh&) const = default;
};

// Every mesh of the slot, in list order, whatever its skin.
std::vector<LinkableMesh> linkableMeshes(const SlotFields& slots, SlotId slot);

// Turns the image `name` of the slot in `skin` into a linked mesh drawing its
// own image over `parent`'s triangles, one undo step: sharing the parent's
// deform keys, or with deform keys of its own under a new mesh id. Fails,
// saying why, for no such image (or one that is already a mesh) or no such
// mesh.
std::optional<std::string> linkToMesh(Stores& stores, SlotId slot, const std::string& name, AttachmentSkinId skin,
                                      const LinkableMesh& parent, bool sharesDeform);

// Whether the linked mesh moves with its parent's deform keys or its own,
// one undo step; keys of its own start with none (a new mesh id).
std::optional<std::string> setLinkSharesDeform(Stores& stores, SlotId slot, const std::string& name,
                                               AttachmentSkinId skin, bool sharesDeform);

}  // namespace rigwell
