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
    double canvasWidth = 800;
    double canvasHeight = 600;
};

// How the viewport looks at the world: pan, zoom and the surface size.
class CameraStore : public Store<CameraFields> {
public:
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 10;

    void setCanvasSize(double width, double height);
    void pan(double dx, double dy);
    void zoomBy(double factor);

    Point worldToScreen(double wx, double wy) const;
    Point screenToWorld(double sx, double sy) const;
};

}  // namespace rigwell
