/*
 * Moves and scales the view and converts between world and surface coordinates; the two
 * conversions are inverses and must be changed together.
 */
#include "model/CameraStore.h"

#include <algorithm>

namespace rigwell {

void CameraStore::pan(double dx, double dy) {
    assign([&](CameraFields& c) {
        // Dividing by the zoom turns screen distance into world distance: at zoom 2, a pan of 10
        // moves the centre by 5, against the pan's direction.
        c.x -= dx / c.zoom;
        c.y -= dy / c.zoom;
    });
}

void CameraStore::zoomBy(double factor) {
    // A NaN factor must not poison the zoom: std::clamp would pass NaN through.
    assign([&](CameraFields& c) {
        const double next = c.zoom * factor;
        c.zoom = next != next ? c.zoom : std::clamp(next, kMinZoom, kMaxZoom);
    });
}

Point CameraStore::worldToScreen(double wx, double wy, SurfaceSize surface) const {
    const auto& c = state_;
    return {(wx - c.x) * c.zoom + surface.width / 2, (wy - c.y) * c.zoom + surface.height / 2};
}

Point CameraStore::screenToWorld(double sx, double sy, SurfaceSize surface) const {
    const auto& c = state_;
    return {(sx - surface.width / 2) / c.zoom + c.x, (sy - surface.height / 2) / c.zoom + c.y};
}

}  // namespace rigwell
