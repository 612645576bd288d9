/*
 * Ties each attachment's type word to one table row, and works out where an attachment's points
 * lie in the world. The row found by kindOf decides both the geometry branch in attachmentVertices
 * and the answer of isGuideAttachment. The overload without a matrix derives one from the bone and
 * hands over to the other.
 */
#include "model/AttachmentKinds.h"

#include <array>

#include "model/MeshPose.h"
#include "model/Pose.h"
#include "model/WorldPlacement.h"

namespace rigwell {

namespace {

// Rows must stay in the enum's order, because attachmentKind uses the enum value as the index:
// Point is 2, so it reads the third row.
constexpr std::array<AttachmentKindInfo, 5> kKinds{{
    {AttachmentKind::Region, "image", "region", "Image", true},
    {AttachmentKind::BoundingBox, "boundingbox", "boundingbox", "Bounding box", false},
    {AttachmentKind::Point, "point", "point", "Point", false},
    {AttachmentKind::Mesh, "mesh", "mesh", "Mesh", true},
    {AttachmentKind::LinkedMesh, "linkedmesh", "linkedmesh", "Linked mesh", true},
}};

}  // namespace

const AttachmentKindInfo& attachmentKind(AttachmentKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

AttachmentKind kindOf(const Attachment& attachment) {
    for (const AttachmentKindInfo& info : kKinds)
        if (info.type == attachment.type) return info.kind;
    // An unknown type word therefore takes the region path and counts as drawing an image.
    return AttachmentKind::Region;
}

std::vector<Point> attachmentVertices(const Attachment& attachment, const Bone& bone) {
    return attachmentVertices(attachment, bone, worldMatrix(bone));
}

std::vector<Point> attachmentVertices(const Attachment& attachment, const Bone& bone, const WorldMatrix& m) {
    switch (kindOf(attachment)) {
        case AttachmentKind::Region: {
            const auto corners = regionCorners(attachment, bone, m);
            return {corners.begin(), corners.end()};
        }
        case AttachmentKind::BoundingBox: {
            std::vector<Point> out;
            out.reserve(attachment.vertices.size());
            for (const Point& v : attachment.vertices) out.push_back(m.apply(v.x, v.y));
            return out;
        }
        // Braces make this a list of one point, so a caller must not expect four corners.
        case AttachmentKind::Point: return {m.apply(attachment.x, attachment.y)};
        case AttachmentKind::Mesh:
            // The slot bone's vertices alone: weights and deform need the whole pose (meshWorldVertices).
            if (attachment.mesh && !attachment.mesh->weighted())
                return meshWorldVertices(*attachment.mesh, nullptr, worldMatrix(bone), {});
            // Weighted meshes, and those without geometry, give an empty list.
            return {};
        case AttachmentKind::LinkedMesh: return {};
    }
    return {};
}

bool isGuideAttachment(const Attachment& attachment) { return !attachmentKind(kindOf(attachment)).drawsImage; }

}  // namespace rigwell
