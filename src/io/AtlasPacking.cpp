/*
 * Places rectangles on pages with stb_rect_pack and keeps the best of up to three turning rules.
 * For each rule, packWith fills full-size pages until no rectangle is left, and shrinkPage packs
 * each page's share again into the smallest size that takes it. Both go through packInto, which
 * writes corners into a placement list parallel to the caller's rectangles, found by Item::index.
 * Page numbers are set separately, by packWith.
 */
#include "io/AtlasPacking.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

// The packer is compiled into Debian's libstb; only its declarations here.
#include <stb_rect_pack.h>

namespace rigwell {

namespace {

// 300 becomes 512 and 256 stays 256; zero and negative values count as 1.
int ceilPowerOfTwo(int value) { return static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(value, 1)))); }
// Rounds the other way, so a page limit is never exceeded: 300 becomes 256.
int floorPowerOfTwo(int value) { return static_cast<int>(std::bit_floor(static_cast<unsigned>(std::max(value, 1)))); }

// Carries the caller's index along, because the lists of items are split from page to page and a
// position in them says nothing about the original rectangle.
struct Item {
    int index = 0;  // into the caller's rectangles
    int width = 0;  // as placed (turned when `rotated`)
    int height = 0;
    bool rotated = false;
};

// Packs `items` into a width x height page; the placed ones get their
// corner, and the answer says whether every one was placed.
bool packInto(std::vector<Item>& items, int width, int height, int padding, std::vector<AtlasPlacement>& out,
              std::vector<bool>* placed) {
    std::vector<stbrp_rect> rects(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The id leads back to the item, so reading the results does not rely on the order stb
        // leaves the rectangles in.
        rects[i].id = static_cast<int>(i);
        // Padding is added on the right and bottom only. With padding 2 and a 256-wide page, two
        // 127-wide items take 129 each, exactly the 258 of the widened area; the second starts at
        // 129 and ends at 256, the page's edge.
        rects[i].w = items[i].width + padding;
        rects[i].h = items[i].height + padding;
        rects[i].x = rects[i].y = 0;
        rects[i].was_packed = 0;
    }
    // The padding after the last rectangle of a row or column may stand past the page's edge.
    const int areaWidth = width + padding;
    const int areaHeight = height + padding;
    // One node per unit of width: with fewer, stb rounds widths up to a coarser grid. The context
    // points into this vector, so it must live until packing is done.
    std::vector<stbrp_node> nodes(static_cast<std::size_t>(areaWidth));
    stbrp_context context;
    stbrp_init_target(&context, areaWidth, areaHeight, nodes.data(), static_cast<int>(nodes.size()));
    const bool all = stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) != 0;
    for (const stbrp_rect& r : rects) {
        const auto i = static_cast<std::size_t>(r.id);
        if (placed) (*placed)[i] = r.was_packed != 0;
        // An item that found no room keeps its earlier placement entry. The page number is not
        // touched here in either case.
        if (!r.was_packed) continue;
        AtlasPlacement& p = out[static_cast<std::size_t>(items[i].index)];
        p.x = r.x;
        p.y = r.y;
        p.rotated = items[i].rotated;
    }
    return all;
}

// Which rectangles to lay on their side before packing, as stb does not turn them itself. Tall
// turns those higher than wide, Wide those wider than high; squares stay as they are.
enum class Turn { None, Tall, Wide };

// The complete result of one turning rule, with one placement for each of the caller's rectangles.
struct Candidate {
    std::vector<AtlasPageSize> pages;
    std::vector<AtlasPlacement> placements;
    long long area() const {
        // Widened before multiplying, since a 65536 x 65536 page already overflows int.
        long long sum = 0;
        for (const AtlasPageSize& p : pages) sum += static_cast<long long>(p.width) * p.height;
        return sum;
    }
};

// The smallest page that holds all of `items`, and their corners in it.
AtlasPageSize shrinkPage(std::vector<Item>& items, const AtlasPackSettings& settings, int side,
                         std::vector<AtlasPlacement>& placements) {
    // The items' own area, without padding, is a lower bound: a size with less area cannot hold
    // them and is never tried.
    long long used = 0;
    int widest = 1, tallest = 1;
    for (const Item& item : items) {
        used += static_cast<long long>(item.width) * item.height;
        widest = std::max(widest, item.width);
        tallest = std::max(tallest, item.height);
    }
    // Power-of-two sizes from the largest item up to the full page, smallest area first.
    std::vector<AtlasPageSize> sizes;
    // With side 1024, a widest item of 300 and a tallest of 100, widths run over 512 and 1024 and
    // heights from 128 to 1024.
    for (int w = ceilPowerOfTwo(widest); w <= side; w *= 2)
        for (int h = ceilPowerOfTwo(tallest); h <= side; h *= 2)
            if (static_cast<long long>(w) * h >= used) sizes.push_back({w, h});
    std::stable_sort(sizes.begin(), sizes.end(), [](const AtlasPageSize& a, const AtlasPageSize& b) {
        const long long areaA = static_cast<long long>(a.width) * a.height;
        const long long areaB = static_cast<long long>(b.width) * b.height;
        // Between equal areas the squarer page comes first: 512 x 512 before 1024 x 256.
        if (areaA != areaB) return areaA < areaB;
        return std::max(a.width, a.height) < std::max(b.width, b.height);
    });
    // Added after sorting, so it is the last resort. It matters when side is not a power of two:
    // with side 1000 and an item 600 wide, the loops above give no size at all.
    sizes.push_back({side, side});
    for (const AtlasPageSize& size : sizes) {
        if (size.width > side || size.height > side) continue;
        // A failed try may leave some corners overwritten. That does no harm, because a successful
        // one places every item and so rewrites them all.
        if (!packInto(items, size.width, size.height, settings.padding, placements, nullptr)) continue;
        if (settings.powerOfTwo) return size;
        // Any size will do: the part the rectangles cover.
        AtlasPageSize cut{1, 1};
        // Item sizes are as turned and without padding, so the cut ends at the outermost edges:
        // items reaching x 300 and y 140 in a 512 x 256 page give 300 x 140.
        for (const Item& item : items) {
            const AtlasPlacement& p = placements[static_cast<std::size_t>(item.index)];
            cut.width = std::max(cut.width, p.x + item.width);
            cut.height = std::max(cut.height, p.y + item.height);
        }
        return cut;
    }
    return {side, side};  // not reached: the items came from a page of this side
}

