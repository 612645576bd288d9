/*
 * Follows the editor's background text, decodes it asynchronously and keeps the picture along with
 * a copy scaled to the last surface size. Each new text raises a generation number that its decode
 * carries, so a late result cannot replace a newer choice.
 */
#include "views/viewport/ViewportBackground.h"

#include <QPainter>

#include "host/DiagnosticLog.h"
#include "model/EditorState.h"
#include "render/CoverImage.h"
#include "render/ImageDecoder.h"

namespace rigwell {

ViewportBackground::ViewportBackground(EditorState& editor, QObject* parent) : QObject(parent), editor_(editor) {
    subscription_ = editor_.subscribe([this] { follow(editor_.state().backgroundImage); });
    // Picks up a picture that was set before this object existed.
    if (editor_.state().backgroundImage) follow(editor_.state().backgroundImage);
}

void ViewportBackground::follow(const SharedText& next) {
    // The subscription fires for other editor changes too; without this check each would start a
    // decode.
    if (sameText(next, current_)) return;
    current_ = next;
    // Raised before the null check, so that clearing the background also outdates a decode still
    // running.
    const std::uint64_t generation = ++generation_;
    if (!next) {
        diag::info("Background is null, clearing ref");
        if (!picture_.isNull()) {
            diag::info("Clearing background ref and triggering re-render");
            picture_ = QImage();
            fitted_ = QImage();
        }
        return;
    }
    decodeImageAsync(next, this, [this, generation](const ImageLoadResult& result) {
        if (generation != generation_) return;  // the picture changed again meanwhile
        if (!result.ok()) {
            diag::error("Failed to load background image:", result.error.toStdString());
            picture_ = QImage();
            fitted_ = QImage();
            return;
        }
        picture_ = result.image;
        // fittedTo compares sizes only, so a copy of the old picture would otherwise stay in use.
        fitted_ = QImage();
        if (decoded_) decoded_();
    });
}

const QImage* ViewportBackground::fittedTo(QSize surface) {
    if (picture_.isNull() || surface.isEmpty()) return nullptr;
    if (fitted_.size() != surface) {
        fitted_ = QImage(surface, QImage::Format_ARGB32_Premultiplied);
        fitted_.fill(Qt::transparent);
        QPainter painter(&fitted_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        drawCoverImage(painter, picture_, QSizeF(surface), 1);
    }
    return &fitted_;
}

}  // namespace rigwell
