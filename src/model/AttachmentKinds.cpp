#include "model/AttachmentKinds.h"

#include <array>

#include "model/Pose.h"

namespace rigwell {

namespace {

constexpr std::array<AttachmentKindInfo, 1> kKinds{{
    {AttachmentKind::Region, "image", "region", "Image", true},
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
    }
    return {};
}

}  // namespace rigwell
