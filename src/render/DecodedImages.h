#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include <QImage>

#include "base/SharedText.h"
#include "render/AttachmentDrawing.h"

namespace rigwell {

// A private set of decoded attachment pictures, keyed by their data-URL text.
// Owned by one thread at a time; unlike the editor's shared cache it may be
// used off the UI thread.
class DecodedImages : public AttachmentImages {
public:
    DecodedImages() = default;
    // A copy starts with no addresses remembered: they point into the original.
    DecodedImages(const DecodedImages& other) : entries_(other.entries_) {}
    DecodedImages& operator=(const DecodedImages& other) {
        if (this != &other) {
            entries_ = other.entries_;
            byAddress_.clear();
        }
        return *this;
    }
    DecodedImages(DecodedImages&&) = default;
    DecodedImages& operator=(DecodedImages&&) = default;

    // Keeps the first picture given for a text.
    void insert(const SharedText& dataUrl, QImage image);
    bool contains(std::string_view dataUrl) const { return entries_.contains(dataUrl); }

    const QImage* full(const SharedText& dataUrl) override;
    const QImage* forScale(const SharedText& dataUrl, double scale) override;

private:
    struct Entry {
        SharedText text;  // owns the bytes the key views
        QImage image;
        std::vector<QImage> halves;
    };
    Entry* lookup(const SharedText& dataUrl);

    std::unordered_map<std::string_view, Entry> entries_;
    // Texts already found, by address: a frame looks every picture up, and
    // hashing kilobytes of data URL each time cost more than drawing small
    // pictures. Holds the text, so its address is not reused meanwhile.
    struct Known {
        SharedText text;
        Entry* entry;
    };
    std::unordered_map<const std::string*, Known> byAddress_;
};

}  // namespace rigwell
