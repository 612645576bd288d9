#include "render/ImageCache.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include <QObject>
#include <QThreadPool>

#include "render/ImageTestSupport.h"
#include "support/CraftedFiles.h"

namespace rigwell {
namespace {

using testing::freshColor;
using testing::pngDataUrl;
using testing::solidImage;
using testing::waitUntil;

TEST(ImageCache, ConcurrentLoadsOfOneTextShareOneDecode) {
    const auto url = pngDataUrl(solidImage(5, 5, freshColor()));
    // The same bytes in a separate buffer: the key is the text, not the pointer.
    const auto sameText = makeSharedText(*url);
    std::vector<ImageLoadResult> results;
    loadImage(url, nullptr, [&](const ImageLoadResult& r) { results.push_back(r); });
    EXPECT_TRUE(ImageCache::instance().isDecoding(*url));
    loadImage(sameText, nullptr, [&](const ImageLoadResult& r) { results.push_back(r); });
    EXPECT_TRUE(results.empty());

    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    ASSERT_TRUE(results[0].ok() && results[1].ok());
    // One decode: both callers hold the very same pixel buffer.
    EXPECT_EQ(results[0].image.cacheKey(), results[1].image.cacheKey());
    EXPECT_FALSE(ImageCache::instance().isDecoding(*url));
    const QImage* cached = ImageCache::instance().find(sameText);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->cacheKey(), results[0].image.cacheKey());
}

TEST(ImageCache, CachedImageCompletesBeforeReturning) {
    const auto url = pngDataUrl(solidImage(4, 3, freshColor()));
    bool first = false;
    loadImage(url, nullptr, [&](const ImageLoadResult&) { first = true; });
    ASSERT_TRUE(waitUntil([&] { return first; }));

    bool again = false;
    QSize size;
    loadImage(url, nullptr, [&](const ImageLoadResult& r) {
        again = true;
        size = r.image.size();
    });
    EXPECT_TRUE(again);
    EXPECT_EQ(size, QSize(4, 3));
    EXPECT_FALSE(ImageCache::instance().isDecoding(*url));
}

TEST(ImageCache, FailureStoresNothingAndALaterLoadTriesAgain) {
    const auto broken = makeSharedText(testing::encodeDataUrl("not an image " + QByteArray::number(freshColor().rgb()),
                                                              "image/png"));
    std::vector<ImageLoadResult> results;
    loadImage(broken, nullptr, [&](const ImageLoadResult& r) { results.push_back(r); });
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
    EXPECT_FALSE(results[0].ok());
    EXPECT_EQ(ImageCache::instance().find(broken), nullptr);
    EXPECT_FALSE(ImageCache::instance().isDecoding(*broken));

    loadImage(broken, nullptr, [&](const ImageLoadResult& r) { results.push_back(r); });
    EXPECT_TRUE(ImageCache::instance().isDecoding(*broken));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    EXPECT_FALSE(results[1].ok());
}

TEST(ImageCache, WaiterWhoseContextIsGoneIsSkipped) {
    const auto url = pngDataUrl(solidImage(2, 2, freshColor()));
    bool dropped = true;
    bool kept = false;
    auto* context = new QObject;
    loadImage(url, context, [&](const ImageLoadResult&) { dropped = false; });
    loadImage(url, nullptr, [&](const ImageLoadResult&) { kept = true; });
    delete context;
    ASSERT_TRUE(waitUntil([&] { return kept; }));
    EXPECT_TRUE(dropped);
    EXPECT_NE(ImageCache::instance().find(url), nullptr);
}

TEST(ImageCache, LookupIsByExactText) {
    ImageCache& cache = ImageCache::instance();
    const auto url = pngDataUrl(solidImage(2, 2, freshColor()));
    cache.insert(url, solidImage(2, 2, Qt::red));
    EXPECT_NE(cache.find(std::string_view(*url)), nullptr);
    // One character more is another image.
    EXPECT_EQ(cache.find(makeSharedText(*url + "=")), nullptr);
    EXPECT_EQ(cache.find(SharedText()), nullptr);
}

TEST(ImageCache, ImagesNoTextStillNamesAreReleased) {
    ImageCache& cache = ImageCache::instance();
    cache.releaseUnused();  // what earlier tests left behind
    SharedText closed = pngDataUrl(solidImage(2, 2, freshColor()));
    SharedText open = pngDataUrl(solidImage(2, 2, freshColor()));
    SharedText reopened = pngDataUrl(solidImage(2, 2, freshColor()));
    for (const SharedText& text : {closed, open, reopened}) cache.insert(text, solidImage(2, 2, Qt::red));
    ASSERT_NE(cache.findForScale(closed, 0.25), nullptr);  // with a halved level kept beside it

    // The same project opened again holds equal texts in buffers of its own,
    // which find the image the first opening decoded.
    const SharedText reopenedCopy = makeSharedText(*reopened);
    ASSERT_NE(cache.find(reopenedCopy), nullptr);

    const std::string closedBytes = *closed;
    closed.reset();
    reopened.reset();
    const std::uint64_t before = cache.generation();
    EXPECT_EQ(cache.releaseUnused(), 1u);
    EXPECT_GT(cache.generation(), before);
    EXPECT_EQ(cache.find(std::string_view(closedBytes)), nullptr);
    EXPECT_NE(cache.find(open), nullptr);
    EXPECT_NE(cache.find(reopenedCopy), nullptr);
    EXPECT_EQ(cache.releaseUnused(), 0u);
}

// The editor's pictures share one budget. When a picture does not fit,
// those nobody holds any more are let go and it is tried again; while the
// others are all in use it is refused, saying why.
TEST(ImageCache, APictureThatDoesNotFitMakesRoomFromUnusedOnes) {
    const auto load = [](const SharedText& text) {
        std::optional<ImageLoadResult> result;
        loadImage(text, nullptr, [&](const ImageLoadResult& r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(ImageLoadResult{});
    };
    std::vector<SharedText> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(makeSharedText(testing::pngBombDataUrl(5600, 5600, "held " + std::to_string(i))));
        ASSERT_TRUE(load(held.back()).ok()) << i;
    }
    const SharedText ninth = makeSharedText(testing::pngBombDataUrl(5600, 5600, "ninth"));
    const ImageLoadResult refused = load(ninth);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.contains("of the 1024 MB all pictures may take together")) << refused.error.toStdString();
    EXPECT_EQ(ImageCache::instance().find(ninth), nullptr);

    held.resize(2);  // the document let six go
    const ImageLoadResult fits = load(ninth);
    ASSERT_TRUE(fits.ok()) << fits.error.toStdString();
    EXPECT_NE(ImageCache::instance().find(ninth), nullptr);
    EXPECT_NE(ImageCache::instance().find(held[1]), nullptr) << "pictures in use stay";
    EXPECT_EQ(ImageBudget::editor()->used(), 3 * 5600LL * 5600 * 4);
}

TEST(ImageCache, NoDataCompletesWithAFailure) {
    for (const SharedText& text : {SharedText(), makeSharedText("")}) {
        bool called = false;
        loadImage(text, nullptr, [&](const ImageLoadResult& r) {
            called = true;
            EXPECT_FALSE(r.ok());
        });
        EXPECT_TRUE(called);
    }
}

TEST(ImageCache, HalvedLevelsFollowTheDrawingScale) {
    const auto url = makeSharedText("data:image/png;base64,levels-" + std::to_string(freshColor().rgb()));
    ImageCache& cache = ImageCache::instance();
    EXPECT_EQ(cache.findForScale(url, 0.5), nullptr);  // not cached yet
    cache.insert(url, solidImage(256, 100, freshColor()));
    const QImage* full = cache.find(url);
    ASSERT_NE(full, nullptr);

    struct Case {
        double scale;
        QSize size;
    };
    // The nearest halving that is still at least as large as the drawing;
    // halving stops before a side would go below one pixel.
    for (const Case& c : {Case{2.0, {256, 100}}, Case{1.0, {256, 100}}, Case{0.51, {256, 100}},
                          Case{0.5, {128, 50}}, Case{0.3, {128, 50}}, Case{0.25, {64, 25}},
                          Case{0.1, {32, 12}}, Case{1e-6, {4, 1}}, Case{0, {256, 100}},
                          Case{std::numeric_limits<double>::quiet_NaN(), {256, 100}},
                          // An attachment of a denormal size is drawn at a scale whose inverse overflows.
                          Case{1e-310, {4, 1}}, Case{std::numeric_limits<double>::denorm_min(), {4, 1}}}) {
        const QImage* level = cache.findForScale(url, c.scale);
        ASSERT_NE(level, nullptr) << c.scale;
        EXPECT_EQ(level->size(), c.size) << c.scale;
    }
    // Levels are made once and kept: the same pixels every time.
    EXPECT_EQ(cache.findForScale(url, 0.25)->cacheKey(), cache.findForScale(url, 0.2)->cacheKey());
    EXPECT_EQ(cache.findForScale(url, 1.0), full);
    // A halved solid picture keeps its colour.
    EXPECT_EQ(cache.findForScale(url, 0.25)->pixelColor(10, 10).rgb(), full->pixelColor(10, 10).rgb());
}

}  // namespace
}  // namespace rigwell
