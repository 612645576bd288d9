#include "views/viewport/ViewportOnionSkin.h"

// The stores before any Qt header: Qt's "slots" macro must not meet their members.
#include "model/Stores.h"

#include <QPainter>
#include <QTransform>

#include <future>

#include "model/Pose.h"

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
        ghosts_.push_back(Ghost{distance, computePose(bones, slots, &tracks, frame, &stores_.skeleton.state().ikConstraints), {}});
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
    // Placed here, where the image cache lives; each ghost's layer is then
    // drawn on a thread of its own, the pictures only read meanwhile.
    std::vector<std::future<OnionGhostLayer>> layers;
    layers.reserve(ghosts_.size());
    for (Ghost& ghost : ghosts_) {
        auto placed =
            placeSlotAttachments(world, device, ghost.pose.slots, attachments, ghost.pose.bones, ghost.pose.world,
                                 worldToScreen, zoom, onImageReady);
        const QColor colour = onionGhostColour(ghost.distance, ghost.distance < 0 ? onion.before : onion.after);
        layers.push_back(std::async(std::launch::async, [placed = std::move(placed), colour, surface, ratio] {
            return onionGhostLayer(placed, colour, surface, ratio);
        }));
    }
    for (std::size_t i = 0; i < ghosts_.size(); ++i) ghosts_[i].pictures = layers[i].get();
}

}  // namespace rigwell
