#include "render/MeshDrawing.h"

#include <algorithm>
#include <cmath>

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include "render/SlotLookDrawing.h"

namespace rigwell {

std::optional<PlacedMesh> placeMesh(const QTransform& frame, const MeshSource& source, const Slot& slot,
                                    const WorldMatrix& slotBone, const BoneMatrices& bones,
                                    const WorldToScreen& worldToScreen, const QImage& picture) {
    const MeshData& mesh = *source.mesh;
    if (picture.isNull() || mesh.vertices.empty() || mesh.triangles.empty()) return std::nullopt;
    PlacedMesh placed;
    placed.frame = frame;
    placed.picture = &picture;
    placed.triangles = mesh.triangles;
    placed.hull = mesh.hull;
    const std::vector<Point> world = meshWorldVertices(mesh, slot.deform.get(), slotBone, bones);
    placed.points.reserve(world.size());
    for (const Point& p : world) {
        const Point screen = worldToScreen(p.x, p.y);
        if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return std::nullopt;
        placed.points.emplace_back(screen.x, screen.y);
    }
    placed.texels.reserve(mesh.uvs.size());
    for (const Point& uv : mesh.uvs) placed.texels.emplace_back(uv.x * picture.width(), uv.y * picture.height());
    placed.bounds = QPolygonF(QList<QPointF>(placed.points.begin(), placed.points.end())).boundingRect().adjusted(-1, -1, 1, 1);
    return placed;
}

namespace {

// The affine map taking the three image points to the three placed ones;
// none for a triangle with no area in the image.
std::optional<QTransform> triangleMap(const QPointF& s0, const QPointF& s1, const QPointF& s2, const QPointF& p0,
                                      const QPointF& p1, const QPointF& p2) {
    const double a = s1.x() - s0.x(), b = s2.x() - s0.x(), c = s1.y() - s0.y(), d = s2.y() - s0.y();
    const double det = a * d - b * c;
    if (std::abs(det) < 1e-12) return std::nullopt;
    // S^-1
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    const double pa = p1.x() - p0.x(), pb = p2.x() - p0.x(), pc = p1.y() - p0.y(), pd = p2.y() - p0.y();
    const double m00 = pa * ia + pb * ic, m01 = pa * ib + pb * id;
    const double m10 = pc * ia + pd * ic, m11 = pc * ib + pd * id;
    const double dx = p0.x() - (m00 * s0.x() + m01 * s0.y());
    const double dy = p0.y() - (m10 * s0.x() + m11 * s0.y());
    return QTransform(m00, m10, m01, m11, dx, dy);
}

// The triangles and the hull's strip, drawn by `painter` (its transform and
// clip set): each triangle aliased under `fill`, every pixel by exactly one;
// the strip antialiased under `edge`.
void fillMesh(QPainter& painter, const PlacedMesh& mesh, QPainter::CompositionMode fill,
              QPainter::CompositionMode edge) {
    // Aliased filling gives every pixel to exactly one of the triangles that
    // share a side, so the sides leave no seam; antialiased triangles each
    // cover a side's pixels in part, and their parts do not add up to a whole.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(fill);
    const auto count = mesh.points.size();
    const auto hull = static_cast<std::size_t>(std::clamp<int>(mesh.hull, 0, static_cast<int>(count)));
    // The map of the triangle on each hull side (side i joins hull vertices i and i + 1).
    std::vector<std::optional<QTransform>> sideMaps(hull);
    // Under a clip (a band of the viewport) only the triangles reaching into it.
    const bool clipped = painter.hasClipping();
    const QRectF clip = clipped ? painter.clipBoundingRect() : QRectF();
    QBrush brush(*mesh.picture);
    for (const auto& t : mesh.triangles) {
        const auto i0 = static_cast<std::size_t>(t[0]), i1 = static_cast<std::size_t>(t[1]),
                   i2 = static_cast<std::size_t>(t[2]);
        if (i0 >= count || i1 >= count || i2 >= count || i0 >= mesh.texels.size() || i1 >= mesh.texels.size() ||
            i2 >= mesh.texels.size())
            continue;
        const QPointF corners[3] = {mesh.points[i0], mesh.points[i1], mesh.points[i2]};
        if (clipped) {
            const double left = std::min({corners[0].x(), corners[1].x(), corners[2].x()});
            const double right = std::max({corners[0].x(), corners[1].x(), corners[2].x()});
            const double top = std::min({corners[0].y(), corners[1].y(), corners[2].y()});
            const double bottom = std::max({corners[0].y(), corners[1].y(), corners[2].y()});
            if (right < clip.left() - 2 || left > clip.right() + 2 || bottom < clip.top() - 2 || top > clip.bottom() + 2)
                continue;
        }
        const auto map = triangleMap(mesh.texels[i0], mesh.texels[i1], mesh.texels[i2], corners[0], corners[1], corners[2]);
        if (!map) continue;
        const std::size_t ends[3][2] = {{i0, i1}, {i1, i2}, {i2, i0}};
        for (const auto& e : ends) {
            if (e[0] >= hull || e[1] >= hull) continue;
            if ((e[0] + 1) % hull == e[1]) sideMaps[e[0]] = map;
            else if ((e[1] + 1) % hull == e[0]) sideMaps[e[1]] = map;
        }
        brush.setTransform(*map);
        painter.setBrush(brush);
        painter.drawPolygon(corners, 3);
    }
    // The outline smoothed: along each hull side a strip a pixel wide,
    // centred on the side and antialiased, of the side's triangle's picture.
    // Inside it lies over the triangle's own pixels, outside it fades the edge.
    if (hull >= 3) {
        const QTransform toDevice = painter.deviceTransform();
        const double scale = std::sqrt(std::abs(toDevice.m11() * toDevice.m22() - toDevice.m12() * toDevice.m21()));
        const double half = scale > 0 ? 0.5 / scale : 0;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setCompositionMode(edge);
        for (std::size_t i = 0; i < hull; ++i) {
            if (!sideMaps[i]) continue;
            const QPointF a = mesh.points[i], b = mesh.points[(i + 1) % hull];
            const QPointF d = b - a;
            const double length = std::hypot(d.x(), d.y());
            if (length <= 0) continue;
            if (clipped && !QRectF(a, b).normalized().adjusted(-2, -2, 2, 2).intersects(clip)) continue;
            const QPointF along = d * (half / length);
            const QPointF across(-along.y(), along.x());
            brush.setTransform(*sideMaps[i]);
            painter.setBrush(brush);
            const QPointF strip[4] = {a - along - across, b + along - across, b + along + across, a - along + across};
            painter.drawPolygon(strip, 4);
        }
    }
}

}  // namespace

void drawPlacedMesh(QPainter& painter, const PlacedMesh& mesh) {
    if (!mesh.picture) return;
    painter.save();
    painter.setWorldTransform(mesh.frame);
    painter.setOpacity(1);
    // The mesh's pixels, on the device, that the picture may show.
    const QTransform toDevice = painter.deviceTransform();
    QRectF reach = toDevice.mapRect(mesh.bounds);
    if (painter.hasClipping()) reach &= toDevice.mapRect(painter.clipBoundingRect());
    reach &= QRectF(0, 0, painter.device()->width() * painter.device()->devicePixelRatioF(),
                    painter.device()->height() * painter.device()->devicePixelRatioF());
    const QRect area = reach.toAlignedRect();
    if (area.isEmpty()) {
        painter.restore();
        return;
    }
    // Drawn into a layer of its own, then laid on the picture once under the
    // slot's blend: the strip along the hull lies over the triangles' edge
    // pixels, which blending straight onto the picture would add twice.
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter inLayer(&layer);
        // Clipped to the layer, so that only the triangles reaching into it are drawn.
        inLayer.setClipRect(QRect(QPoint(0, 0), area.size()));
        inLayer.setWorldTransform(toDevice * QTransform::fromTranslate(-area.left(), -area.top()));
        // The strip goes behind what the triangles drew: it fills only what they left.
        fillMesh(inLayer, mesh, QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_DestinationOver);
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    layer.setDevicePixelRatio(ratio);
    painter.setWorldTransform(QTransform());
    painter.setCompositionMode(compositionOf(mesh.blend));
    painter.drawImage(QPointF(area.left() / ratio, area.top() / ratio), layer);
    painter.restore();
}

void drawMeshWireframe(QPainter& painter, const std::vector<QPointF>& points, const std::vector<std::array<int, 3>>& triangles,
                       int hull, const std::vector<int>& selected) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    const auto count = static_cast<int>(points.size());
    const auto at = [&](int i) { return points[static_cast<std::size_t>(i)]; };
    QPen inner(QColor(56, 189, 248, 170));
    inner.setWidthF(1);
    painter.setPen(inner);
    for (const auto& t : triangles) {
        if (t[0] >= count || t[1] >= count || t[2] >= count) continue;
        const QPointF corners[3] = {at(t[0]), at(t[1]), at(t[2])};
        painter.drawPolygon(corners, 3);
    }
    QPen outline(QColor(250, 204, 21));
    outline.setWidthF(2);
    painter.setPen(outline);
    for (int i = 0; i < hull && i < count; ++i) painter.drawLine(at(i), at((i + 1) % std::min(hull, count)));
    for (int i = 0; i < count; ++i) {
        const bool chosen = std::find(selected.begin(), selected.end(), i) != selected.end();
        painter.setPen(QPen(QColor(15, 23, 42), 1));
        painter.setBrush(chosen ? QColor(239, 68, 68) : QColor(255, 255, 255));
        painter.drawEllipse(at(i), chosen ? 5.0 : 3.5, chosen ? 5.0 : 3.5);
    }
    painter.restore();
}

}  // namespace rigwell
