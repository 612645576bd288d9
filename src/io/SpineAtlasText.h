#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace rigwell {

// One region of a Spine atlas: where its pixels lie on its page and how
// they go back into the whole image. `width` x `height` is the packed
// picture before any turn (a region turned by 90 degrees covers height x
// width of the page); `offsetX` is from the whole image's left edge and
// `offsetY` from its bottom edge, as the runtime reads them.
struct SpineAtlasRegion {
    std::string name;
    std::size_t page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
    int originalWidth = 0;
    int originalHeight = 0;
    int degrees = 0;  // 0 or 90
    int index = -1;
    int line = 0;     // where the region's name stands in the text, from 1
};

struct SpineAtlasPage {
    std::string name;  // the image file, relative to the atlas
    int width = 0;
    int height = 0;
    int line = 0;
};

struct SpineAtlas {
    std::vector<SpineAtlasPage> pages;
    std::vector<SpineAtlasRegion> regions;

    // The first region of that name (as the runtime finds it), or null.
    const SpineAtlasRegion* find(std::string_view name) const;
};

// Reads a Spine 4.x atlas text (also the older "xy/size/orig/offset" form).
// Fails naming the line and the field: a number that is not one, a region
// before any page, a region whose rectangle leaves its page, a turn other
// than 0 or 90 degrees, a whole image smaller than its packed part.
Result<SpineAtlas> readSpineAtlas(std::string_view text);

}  // namespace rigwell
