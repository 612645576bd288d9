#include "render/DecodedImages.h"

#include <utility>

#include "render/ImageHalving.h"

namespace rigwell {

void DecodedImages::insert(const SharedText& dataUrl, QImage image) {
    if (!dataUrl || image.isNull()) return;
    const std::string_view key(*dataUrl);
    if (entries_.contains(key)) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) image.convertTo(QImage::Format_ARGB32_Premultiplied);
    entries_.emplace(key, Entry{dataUrl, std::move(image), {}});
}

const QImage* DecodedImages::full(const SharedText& dataUrl) {
    if (!dataUrl) return nullptr;
    const auto it = entries_.find(std::string_view(*dataUrl));
    return it == entries_.end() ? nullptr : &it->second.image;
}

const QImage* DecodedImages::forScale(const SharedText& dataUrl, double scale) {
    if (!dataUrl) return nullptr;
    const auto it = entries_.find(std::string_view(*dataUrl));
    if (it == entries_.end()) return nullptr;
    return halvedForScale(it->second.image, it->second.halves, scale);
}

}  // namespace rigwell
