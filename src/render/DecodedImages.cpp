/*
 * Finds decoded pictures by their data-URL text and hands out the full picture or a halved copy
 * for the drawing scale. Each getter goes through lookup, and halved copies are made under a lock,
 * because other copies of the set share them.
 */
#include "render/DecodedImages.h"

#include <utility>

#include "render/ImageHalving.h"

namespace rigwell {

void DecodedImages::insert(const SharedText& dataUrl, QImage image) {
    if (!dataUrl || image.isNull()) return;
    const std::string_view key(*dataUrl);
    if (entries_.contains(key)) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) image.convertTo(QImage::Format_ARGB32_Premultiplied);
    entries_.emplace(key, Entry{dataUrl, std::move(image), std::make_shared<Halves>()});
}

DecodedImages::Entry* DecodedImages::lookup(const SharedText& dataUrl) {
    if (!dataUrl) return nullptr;
    if (const auto known = byAddress_.find(dataUrl.get()); known != byAddress_.end()) return known->second.entry;
    const auto it = entries_.find(std::string_view(*dataUrl));
    if (it == entries_.end()) return nullptr;  // not remembered: a later insert may add it
    // The entry's address can be kept because an unordered_map does not move its elements when it
    // grows.
    byAddress_.emplace(dataUrl.get(), Known{dataUrl, &it->second});
    return &it->second;
}

const QImage* DecodedImages::full(const SharedText& dataUrl) {
    Entry* entry = lookup(dataUrl);
    return entry ? &entry->image : nullptr;
}

const QImage* DecodedImages::forScale(const SharedText& dataUrl, double scale) {
    Entry* entry = lookup(dataUrl);
    if (!entry) return nullptr;
    // Written as !(scale > 0) so that NaN, like zero and negative scales, gets the full picture.
    if (!(scale > 0) || scale > 0.5) return &entry->image;  // drawn from the picture itself
    const std::lock_guard lock(entry->halves->mutex);
    return halvedForScale(entry->image, entry->halves->levels, scale);
}

const QImage* DecodedImages::framedForScale(const SharedText& dataUrl, double scale) {
    Entry* entry = lookup(dataUrl);
    if (!entry) return nullptr;
    const std::lock_guard lock(entry->halves->mutex);
    return rigwell::framedForScale(entry->image, entry->halves->levels, entry->halves->framed, scale);
}

}  // namespace rigwell
