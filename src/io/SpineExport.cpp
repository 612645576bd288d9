#include "io/SpineExport.h"

#include <string_view>
#include <vector>

#include "io/DataUrl.h"
#include "io/SpineExportAtlas.h"
#include "io/SpineExportSkeleton.h"
#include "io/ZipArchive.h"
#include "model/Stores.h"

namespace rigwell {

Result<QByteArray> buildSpinePackage(const SkeletonFields& skeleton, const SlotFields& slots,
                                     const AnimationFields& animation, std::chrono::system_clock::time_point modified) {
    // Key times are frame / fps; anything else would write null times.
    if (animation.fps <= 0) {
        return Result<QByteArray>::failure("the frame rate must be positive, found " + std::to_string(animation.fps));
    }

    const std::vector<Attachment> attachments = spineAttachmentsToExport(skeleton.bones, slots.slots, slots.attachments);
    const std::string skeletonJson = buildSkeletonJson(skeleton.bones, skeleton.setupPose, slots.slots, attachments,
                                                       animation.keyframes, animation.fps);
    const SpineAtlas atlas = buildAtlas(attachments);

    std::vector<QByteArray> images;
    images.reserve(atlas.images.size());
    for (const SpineImage& image : atlas.images) {
        auto decoded = decodeDataUrl(*image.dataUrl);
        if (!decoded) {
            return Result<QByteArray>::failure("image \"" + image.name + "\" is not a valid Base64 data URL");
        }
        images.push_back(std::move(decoded->bytes));
    }

    std::vector<ZipEntry> entries;
    entries.push_back({"skeleton.json", skeletonJson});
    entries.push_back({"atlas.atlas", atlas.text});
    for (std::size_t i = 0; i < images.size(); ++i) {
        entries.push_back({atlas.images[i].entryName(),
                           std::string_view(images[i].constData(), static_cast<std::size_t>(images[i].size()))});
    }
    return writeStoredZip(entries, modified);
}

Result<QByteArray> buildSpinePackage(const Stores& stores) {
    return buildSpinePackage(stores.skeleton.state(), stores.slots.state(), stores.animation.state());
}

}  // namespace rigwell
