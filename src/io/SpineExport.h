#pragma once

#include <QByteArray>

#include <chrono>

#include "base/Result.h"
#include "io/JsonWriter.h"
#include "io/ProjectDocument.h"
#include "io/SpineExportAtlas.h"

namespace rigwell {

struct Stores;

// The package for the Spine 4.1 runtime: a ZIP archive holding, stored
// uncompressed, "skeleton.json", "atlas.atlas" and one "<safe name>.png" per
// image (the image's own bytes, whatever its format). Built from a project
// document, members missing from it taking the defaults an opened project
// gets. Fails, producing no archive, when an image is not a valid Base64
// data URL, the frame rate is not positive or a linked mesh takes its shape
// from no mesh (spineLinkProblem). `modified` is the entries' time stamp.
Result<QByteArray> buildSpinePackage(const ProjectDocument& document,
                                     std::chrono::system_clock::time_point modified = std::chrono::system_clock::now());

// What every form of the package is made from: the skeleton JSON tree and
// the atlas of one page per image (its images each named as their atlas
// region). Fails, as buildSpinePackage, when the frame rate is not
// positive; the images are not read yet.
struct SpinePackageParts {
    JsonValue skeleton;
    SpineAtlas atlas;
    // The events' sounds: their entry names in the package ("audio/step.wav") and bytes.
    std::vector<std::pair<std::string, QByteArray>> sounds;
};
Result<SpinePackageParts> buildSpinePackageParts(const ProjectDocument& document);

// The atlas buildSpinePackageParts gives, alone and without the skeleton's
// work, so the images can be read while the skeleton is built.
SpineAtlas buildSpinePackageAtlas(const ProjectDocument& document);

// The package of the document Save would write now (buildProjectDocument),
// so the editor's export and the export of the saved file are the same
// bytes. Changes nothing.
Result<QByteArray> buildSpinePackage(const Stores& stores);

}  // namespace rigwell
