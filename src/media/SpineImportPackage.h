#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "io/SpineImport.h"

namespace rigwell {

// Where import-spine looks beside the skeleton file.
struct SpineImportFiles {
    std::optional<std::string> atlas;   // else "<skeleton base name>.atlas", else the folder's only .atlas
    std::optional<std::string> images;  // else the skeleton's own "images" folder
    std::optional<int> fps;
};

// A Spine skeleton made into a project with its pictures.
struct SpineProjectImport {
    ProjectDocument document;
    std::vector<SpineImportNote> unsupported;
    std::vector<SpineImportNote> moved;
    int fps = 30;
    // The atlas read ("" when the pictures came from an images folder), and
    // how many pages and regions it holds.
    std::string atlasPath;
    std::string imagesFolder;
    std::size_t pages = 0;
    std::size_t regions = 0;
};

// Reads a Spine 4.1 skeleton, JSON or binary (a .skel, or any file but a
// .json that is not a JSON text, read through the same JSON form), and its atlas (or, without one, the
// images folder holding one picture per region, "<path>.png"), cuts each
// region out of its page, turns a region packed turned back upright and
// puts a stripped one back into its whole image at its offsets, and makes
// the project document. Fails, naming the member, region, page or file, on
// anything the skeleton or atlas gets wrong or a picture that is missing;
// nothing is written.
Result<SpineProjectImport> importSpineSkeleton(const std::string& skeletonPath, const SpineImportFiles& files = {});

// The import's report: counts, the frame rate, and every note by kind and name.
std::string spineImportReportText(const SpineProjectImport& import);

}  // namespace rigwell
