#pragma once

#include <string>
#include <vector>

#include "base/SharedText.h"
#include "model/Slot.h"

namespace rigwell {

// One image of the package. Attachments with the same name and picture
// share it: the first keeps its place, the last gives the size.
struct SpineImage {
    std::string name;  // spineImageNames: the atlas region
    SharedText dataUrl;
    double width = 0;
    double height = 0;

    // The archive entry and atlas page.
    std::string entryName() const { return name + ".png"; }
};

struct SpineAtlas {
    std::string text;
    std::vector<SpineImage> images;  // in order of first appearance
};

// The atlas text and the images, from the attachments that carry image data.
// Each image is a page of its own (its entry name, its pixel size, linear
// filtering) holding one region of the same size.
SpineAtlas buildAtlas(const std::vector<Attachment>& attachments);

}  // namespace rigwell
