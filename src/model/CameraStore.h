#pragma once

#include "model/Store.h"

namespace rigwell {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct CameraFields {
    double x = 0;
    double y = 0;
    double zoom = 1;
};

// The size of the surface the camera's view is shown on, in drawing units.
// It belongs to whoever draws (the viewport widget), not to the document.
struct SurfaceSize {
    double width = 800;
    double height = 600;
    bool operator==(const SurfaceSize&) const = default;
};

// How the viewport looks at the world: pan and zoom. The camera's centre is
// shown at the middle of the surface.
class CameraStore : public Store<CameraFields> {
public:
    using Store::reset;

    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 10;

    void pan(double dx, double dy);
    void zoomBy(double factor);

    Point worldToScreen(double wx, double wy, SurfaceSize surface) const;
    Point screenToWorld(double sx, double sy, SurfaceSize surface) const;
};

}  // namespace rigwell
