#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Bone.h"
#include "model/SlotLook.h"
#include "base/SharedText.h"
#include "model/Mesh.h"

// Qt defines "slots" as a macro for its own class sections; in the Qt layers
// it would swallow the document's `slots` members. Those layers write Q_SLOTS.
#ifdef slots
#undef slots
#endif

namespace rigwell {

using SlotId = int;

struct Slot {
    SlotId id = 1;
    std::string name;
    BoneId boneId = 0;
    std::string color = "#ffffff";
    std::optional<std::string> attachmentName;
    int drawOrder = 0;
    // How the slot's image looks: multiplied by `tint`, with `dark` added
    // where the image is dark (two-colour tint, off when none), laid over
    // what is behind in `blend`.
    Rgba tint;
    std::optional<Rgba> dark;
    BlendMode blend = BlendMode::Normal;
    // The slot's place in the setup draw order, 0 at the back; -1 while the
    // order is the bones' (bone-list order, then slot-list order). In a
    // posed slot: its place in the pose's draw order (-1 when not drawn).
    int drawIndex = -1;
    // A posed slot's mesh deform: the offsets its shown mesh takes at the
    // frame (none for the setup vertices). Never set in the document.
    std::shared_ptr<const std::vector<double>> deform;

    bool operator==(const Slot&) const = default;
};

struct SlotPatch {
    std::optional<std::string> name;
    std::optional<BoneId> boneId;
    std::optional<std::string> color;
    std::optional<std::optional<std::string>> attachmentName;
    std::optional<int> drawOrder;
    std::optional<Rgba> tint;
    std::optional<std::optional<Rgba>> dark;
    std::optional<BlendMode> blend;
    std::optional<int> drawIndex;
};

struct Attachment {
    SlotId slotId = 0;
    std::string name;
    std::string type = "image";
    std::string imagePath;
    SharedText imageData;  // data URL; shared, never copied
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;
    double rotation = 0;
    double scaleX = 1;
    double scaleY = 1;
    // A mesh's geometry ("mesh"), or the mesh a linked mesh takes its
    // geometry from ("linkedmesh"); null for the other kinds.
    std::shared_ptr<const MeshData> mesh;
    std::shared_ptr<const MeshLink> link;
};

struct AttachmentPatch {
    std::optional<std::string> name;
    std::optional<std::string> imagePath;
    std::optional<SharedText> imageData;
    std::optional<double> width, height, x, y, rotation, scaleX, scaleY;
    std::optional<std::string> type;
    std::optional<std::shared_ptr<const MeshData>> mesh;
    std::optional<std::shared_ptr<const MeshLink>> link;
};

}  // namespace rigwell
