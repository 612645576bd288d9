/*
 * Changes the mesh editing state and calls notify; a target, mode or selection equal to the
 * present one returns before that, while the brush and falloff setters notify on every call.
 */
#include "model/MeshSession.h"

namespace rigwell {

void MeshSession::edit(std::optional<std::pair<SlotId, std::string>> target) {
    if (state_.target == target) return;
    state_.target = std::move(target);
    // Selected numbers are vertex indices of the old target's mesh, so they can't carry over.
    state_.selected.clear();
    notify();
}

void MeshSession::setMode(MeshSessionFields::Mode mode) {
    if (state_.mode == mode) return;
    state_.mode = mode;
    notify();
}

void MeshSession::select(std::vector<int> vertices) {
    if (state_.selected == vertices) return;
    state_.selected = std::move(vertices);
    notify();
}

void MeshSession::setBrush(WeightBrush brush, double radius, double strength) {
    state_.brush = brush;
    state_.brushRadius = radius;
    state_.brushStrength = strength;
    notify();
}

void MeshSession::setFalloff(double radius) {
    state_.falloffRadius = radius;
    notify();
}

}  // namespace rigwell
