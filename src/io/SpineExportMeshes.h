#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io/JsonWriter.h"
#include "model/Bone.h"
#include "model/AttachmentSkins.h"
#include "model/Keyframes.h"
#include "model/Slot.h"

namespace rigwell {

// A mesh or linked mesh attachment as the 4.1 runtime reads it: uvs over the
// whole image, triangles, the vertices (unweighted in the slot bone's frame;
// weighted as bone count then bone index, x, y, weight per influence, in
// each bone's frame), hull, edges, width and height; a linked mesh as its
// parent's key, with "skin" naming the parent's skin when it is not the
// default one, and "timelines" saying whether it shares the parent's deform
// keys. y is turned up. `boneIndex` gives each bone id's place in the
// exported bones; `attachments` and `skins` are the document's, where a
// linked mesh's parent is found.
JsonValue spineMeshJson(const Attachment& attachment, const std::string& imageName,
                        const std::map<BoneId, int>& boneIndex, const std::vector<Attachment>& attachments,
                        const std::vector<AttachmentSkin>& skins);

// Why the runtime could not load the linked meshes, or none: a linked mesh
// whose parent is no mesh of its slot (in the skin it names) cannot be read.
std::optional<std::string> spineLinkProblem(const std::vector<Attachment>& attachments, const std::vector<Slot>& slots,
                                            const std::vector<AttachmentSkin>& skins);

// The deform timelines of the animation, under skin, slot and attachment
// (4.1's place): {"default": {slot: {attachment: {"deform": [...]}}}, "<skin>":
// ...}, each mesh under the skin it belongs to; a null value when there are
// none. Offsets have y turned up; curves give their y as a fraction, as the
// deform timeline reads them.
JsonValue spineDeformTimelines(const Tracks& tracks, const std::vector<Slot>& slots,
                               const std::vector<Attachment>& attachments, const std::vector<AttachmentSkin>& skins,
                               int fps);

}  // namespace rigwell
