#pragma once

#include "model/PoseMath.h"

class QPainter;

namespace rigwell {

// World lines every 40 units, following the camera over a surface of
// width x height pixels.
void drawGrid(QPainter& painter, double cameraX, double cameraY, double zoom, double width, double height);

// A cross with 20-pixel arms on the world origin, at every zoom.
void drawOriginCross(QPainter& painter, const WorldToScreen& worldToScreen);

}  // namespace rigwell
