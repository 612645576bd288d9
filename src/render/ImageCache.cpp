#include "render/ImageCache.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "render/ImageHalving.h"

namespace rigwell {

ImageCache& ImageCache::instance() {
    static ImageCache cache;
    return cache;
}

const QImage* ImageCache::find(const SharedText& dataUrl) {
    if (!dataUrl) return nullptr;
    const auto known = byIdentity_.find(dataUrl.get());
    if (known != byIdentity_.end()) {
        // The address alone could belong to a new text once the old one died.
        if (known->second.text.lock() == dataUrl) return known->second.image;
        byIdentity_.erase(known);
    }
    const QImage* image = find(std::string_view(*dataUrl));
    if (image) remember(dataUrl, image);
    return image;
}

const QImage* ImageCache::find(std::string_view dataUrl) const {
    const auto it = entries_.find(dataUrl);
    return it == entries_.end() ? nullptr : &it->second.image;
}

void ImageCache::insert(const SharedText& dataUrl, QImage image) {
    if (!dataUrl || image.isNull()) return;
    const std::string_view key(*dataUrl);
    if (entries_.contains(key)) return;  // the first decode stays; pointers to it stay valid
    auto [it, inserted] = entries_.emplace(key, Entry{dataUrl, std::move(image)});
    ++generation_;
    remember(dataUrl, &it->second.image);
}

const QImage* ImageCache::findForScale(const SharedText& dataUrl, double scale) {
    const QImage* image = find(dataUrl);
    if (!image) return nullptr;
    return halvedForScale(*image, halves_[image], scale);
}

const QImage* ImageCache::findFramedForScale(const SharedText& dataUrl, double scale) {
    const QImage* image = find(dataUrl);
    if (!image) return nullptr;
    return framedForScale(*image, halves_[image], framed_[image], scale);
}

std::size_t ImageCache::releaseUnused() {
    // A text is in use when someone besides the cache holds it. The entry
    // holds its own text once; other texts with the same bytes (the same
    // project opened again) reach the entry through their identity.
    std::unordered_map<const QImage*, const Entry*> owners;
    for (const auto& [key, entry] : entries_) owners.emplace(&entry.image, &entry);
    std::unordered_set<const QImage*> used;
    for (const auto& [address, known] : byIdentity_) {
        const SharedText text = known.text.lock();
        if (!text) continue;
        const auto owner = owners.find(known.image);
        if (owner == owners.end()) continue;
        const long cacheHolds = 1 + (owner->second->text == text ? 1 : 0);  // `text` here, and the entry
        if (text.use_count() > cacheHolds) used.insert(known.image);
    }
    const std::size_t released = std::erase_if(entries_, [&](const auto& item) {
        const QImage* image = &item.second.image;
        if (used.contains(image) || item.second.text.use_count() > 1) return false;
        halves_.erase(image);
        framed_.erase(image);
        return true;
    });
    if (released == 0) return 0;
    std::unordered_set<const QImage*> kept;
    for (const auto& [key, entry] : entries_) kept.insert(&entry.image);
    std::erase_if(byIdentity_, [&](const auto& item) { return !kept.contains(item.second.image); });
    ++generation_;
    return released;
}

bool ImageCache::isDecoding(std::string_view dataUrl) const { return decoding_.contains(dataUrl); }

void ImageCache::remember(const SharedText& dataUrl, const QImage* image) {
    if (byIdentity_.size() >= identitySweepAt_) {
        // Texts of closed projects die; forget their addresses now and then.
        std::erase_if(byIdentity_, [](const auto& item) { return item.second.text.expired(); });
        identitySweepAt_ = std::max<std::size_t>(64, byIdentity_.size() * 2);
    }
    byIdentity_[dataUrl.get()] = Known{dataUrl, image};
}

void ImageCache::finish(std::string_view key, const ImageLoadResult& result) {
    const auto it = decoding_.find(key);
    if (it == decoding_.end()) return;
    // Pictures nobody draws any more may hold the memory this one needs:
    // they are let go and the decode is tried once more.
    if (result.overBudget && !it->second.retried && releaseUnused() > 0) {
        it->second.retried = true;
        decodeImageAsync(it->second.text, nullptr, [text = it->second.text](const ImageLoadResult& again) {
            ImageCache::instance().finish(std::string_view(*text), again);
        });
        return;
    }
    // Take the waiters out first: a callback may start another load.
    Decode decode = std::move(it->second);
    decoding_.erase(it);
    if (result.ok()) insert(decode.text, result.image);
    for (auto& waiter : decode.waiters) {
        if (waiter.hasContext && !waiter.context) continue;
        waiter.done(result);
    }
}

void loadImage(const SharedText& dataUrl, QObject* context, ImageLoadCallback done) {
    if (!dataUrl || dataUrl->empty()) {
        done({QImage(), QStringLiteral("no image data"), {}, false});
        return;
    }
    ImageCache& cache = ImageCache::instance();
    if (const QImage* image = cache.find(dataUrl)) {
        done({*image, {}, {}, false});
        return;
    }
    ImageCache::Waiter waiter{context, context != nullptr, std::move(done)};
    const std::string_view key(*dataUrl);
    if (const auto running = cache.decoding_.find(key); running != cache.decoding_.end()) {
        running->second.waiters.push_back(std::move(waiter));
        return;
    }
    ImageCache::Decode decode{dataUrl, {}};
    decode.waiters.push_back(std::move(waiter));
    cache.decoding_.emplace(key, std::move(decode));
    decodeImageAsync(dataUrl, nullptr, [text = dataUrl](const ImageLoadResult& result) {
        ImageCache::instance().finish(std::string_view(*text), result);
    });
}

}  // namespace rigwell
