/*
 * Turns a project document into the contents of a Spine package and packs them as a ZIP archive.
 * buildSpinePackageParts gives copies of the bones and slots unique names, picks the attachments
 * to export, and from these makes the skeleton tree, the atlas and the decoded sounds.
 * buildSpinePackage runs it first, then decodes the atlas images and writes the entries, so a
 * failure at either stage returns an error before an archive is begun. buildSpinePackageAtlas
 * takes the same selection and atlas steps alone.
 */
#include "io/SpineExport.h"

#include <string_view>
#include <vector>

#include "io/DataUrl.h"
#include "io/ProjectFile.h"
#include "io/SpineExportAtlas.h"
#include "io/SpineExportImages.h"
#include "io/SpineExportLooks.h"
#include "io/SpineExportMeshes.h"
#include "io/SpineExportNames.h"
#include "io/SpineExportSkeleton.h"
#include "io/ZipArchive.h"
#include "model/AnimationStore.h"
#include "model/BoneKeyTables.h"

namespace rigwell {

namespace {

// The empty list is static, so the returned reference stays valid when `list` holds nothing.
// Otherwise it points into `list`, which must outlive its use.
template <class T>
const std::vector<T>& listOrEmpty(const std::optional<std::vector<T>>& list) {
    static const std::vector<T> none;
    return list ? *list : none;
}

// The document's animations: its 1.2 list, or the one animation of a 1.1 file.
std::vector<Animation> documentAnimations(const ProjectDocument& document) {
    // A present list wins even when it is empty, which gives no animations. Without one the result
    // is exactly one animation, keeping its default fields where the keyframes or the duration are
    // missing too.
    if (document.animations) return *document.animations;
    Animation only;
    if (document.keyframes) only.tracks = tracksFromTables(*document.keyframes);
    if (document.duration) only.duration = *document.duration;
    return {std::move(only)};
}

// Every image of a sequence is a region of its own, named as the runtime looks it up.
SpineAtlas atlasOf(const std::vector<Attachment>& attachments) {
    return buildAtlas(withSequenceImages(attachments, spineImageNames(attachments)));
}

}  // namespace

SpineAtlas buildSpinePackageAtlas(const ProjectDocument& document) {
    // Which attachments are exported hangs on the bones' and slots' ids, not their names.
    return atlasOf(spineAttachmentsToExport(listOrEmpty(document.bones), listOrEmpty(document.slots),
                                            listOrEmpty(document.attachments)));
}

Result<SpinePackageParts> buildSpinePackageParts(const ProjectDocument& document) {
    const int fps = document.fps.value_or(AnimationFields{}.fps);
    // Key times are frame / fps; anything else would write null times.
    if (fps <= 0) {
        return Result<SpinePackageParts>::failure("the frame rate must be positive, found " + std::to_string(fps));
    }
    static const std::map<BoneId, BonePose> noSetupPose;
    // Copies, because the renaming must not touch the caller's document. It has to happen before
    // the attachments are chosen and the tree is built, so that both work with the same final
    // names.
    std::vector<Bone> bones = listOrEmpty(document.bones);
    std::vector<Slot> slots = listOrEmpty(document.slots);
    makeRecordNamesUnique(bones, "bone");
    makeRecordNamesUnique(slots, "slot");

    const std::vector<Attachment> attachments = spineAttachmentsToExport(bones, slots, listOrEmpty(document.attachments));
    SpineExportLooks looks;
    looks.skins = listOrEmpty(document.attachmentSkins);
    looks.events = listOrEmpty(document.events);
    // A linked mesh with no mesh to take its shape from ends the export here, before the tree is
    // built from the links.
    if (auto problem = spineLinkProblem(attachments, slots, looks.skins))
        return Result<SpinePackageParts>::failure(std::move(*problem));
    SpinePackageParts parts;
    parts.skeleton = buildSkeletonTree(bones, document.setupPose ? *document.setupPose : noSetupPose, slots, attachments,
                                       documentAnimations(document), fps, looks, listOrEmpty(document.ik));
    parts.atlas = atlasOf(attachments);
    // The events' sounds, under audio/ where the skeleton's "audio" path points.
    const std::vector<std::string> audioNames = spineEventAudioNames(looks.events);
    // audioNames runs parallel to looks.events, index for index. An empty name means no sound is
    // written for that event, and skipping it comes before audioData is dereferenced.
    for (std::size_t i = 0; i < looks.events.size(); ++i) {
        if (audioNames[i].empty()) continue;
        auto decoded = decodeDataUrl(*looks.events[i].audioData);
        if (!decoded) {
            return Result<SpinePackageParts>::failure("the sound of event \"" + looks.events[i].name +
                                                      "\" is not a valid Base64 data URL");
        }
        parts.sounds.push_back({kSpineAudioFolder + audioNames[i], std::move(decoded->bytes)});
    }
    return Result<SpinePackageParts>::success(std::move(parts));
}

Result<QByteArray> buildSpinePackage(const ProjectDocument& document, std::chrono::system_clock::time_point modified) {
    auto parts = buildSpinePackageParts(document);
    if (!parts) return Result<QByteArray>::failure(parts.error());
    const std::string skeletonJson = toJsonText(parts.value().skeleton);
    const SpineAtlas& atlas = parts.value().atlas;

    // Kept index for index with atlas.images, so that the entry loop below can pair each picture's
    // bytes with its entry name.
    std::vector<QByteArray> images;
    images.reserve(atlas.images.size());
    for (const SpineImage& image : atlas.images) {
        auto decoded = decodeDataUrl(*image.dataUrl);
        if (!decoded) {
            return Result<QByteArray>::failure("image \"" + image.name + "\" is not a valid Base64 data URL");
        }
        images.push_back(std::move(decoded->bytes));
    }

    // The image and sound entries are made from views into `images` and `parts`, so both must stay
    // alive and unchanged until writeStoredZip returns.
    std::vector<ZipEntry> entries;
    entries.push_back({"skeleton.json", skeletonJson});
    entries.push_back({"atlas.atlas", atlas.text});
    for (std::size_t i = 0; i < images.size(); ++i) {
        entries.push_back({atlas.images[i].entryName(),
                           std::string_view(images[i].constData(), static_cast<std::size_t>(images[i].size()))});
    }
    for (const auto& [name, bytes] : parts.value().sounds)
        entries.push_back({name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))});
    return writeStoredZip(entries, modified);
}

Result<QByteArray> buildSpinePackage(const Stores& stores) { return buildSpinePackage(buildProjectDocument(stores)); }

}  // namespace rigwell
