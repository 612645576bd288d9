#include "render/ImageCache.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QThreadPool>

#include "render/ImageTestSupport.h"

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

}  // namespace
}  // namespace rigwell
