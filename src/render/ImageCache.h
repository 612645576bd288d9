#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPointer>

#include "base/SharedText.h"
#include "render/ImageDecoder.h"

namespace rigwell {

// Process-wide map from the exact data-URL text of an attachment image to its
// decoded picture. Entries are added when a decode completes and removed by
// releaseUnused once no text the program still holds names them.
// UI thread only.
class ImageCache {
public:
    static ImageCache& instance();

    // The decoded image for this text, or null. Looking up the same shared
    // text again is a pointer comparison, not a hash of the whole text.
    const QImage* find(const SharedText& dataUrl);
    const QImage* find(std::string_view dataUrl) const;

    void insert(const SharedText& dataUrl, QImage image);

    // The cached image, or a copy halved often enough to be drawn at `scale`
    // (device pixels per image pixel) without skipping pixels: the nearest
    // half-size level that is still at least as large as the drawing. Levels
    // are made on first use and kept with the image. Null when not cached.
    const QImage* findForScale(const SharedText& dataUrl, double scale);
    // The same level with a transparent frame of one pixel (framedCopy).
    const QImage* findFramedForScale(const SharedText& dataUrl, double scale);

    // Grows with every image added or released, so a drawing made while an
    // image was still missing can tell that it is out of date.
    std::uint64_t generation() const { return generation_; }

    // Frees the decoded images whose text nobody but the cache holds any
    // more: those of closed documents, and of steps gone from the history.
    // Pointers handed out for them become invalid. Returns how many went.
    std::size_t releaseUnused();

    std::size_t size() const { return entries_.size(); }

    // True while a decode of this text started by loadImage is running.
    bool isDecoding(std::string_view dataUrl) const;

private:
    friend void loadImage(const SharedText&, QObject*, ImageLoadCallback);

    struct Entry {
        SharedText text;  // owns the bytes the key views
        QImage image;
    };
    struct Known {
        std::weak_ptr<const std::string> text;
        const QImage* image = nullptr;
    };
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext = false;
        ImageLoadCallback done;
    };
    struct Decode {
        SharedText text;
        std::vector<Waiter> waiters;
        bool retried = false;  // once, after releasing unused pictures for its memory
    };

    void remember(const SharedText& dataUrl, const QImage* image);
    void finish(std::string_view key, const ImageLoadResult& result);

    std::unordered_map<std::string_view, Entry> entries_;
    std::unordered_map<const std::string*, Known> byIdentity_;
    std::size_t identitySweepAt_ = 64;
    std::uint64_t generation_ = 0;
    std::unordered_map<std::string_view, Decode> decoding_;
    // Halved copies of cached images, by the address of the full image
    // (released together with it).
    std::unordered_map<const QImage*, std::vector<QImage>> halves_;
    // Their framed copies, level 0 being the full image's (released with it).
    std::unordered_map<const QImage*, std::vector<QImage>> framed_;
};

// Completes at once (before returning) with the cached image when there is
// one; otherwise decodes off the UI thread, stores a success in ImageCache and
// then completes on the UI thread. A failure stores nothing. A decode of the
// same text that is already running is joined rather than started again.
// When `context` is given and destroyed first, `done` is dropped.
void loadImage(const SharedText& dataUrl, QObject* context, ImageLoadCallback done);

}  // namespace rigwell
