#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include "model/MeshPose.h"
#include "model/PoseMath.h"
#include "model/Slot.h"

class QImage;
class QPainter;

namespace rigwell {

// A mesh ready to be drawn: its vertices where the painter's frame puts them,
// the image point of each, its triangles and the picture.
struct PlacedMesh {
    QTransform frame;
    std::vector<QPointF> points;
    std::vector<QPointF> texels;
    std::vector<std::array<int, 3>> triangles;
    int hull = 0;  // the first `hull` points are the outline
    const QImage* picture = nullptr;
    QRectF bounds;  // in the frame
    // The picture tinted by the slot's colour (what `picture` points at),
    // kept alive here; null where the colour leaves it unchanged.
    std::shared_ptr<const QImage> tinted{};
    BlendMode blend = BlendMode::Normal;
};

// Places the mesh `source` of an attachment shown by `slot` (its deform
// applied) on the posed bones (`slotBone` the world matrix of the slot's
// bone), for a painter whose world transform is `frame`. None when nothing
// can be drawn.
std::optional<PlacedMesh> placeMesh(const QTransform& frame, const MeshSource& source, const Slot& slot,
                                    const WorldMatrix& slotBone, const BoneMatrices& bones,
                                    const WorldToScreen& worldToScreen, const QImage& picture);

// Draws the triangles without seams: each triangle is filled with its piece
// of the picture, every pixel by exactly one triangle; then the hull's
// outline is smoothed by an antialiased strip a pixel wide along each side.
void drawPlacedMesh(QPainter& painter, const PlacedMesh& mesh);

// The triangles' sides, the hull drawn stronger, and the vertices (the
// selected ones filled) over a mesh placed as above.
void drawMeshWireframe(QPainter& painter, const std::vector<QPointF>& points, const std::vector<std::array<int, 3>>& triangles,
                       int hull, const std::vector<int>& selected);

}  // namespace rigwell
