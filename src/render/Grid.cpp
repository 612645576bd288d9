#include "render/Grid.h"

#include <cmath>

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include "render/RasterBands.h"

namespace rigwell {

namespace {

constexpr double kGridUnit = 40;      // world units between lines
constexpr double kCrossArm = 20;      // screen pixels
constexpr double kMinGridStep = 1;    // below this the loop would only fill the surface

QPen hairline(double alpha) {
    QPen pen(QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)));
    pen.setWidthF(1);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

}  // namespace

void drawGrid(QPainter& painter, double cameraX, double cameraY, double zoom, double width, double height) {
    const double step = kGridUnit * zoom;
    if (!std::isfinite(step) || step < kMinGridStep) return;
    // Truncating remainder: the first line may start left of or above the surface.
    const double x0 = std::fmod(width / 2 - cameraX * zoom, step);
    const double y0 = std::fmod(height / 2 - cameraY * zoom, step);
    if (!std::isfinite(x0) || !std::isfinite(y0)) return;

    // One crisp pixel per line. A one-pixel fill covers the same pixels as an
    // aliased hairline stroke and costs the raster engine far less per row.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor color = QColor::fromRgbF(1, 1, 1, 0.03f);
    for (double x = x0; x < width; x += step) fillRectInBands(painter, QRectF(x, 0, 1, height), color);
    for (double y = y0; y < height; y += step) painter.fillRect(QRectF(0, y, width, 1), color);
    painter.restore();
}

void drawOriginCross(QPainter& painter, const WorldToScreen& worldToScreen) {
    const Point o = worldToScreen(0, 0);
    if (!std::isfinite(o.x) || !std::isfinite(o.y)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(hairline(0.12));
    painter.drawLine(QLineF(o.x - kCrossArm, o.y, o.x + kCrossArm, o.y));
    painter.drawLine(QLineF(o.x, o.y - kCrossArm, o.x, o.y + kCrossArm));
    painter.restore();
}

}  // namespace rigwell
