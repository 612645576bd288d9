#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Bone.h"
#include "model/CameraStore.h"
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
// A skin of attachments (a look of the whole rig); 0 is the default skin.
// Not to be confused with SkinId, a bone colour group.
using AttachmentSkinId = int;

// Where the slot's sequence key leaves an image sequence at a frame: the
// key's mode (SequenceMode, -1 before any key), its first image, and the
// whole delays passed since the key.
struct SequencePlay {
    int mode = -1;
    int index = 0;
    int steps = 0;

    bool operator==(const SequencePlay&) const = default;
};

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
    // Posed slots only: where a sequence track leaves the shown sequence.
    SequencePlay sequence;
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

// One image of a region sequence.
struct SequenceImage {
    std::string imagePath;
    SharedText imageData;  // data URL
};

// The images of a region sequence and how they are numbered: image i is
// named with the number start + i, padded with zeros to `digits`.
struct RegionSequence {
    std::vector<SequenceImage> images;
    int start = 1;
    int digits = 0;
    // The image shown where no sequence key says otherwise.
    int setupIndex = 0;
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
    // The skin it belongs to; `name` is its placeholder there.
    AttachmentSkinId skin = 0;
    // A bounding box's polygon, in its bone's frame.
    std::vector<Point> vertices;
    // A region shown as a sequence of images, frame by frame; none for one image.
    std::optional<RegionSequence> sequence;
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
    std::optional<std::vector<Point>> vertices;
    std::optional<std::optional<RegionSequence>> sequence;
    std::optional<std::string> type;
    std::optional<std::shared_ptr<const MeshData>> mesh;
    std::optional<std::shared_ptr<const MeshLink>> link;
};

}  // namespace rigwell
