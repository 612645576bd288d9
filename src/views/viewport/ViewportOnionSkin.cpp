#include "views/viewport/ViewportOnionSkin.h"

// The stores before any Qt header: Qt's "slots" macro must not meet their members.
#include "model/Stores.h"

#include <QPainter>
#include <QTransform>

#include <cmath>
#include <future>

#include "model/Pose.h"
#include "render/ImageCache.h"

namespace rigwell {

bool ViewportOnionSkin::shown() const {
    const EditorFields& editor = stores_.editor.state();
    return editor.onionSkin.enabled && editor.mode == EditorMode::Animate;
}

std::vector<std::pair<int, int>> ViewportOnionSkin::ghostFrames() const {
    std::vector<std::pair<int, int>> frames;
    if (!shown()) return frames;
    const OnionSkin& onion = stores_.editor.state().onionSkin;
    const AnimationFields& animation = stores_.animation.state();
    // Farthest first, so nearer ghosts lie over farther ones.
    for (int n = onion.before; n >= 1; --n) {
        const long long frame = static_cast<long long>(animation.frame) - static_cast<long long>(n) * onion.step;
        if (frame >= 0) frames.emplace_back(-n, static_cast<int>(frame));
    }
    for (int n = onion.after; n >= 1; --n) {
        const long long frame = static_cast<long long>(animation.frame) + static_cast<long long>(n) * onion.step;
        if (frame <= animation.duration) frames.emplace_back(n, static_cast<int>(frame));
    }
    return frames;
}

void ViewportOnionSkin::refresh() {
    const Key key{stores_.skeleton.revision(), stores_.animation.revision(), stores_.editor.state().onionSkin};
    if (key_ == key) return;
    key_ = key;
    ++stamp_;
    ghosts_.clear();
    const auto& bones = stores_.skeleton.state().bones;
    const auto& slots = stores_.slots.state().slots;
    const Tracks& tracks = stores_.animation.state().tracks;
    for (const auto& [distance, frame] : ghostFrames()) {
        ghosts_.push_back(Ghost{distance, computePose(bones, slots, &tracks, frame, &stores_.skeleton.state().ikConstraints), {}, {}, {}, {}});
    }
}

std::uint64_t ViewportOnionSkin::stamp() {
    if (!shown()) return 0;
    refresh();
    return stamp_;
}

void ViewportOnionSkin::draw(QPainter& painter, const WorldToScreen& worldToScreen, OnionGhostPainter& ghosts) const {
    if (!shown()) return;
    const OnionSkin& onion = stores_.editor.state().onionSkin;
    for (const Ghost& ghost : ghosts_) {
        const QColor colour = onionGhostColour(ghost.distance, ghost.distance < 0 ? onion.before : onion.after);
        drawOnionGhostLayer(painter, ghost.pictures, colour);
        ghosts.draw(painter, ghost.pose.bones, ghost.pose.world, worldToScreen, colour);
    }
}

void ViewportOnionSkin::placePictures(const QTransform& world, const QTransform& device,
                                      const WorldToScreen& worldToScreen, double zoom, const QRectF& surface,
                                      qreal ratio, const ImageReadyCallback& onImageReady) {
    if (!shown()) return;
    const OnionSkin& onion = stores_.editor.state().onionSkin;
    const auto& attachments = stores_.slots.state().attachments;
    // Each ghost's layer is drawn for the surface and a margin around it.
    // While only the camera's place changes, by whole device pixels and no
    // further than the margin, the layer is moved instead of drawn again:
    // panning over ghosts costs what panning without them does.
    const QRectF reach = surface.adjusted(-surface.width() / 4, -surface.height() / 4, surface.width() / 4,
                                          surface.height() / 4);
    const Point origin = worldToScreen(0, 0);
    // Placed here, where the image cache lives; each ghost's layer is then
    // drawn on a thread of its own, the pictures only read meanwhile.
    std::vector<std::future<OnionGhostLayer>> layers(ghosts_.size());
    for (std::size_t i = 0; i < ghosts_.size(); ++i) {
        Ghost& ghost = ghosts_[i];
        const QColor colour = onionGhostColour(ghost.distance, ghost.distance < 0 ? onion.before : onion.after);
        const LayerKey key{zoom, ratio, surface, ImageCache::instance().generation(), colour.rgba()};
        if (ghost.layerKey == key) {
            const double dx = origin.x - ghost.origin.x, dy = origin.y - ghost.origin.y;
            const double px = std::round(dx * ratio), py = std::round(dy * ratio);
            const QRectF wanted = surface.translated(-dx, -dy);
            if (std::abs(dx * ratio - px) < 1e-6 && std::abs(dy * ratio - py) < 1e-6 &&
                ghost.drawn.contains(wanted)) {
                const QPointF shift(px / ratio, py / ratio);
                ghost.pictures.topLeft += shift;
                ghost.drawn.translate(shift);
                ghost.origin = Point{ghost.origin.x + shift.x(), ghost.origin.y + shift.y()};
                continue;
            }
        }
        auto placed =
            placeSlotAttachments(world, device, ghost.pose.slots, attachments, ghost.pose.bones, ghost.pose.world,
                                 worldToScreen, zoom, onImageReady);
        // The generation after placing: an image placed now and decoded
        // later changes it, and the layer is drawn again then.
        ghost.layerKey = LayerKey{zoom, ratio, surface, ImageCache::instance().generation(), colour.rgba()};
        ghost.origin = origin;
        ghost.drawn = reach;
        layers[i] = std::async(std::launch::async, [placed = std::move(placed), colour, reach, ratio] {
            return onionGhostLayer(placed, colour, reach, ratio);
        });
    }
    for (std::size_t i = 0; i < ghosts_.size(); ++i)
        if (layers[i].valid()) ghosts_[i].pictures = layers[i].get();
}

}  // namespace rigwell
