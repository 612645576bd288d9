#pragma once

#include <cstdint>
#include <vector>

namespace rigwell {

// How rectangles are packed into texture pages.
struct AtlasPackSettings {
    int maxPageSize = 2048;  // a page's largest side
    int padding = 2;         // pixels between two rectangles
    bool powerOfTwo = true;  // page sides are powers of two
    bool rotate = true;      // a rectangle may be turned a quarter where that packs tighter
};

struct AtlasRectSize {
    int width = 0;
    int height = 0;
};

// Where one rectangle went: its page, the top-left corner of the pixels it
// covers there, and whether it lies turned (covering height x width).
struct AtlasPlacement {
    int page = 0;
    int x = 0;
    int y = 0;
    bool rotated = false;
};

struct AtlasPageSize {
    int width = 0;
    int height = 0;
};

struct AtlasLayout {
    std::vector<AtlasPageSize> pages;
    std::vector<AtlasPlacement> placements;  // one per rectangle, in their order

    // The rectangles' pixels over the pages' pixels, 0..1.
    double fillRatio(const std::vector<AtlasRectSize>& rects) const;
};

// Packs the rectangles into as few pages as hold them, each page then cut
// to the smallest size (a power of two a side when asked) that still holds
// its share. A rectangle larger than a page gets a page of its own, of its
// size (rounded up to powers of two when asked). Rectangles lie `padding`
// pixels apart; they may touch a page's edges. Where turning is allowed,
// the layouts with no rectangle turned, the tall ones turned and the wide
// ones turned are compared and the one with fewest pages, then least page
// area, is kept. Rectangles of no area take none and are placed at 0, 0.
AtlasLayout packAtlas(const std::vector<AtlasRectSize>& rects, const AtlasPackSettings& settings);

}  // namespace rigwell
