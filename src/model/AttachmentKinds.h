#pragma once

#include <string_view>
#include <vector>

#include "model/Bone.h"
#include "model/CameraStore.h"
#include "model/Pose.h"
#include "model/Slot.h"

namespace rigwell {

// The family of attachments. Each concern (drawing, hit testing, the panels,
// the project file, the Spine export) dispatches on the kind in one place,
// so a new kind is added beside the region where each of those lives.
enum class AttachmentKind : std::uint8_t {
    Region,  // an image placed on its bone
    BoundingBox,  // a polygon on its bone: a hit area for the game
    Point,        // a position and rotation on its bone: where something leaves it
    Mesh,        // an image cut into triangles whose corners move
    LinkedMesh,  // another mesh's triangles with an image of its own
};

struct AttachmentKindInfo {
    AttachmentKind kind;
    // The attachment's "type" word in the project file.
    std::string_view type;
    // The attachment's type in the Spine 4.1 skeleton.
    std::string_view spineType;
    // What the panels call it.
    std::string_view label;
    // Whether it shows a picture (and takes a place in the atlas).
    bool drawsImage;
};

const AttachmentKindInfo& attachmentKind(AttachmentKind kind);

// The attachment's kind, by its type word. Every file so far holds "image";
// a word no kind claims is read as an image, as it always has been.
AttachmentKind kindOf(const Attachment& attachment);

// The world positions of what the attachment draws on the posed bone: a
// region's four corners, image top-left, top-right, bottom-right, bottom-left;
// a bounding box's polygon; a point's position.
std::vector<Point> attachmentVertices(const Attachment& attachment, const Bone& bone);
// The same through the bone's world matrix (the pose's `world` entry for it).
std::vector<Point> attachmentVertices(const Attachment& attachment, const Bone& bone, const WorldMatrix& world);

// Whether the kind is drawn only as an outline or marker in the viewport
// (never in a video or image export), and hidden with the View toggle.
bool isGuideAttachment(const Attachment& attachment);

}  // namespace rigwell
