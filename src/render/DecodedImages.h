#pragma once

#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QImage>

#include "base/SharedText.h"
#include "render/AttachmentDrawing.h"

namespace rigwell {

// A private set of decoded attachment pictures, keyed by their data-URL text.
// Each copy is owned by one thread at a time (copies share the pictures and
// their halved levels); unlike the editor's shared cache it may be used off
// the UI thread.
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
    const QImage* framedForScale(const SharedText& dataUrl, double scale) override;

private:
    // The halved copies of one picture, shared by every copy of the set: an
    // export's drawers each hold a copy, and halving a large picture once per
    // drawer took a third of its size again for each. Levels are added under
    // the lock into room reserved for all of them, so a level handed out
    // never moves.
    struct Halves {
        Halves() {
            levels.reserve(32);
            framed.reserve(33);
        }
        std::mutex mutex;
        std::vector<QImage> levels;
        std::vector<QImage> framed;  // level k framed at index k, the picture at 0
    };
    struct Entry {
        SharedText text;  // owns the bytes the key views
        QImage image;
        std::shared_ptr<Halves> halves;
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