Candidate packWith(const std::vector<AtlasRectSize>& rects, const AtlasPackSettings& settings, Turn turn) {
    Candidate out;
    out.placements.resize(rects.size());
    // Rounded down so that power-of-two pages stay within the limit: 3000 gives 2048.
    const int side = settings.powerOfTwo ? floorPowerOfTwo(settings.maxPageSize) : settings.maxPageSize;
    std::vector<Item> pending;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const AtlasRectSize& r = rects[i];
        // An empty or negative rectangle takes no room and keeps its default placement.
        if (r.width <= 0 || r.height <= 0) continue;
        Item item{static_cast<int>(i), r.width, r.height, false};
        const bool turned = settings.rotate && ((turn == Turn::Tall && r.height > r.width) ||
                                                (turn == Turn::Wide && r.width > r.height));
        if (turned) {
            item.width = r.height;
            item.height = r.width;
            item.rotated = true;
        }
        // Tested after turning. With side 1024 and power-of-two pages, a 2000 x 100 item gets a
        // 2048 x 128 page, so the limit does not bind such items. Their pages come before the
        // shared ones.
        if (item.width > side || item.height > side) {
            // A page of its own, as large as it needs.
            const int page = static_cast<int>(out.pages.size());
            out.pages.push_back(settings.powerOfTwo ? AtlasPageSize{ceilPowerOfTwo(item.width), ceilPowerOfTwo(item.height)}
                                                    : AtlasPageSize{item.width, item.height});
            out.placements[i] = {page, 0, 0, item.rotated};
            continue;
        }
        pending.push_back(item);
    }
    // Each round fills one page and carries the items that did not fit to the next. At least one
    // item leaves the list each time, which is what ends the loop.
    while (!pending.empty()) {
        std::vector<bool> placed(pending.size(), false);
        packInto(pending, side, side, settings.padding, out.placements, &placed);
        std::vector<Item> onPage, rest;
        for (std::size_t i = 0; i < pending.size(); ++i) (placed[i] ? onPage : rest).push_back(pending[i]);
        if (onPage.empty()) {
            // Cannot happen for an item no larger than the page; keep going regardless.
            onPage.push_back(rest.front());
            rest.erase(rest.begin());
        }
        const int page = static_cast<int>(out.pages.size());
        // Replaces the corners from the full-size packing with those for the final size, so both
        // must come from this call.
        out.pages.push_back(shrinkPage(onPage, settings, side, out.placements));
        for (const Item& item : onPage) out.placements[static_cast<std::size_t>(item.index)].page = page;
        pending = std::move(rest);
    }
    return out;
}

}  // namespace

// Share of the page area covered by rectangles: one of 100 x 50 on a 128 x 64 page gives 5000 /
// 8192, about 0.61. Negative sides count as zero, and a layout without pages gives 0.
double AtlasLayout::fillRatio(const std::vector<AtlasRectSize>& rects) const {
    long long pageArea = 0, used = 0;
    for (const AtlasPageSize& p : pages) pageArea += static_cast<long long>(p.width) * p.height;
    for (const AtlasRectSize& r : rects) used += static_cast<long long>(std::max(r.width, 0)) * std::max(r.height, 0);
    return pageArea > 0 ? static_cast<double>(used) / static_cast<double>(pageArea) : 0;
}

AtlasLayout packAtlas(const std::vector<AtlasRectSize>& rects, const AtlasPackSettings& settings) {
    std::optional<Candidate> best;
    // Turning can help or hurt depending on the mix, so each rule is packed in full and compared.
    // The list is never empty, so best is set by the time it is read.
    const std::vector<Turn> turns = settings.rotate ? std::vector<Turn>{Turn::None, Turn::Tall, Turn::Wide}
                                                    : std::vector<Turn>{Turn::None};
    for (Turn turn : turns) {
        Candidate c = packWith(rects, settings, turn);
        // Fewer pages win even at a larger total area. The comparisons are strict, so on a tie the
        // earlier rule stays, and unturned rectangles are preferred.
        if (!best || c.pages.size() < best->pages.size() ||
            (c.pages.size() == best->pages.size() && c.area() < best->area()))
            best = std::move(c);
    }
    return {std::move(best->pages), std::move(best->placements)};
}

}  // namespace rigwell
