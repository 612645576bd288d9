/*
 * Checks packAtlas by the layouts it returns rather than by fixed positions, so a packer that
 * places images differently still passes. A table of cases, partly drawn from seeded random sizes,
 * goes through the packer and then through expectValidLayout, which tests bounds, overlap and page
 * shape. After that come page counts, page sizes and how full the pages are. Two further tests pin
 * down small inputs whose answers can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "io/AtlasPacking.h"

using namespace rigwell;

namespace {

// v & (v - 1) clears the lowest set bit, so only a power of two gives 0: 64 & 63 is 0, while 96 &
// 95 is 64. The test for v > 0 is needed because 0 would pass the mask as well.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Every rectangle inside its page, none overlapping another or its padding.
void expectValidLayout(const std::vector<AtlasRectSize>& rects, const AtlasPackSettings& settings,
                       const AtlasLayout& layout) {
    // Placements are matched to rectangles by index below, so a wrong count has to end this helper
    // before the loop reads them.
    ASSERT_EQ(layout.placements.size(), rects.size());
    struct Box {
        int page, x, y, w, h;
    };
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const AtlasPlacement& p = layout.placements[i];
        // An empty rectangle still has a placement entry, but it takes no room, so nothing is
        // asked of its page or position.
        if (rects[i].width <= 0 || rects[i].height <= 0) continue;
        if (!settings.rotate) {
            EXPECT_FALSE(p.rotated) << i;
        }
        // Placements carry no size of their own. A turned 60 by 20 image covers 20 by 60 on the
        // page, so the sides swap before the bounds and overlap checks.
        const int w = p.rotated ? rects[i].height : rects[i].width;
        const int h = p.rotated ? rects[i].width : rects[i].height;
        ASSERT_GE(p.page, 0);
        ASSERT_LT(p.page, static_cast<int>(layout.pages.size()));
        const AtlasPageSize& page = layout.pages[static_cast<std::size_t>(p.page)];
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + w, page.width) << i;
        EXPECT_LE(p.y + h, page.height) << i;
        boxes.push_back({p.page, p.x, p.y, w, h});
    }
    for (std::size_t a = 0; a < boxes.size(); ++a)
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            const Box& p = boxes[a];
            const Box& q = boxes[b];
            if (p.page != q.page) continue;
            // Two boxes are apart if a full padding lies between them on at least one axis. With
            // padding 2, a box at x 0 and 10 wide allows a neighbour from x 12 on. Page edges need
            // no padding.
            const bool apart = p.x + p.w + settings.padding <= q.x || q.x + q.w + settings.padding <= p.x ||
                               p.y + p.h + settings.padding <= q.y || q.y + q.h + settings.padding <= p.y;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    for (const AtlasPageSize& page : layout.pages) {
        if (settings.powerOfTwo) {
            EXPECT_TRUE(powerOfTwo(page.width)) << page.width;
            EXPECT_TRUE(powerOfTwo(page.height)) << page.height;
        }
    }
}

// Both ends are included: 16 to 200 gives 185 possible values. The standard fixes the sequence of
// mt19937, and the plain remainder keeps the sizes equal on every platform, which a library
// distribution would not promise.
std::vector<AtlasRectSize> randomRects(int count, int low, int high, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<AtlasRectSize> out;
    for (int i = 0; i < count; ++i)
        out.push_back({low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)),
                       low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1))});
    return out;
}

struct Case {
    std::string label;
    std::vector<AtlasRectSize> rects;
    AtlasPackSettings settings;
    // 0 stands for "more than one page", except in the case labelled "nothing to place", where it
    // means exactly none.
    std::size_t pages;  // as few as hold them
};

}  // namespace

TEST(AtlasPacking, LayoutsHoldEveryRectangleApartInAsFewPagesAsFit) {
    std::vector<AtlasRectSize> withGiant = randomRects(10, 20, 60, 2);
    withGiant.push_back({3000, 100});
    // The settings read as page limit, padding, power-of-two pages, turning. The quarter pages fit
    // exactly: 1023 + 2 + 1023 is 2048, so four fill a page and a fifth opens another.
    const std::vector<Case> cases = {
        {"forty images in one page", randomRects(40, 16, 200, 1), {}, 1},
        {"four quarter pages fill one", {{1023, 1023}, {1023, 1023}, {1023, 1023}, {1023, 1023}}, {2048, 2, true, true}, 1},
        {"five quarter pages need two", std::vector<AtlasRectSize>(5, {1023, 1023}), {2048, 2, true, true}, 2},
        {"many images over several pages", randomRects(60, 100, 300, 3), {512, 2, true, true}, 0},
        {"an image larger than a page", withGiant, {1024, 2, true, true}, 2},
        {"any page size", randomRects(25, 5, 90, 4), {2048, 1, false, true}, 1},
        {"no turning", randomRects(25, 5, 90, 5), {2048, 4, true, false}, 1},
        {"nothing to place", {{0, 0}, {5, 0}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AtlasLayout layout = packAtlas(c.rects, c.settings);
        expectValidLayout(c.rects, c.settings, layout);
        if (c.pages > 0 || c.label == "nothing to place") EXPECT_EQ(layout.pages.size(), c.pages);
        else EXPECT_GT(layout.pages.size(), 1u);
        const int side = c.settings.maxPageSize;
        for (std::size_t p = 0; p < layout.pages.size(); ++p) {
            // A page may pass the limit only if an image on it is itself longer than the limit on
            // some side.
            bool holdsGiant = false;
            for (std::size_t i = 0; i < c.rects.size(); ++i)
                holdsGiant = holdsGiant || (layout.placements[i].page == static_cast<int>(p) &&
                                            (c.rects[i].width > side || c.rects[i].height > side));
            if (holdsGiant) {
                // The 3000 by 100 image rounds up to 4096 by 128, each side separately.
                EXPECT_EQ(layout.pages[p].width, 4096);  // its own page, its size rounded up
                EXPECT_EQ(layout.pages[p].height, 128);
            } else {
                EXPECT_LE(layout.pages[p].width, side);
                EXPECT_LE(layout.pages[p].height, side);
            }
        }
        if (!layout.pages.empty()) {
            // A loose floor against wasteful pages; without pages there is no area to take a ratio
            // of.
            EXPECT_GT(layout.fillRatio(c.rects), 0.25);
        }
    }
}

TEST(AtlasPacking, PagesShrinkToWhatTheyHold) {
    // One small image: the smallest power-of-two page, or exactly its size.
    const std::vector<AtlasRectSize> one = {{100, 30}};
    const AtlasLayout pot = packAtlas(one, {2048, 2, true, false});
    ASSERT_EQ(pot.pages.size(), 1u);
    EXPECT_EQ(pot.pages[0].width, 128);
    EXPECT_EQ(pot.pages[0].height, 32);
    // The padding of 2 must not be added around a lone image: the page is 100 by 30, not 102 by
    // 32, and that is why the fill ratio is exactly 1.
    const AtlasLayout exact = packAtlas(one, {2048, 2, false, false});
    EXPECT_EQ(exact.pages[0].width, 100);
    EXPECT_EQ(exact.pages[0].height, 30);
    EXPECT_DOUBLE_EQ(exact.fillRatio(one), 1.0);
}

TEST(AtlasPacking, TurningWhereItPacksTighter) {
    // Two wide and one tall: unturned they need two 64-pixel pages, with the
    // tall one turned all three lie in one.
    const std::vector<AtlasRectSize> rects = {{60, 20}, {60, 20}, {20, 60}};
    // The two wide images stack to a height of 40, which leaves a strip 24 high below and 4 wide
    // beside them, too small for 20 by 60. Turned, the tall one is 20 high and the stack comes to
    // 60 of 64.
    const AtlasLayout straight = packAtlas(rects, {64, 0, true, false});
    EXPECT_EQ(straight.pages.size(), 2u);
    const AtlasLayout turned = packAtlas(rects, {64, 0, true, true});
    expectValidLayout(rects, {64, 0, true, true}, turned);
    ASSERT_EQ(turned.pages.size(), 1u);
    int rotated = 0;
    for (const AtlasPlacement& p : turned.placements) rotated += p.rotated;
    // The count is left open because turning both wide images instead of the tall one fits as
    // well.
    EXPECT_GT(rotated, 0);
}
