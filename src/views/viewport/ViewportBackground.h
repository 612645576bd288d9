#pragma once

#include <cstdint>
#include <functional>

#include <QImage>
#include <QObject>
#include <QSize>

#include "base/SharedText.h"
#include "model/Store.h"

namespace rigwell {

class EditorState;

// Holds the decoded picture of the editor's background image. The previous
// picture stays until a new one has decoded; a decode that finishes after
// the image changed again is dropped.
class ViewportBackground : public QObject {
public:
    explicit ViewportBackground(EditorState& editor, QObject* parent = nullptr);

    // The decoded picture, or null.
    const QImage* picture() const { return picture_.isNull() ? nullptr : &picture_; }

    // The picture already scaled to cover a surface of this size (so a redraw
    // blits instead of resampling), or null.
    const QImage* fittedTo(QSize surface);

    // Called when a decoded picture arrives; the view redraws.
    void setDecoded(std::function<void()> callback) { decoded_ = std::move(callback); }

private:
    void follow(const SharedText& next);

    EditorState& editor_;
    SharedText current_;
    std::uint64_t generation_ = 0;
    QImage picture_;
    QImage fitted_;
    std::function<void()> decoded_;
    Subscription subscription_;
};

}  // namespace rigwell
