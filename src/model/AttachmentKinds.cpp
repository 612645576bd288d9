#include "model/AttachmentKinds.h"

#include <array>

#include "model/MeshPose.h"
#include "model/Pose.h"

namespace rigwell {

namespace {

constexpr std::array<AttachmentKindInfo, 3> kKinds{{
    {AttachmentKind::Region, "image", "region", "Image", true},
    {AttachmentKind::Mesh, "mesh", "mesh", "Mesh", true},
    {AttachmentKind::LinkedMesh, "linkedmesh", "linkedmesh", "Linked mesh", true},
}};

}  // namespace

const AttachmentKindInfo& attachmentKind(AttachmentKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

AttachmentKind kindOf(const Attachment& attachment) {
    for (const AttachmentKindInfo& info : kKinds)
        if (info.type == attachment.type) return info.kind;
    return AttachmentKind::Region;
}

std::vector<Point> attachmentVertices(const Attachment& attachment, const Bone& bone) {
    switch (kindOf(attachment)) {
        case AttachmentKind::Region: {
            const auto corners = regionCorners(attachment, bone);
            return {corners.begin(), corners.end()};
        }
        case AttachmentKind::Mesh:
            // The slot bone's vertices alone: weights and deform need the whole pose (meshWorldVertices).
            if (attachment.mesh && !attachment.mesh->weighted())
                return meshWorldVertices(*attachment.mesh, nullptr, worldMatrix(bone), {});
            return {};
        case AttachmentKind::LinkedMesh: return {};
    }
    return {};
}

}  // namespace rigwell
