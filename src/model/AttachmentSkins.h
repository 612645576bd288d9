#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Slot.h"

namespace rigwell {

struct Stores;

// A named skin: a look of the whole rig. It maps (slot, placeholder) to
// attachments of its own; what it leaves out the default skin (id 0, the
// attachments with no skin) supplies. Animations are shared by every skin.
struct AttachmentSkin {
    AttachmentSkinId id = 0;
    std::string name;

    bool operator==(const AttachmentSkin&) const = default;
};

// What the default skin is called, in the panels and in the export.
inline constexpr std::string_view kDefaultSkinName = "default";

// The attachment a slot shows for a placeholder while `shown` is the active
// skin: the skin's own, else the default skin's, else none. The one lookup
// every drawing, hit test, export and pose report goes through.
const Attachment* skinAttachment(const std::vector<Attachment>& attachments, SlotId slot, std::string_view placeholder,
                                 AttachmentSkinId shown);

// The attachments as `shown` resolves them: for each slot and placeholder the
// one skinAttachment gives, in list order. Lists made for drawing and
// exporting frames look attachments up by slot and name alone.
std::vector<Attachment> attachmentsShownIn(const std::vector<Attachment>& attachments, AttachmentSkinId shown);

// The skin with that name, or none; "default" (and empty text) is the default skin.
std::optional<AttachmentSkinId> attachmentSkinNamed(const std::vector<AttachmentSkin>& skins, std::string_view name);

const AttachmentSkin* findAttachmentSkin(const std::vector<AttachmentSkin>& skins, AttachmentSkinId id);

// Why a name cannot be a new or renamed skin's, or none when it can: empty,
// "default", or another skin's.
std::optional<std::string> attachmentSkinNameProblem(const std::vector<AttachmentSkin>& skins, std::string_view name,
                                                     AttachmentSkinId renaming = 0);

// The skin edits of the Skins panel, each one undo step. New and Duplicate
// return the new skin's id (none when the name is refused) and show it.
std::optional<AttachmentSkinId> newAttachmentSkin(Stores& stores, const std::string& name);
std::optional<AttachmentSkinId> duplicateAttachmentSkin(Stores& stores, AttachmentSkinId from, const std::string& name);
bool renameAttachmentSkin(Stores& stores, AttachmentSkinId id, const std::string& name);
// Deletes the skin with its attachments; the default skin is shown if it was.
void deleteAttachmentSkin(Stores& stores, AttachmentSkinId id);
// Which skin the editor shows (not a change of the document, no undo step).
void showAttachmentSkin(Stores& stores, AttachmentSkinId id);

// A name free among the skins: `base`, else `base 2`, `base 3`, ...
std::string freeAttachmentSkinName(const std::vector<AttachmentSkin>& skins, const std::string& base);

}  // namespace rigwell
