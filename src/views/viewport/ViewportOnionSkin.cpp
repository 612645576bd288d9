/*
 * Works out the poses of the frames around the current one and draws them as tinted ghosts.
 * stamp() brings the kept poses up to date through refresh(), and draw() only reads them, so
 * stamp() has to come first after a store change.
 */
#include "views/viewport/ViewportOnionSkin.h"

// The stores before any Qt header: Qt's "slots" macro must not meet their members.
#include "model/Stores.h"

#include <QPainter>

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
        // Widened before multiplying, so a large step cannot overflow int. At frame 10 with step 5
        // and three before, -5 is dropped, then frames 0 and 5 follow as -2 and -1.
        const long long frame = static_cast<long long>(animation.frame) - static_cast<long long>(n) * onion.step;
        if (frame >= 0) frames.emplace_back(-n, static_cast<int>(frame));
    }
    for (int n = onion.after; n >= 1; --n) {
        const long long frame = static_cast<long long>(animation.frame) + static_cast<long long>(n) * onion.step;
        // The animation's last frame still gets a ghost.
        if (frame <= animation.duration) frames.emplace_back(n, static_cast<int>(frame));
    }
    return frames;
}

void ViewportOnionSkin::refresh() {
    const Key key{stores_.skeleton.revision(), stores_.animation.revision(), stores_.editor.state().onionSkin};
    if (key_ == key) return;
    key_ = key;
    // Counted up before use, so the first stamp is 1 and differs from the 0 returned while hidden.
    ++stamp_;
    ghosts_.clear();
    for (const auto& [distance, frame] : ghostFrames()) {
        // The bones alone, each with its world matrix: a ghost draws no images.
        ghosts_.emplace_back(distance,
                             computePose(stores_.skeleton.state().bones, {}, &stores_.animation.state().tracks, frame));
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
    for (const auto& [distance, pose] : ghosts_) {
        // The colour depends on the distance relative to its own side's ghost count.
        ghosts.draw(painter, pose.bones, pose.world, worldToScreen,
                           onionGhostColour(distance, distance < 0 ? onion.before : onion.after));
    }
}

}  // namespace rigwell
