#pragma once

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "base/Result.h"
#include "io/AtlasPacking.h"
#include "io/ProjectDocument.h"
#include "model/SpineExportSettings.h"

namespace rigwell {

struct Stores;

// What an export wrote, for its report.
struct SpinePackageReport {
    std::vector<AtlasPageSize> pages;
    double fillRatio = 0;  // the images' pixels over the pages', 0..1
    std::size_t images = 0;        // distinct pictures packed
    std::size_t packageBytes = 0;  // the archive
};

struct SpineGamePackage {
    QByteArray bytes;
    SpinePackageReport report;
};

// The Spine 4.1 package a game loads: a ZIP archive, stored uncompressed,
// holding "skeleton.json" and/or "skeleton.skel" (as the settings' format
// says; both from the same skeleton tree), "atlas.atlas" and the texture
// pages "atlas.png", "atlas_2.png", ... Every image the package uses is
// decoded (PNG, JPEG, WebP, GIF, SVG), scaled with the skeleton, cut to its
// opaque part (the atlas's offsets put it back where the whole image lies),
// packed into pages as packAtlas lays them out, turned a quarter
// counter-clockwise where it lies turned ("rotate: 90"), and premultiplied
// by its alpha when asked ("pma: true"); pictures used under several names
// are stored once, each name a region over the same pixels. With a binary
// skeleton, a skeleton of several top-level bones gets a common root bone
// (giveSkeletonOneRoot) in both skeleton files. A project
// without images gives the archive the plain export gives. Fails, writing
// nothing, when the settings are out of range, an image cannot be read, or
// the binary skeleton cannot hold the skeleton.
Result<SpineGamePackage> buildGameSpinePackage(const ProjectDocument& document, const SpineExportSettings& settings,
                                               std::chrono::system_clock::time_point modified =
                                                   std::chrono::system_clock::now());

// The package of the document Save would write now, laid out by the
// project's remembered settings (the defaults until some are chosen).
Result<SpineGamePackage> buildGameSpinePackage(const Stores& stores);

// "2 pages (2048 x 1024, 512 x 512), 87% filled, 1.4 MB".
std::string spinePackageReportText(const SpinePackageReport& report);

}  // namespace rigwell
