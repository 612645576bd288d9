#pragma once

#include <optional>
#include <vector>

#include <Qt>

#include "model/CameraStore.h"
#include "model/MeshPose.h"

class QPainter;

namespace rigwell {

struct Stores;

// The viewport's mesh editing, while the mesh session names a mesh:
//  Vertices, setup mode: a click on a vertex selects it (Shift adds an edge
//   from the selected vertex to it; Alt removes it); a click inside the hull
//   adds a vertex there, one just outside it a hull vertex on its nearest
//   side; farther out the press goes to the other tools.
//  Vertices, animate mode: dragging a vertex (or the selection) records a
//   deform key at the frame, the others following within the falloff radius.
//  Weights: dragging paints the selected bone's weight with the brush.
// Each press to release is one undo step; the drawing shows the step in
// progress. The overlay draws the wireframe, hull and vertices, and in
// Weights mode the bone's weight as a colour over the triangles.
class ViewportMeshTool {
public:
    explicit ViewportMeshTool(Stores& stores) : stores_(stores) {}

    // Whether the tool took the press (the mesh is edited and shown).
    bool press(Point screen, Qt::KeyboardModifiers modifiers, SurfaceSize surface);
    bool move(Point screen, SurfaceSize surface);
    bool release(SurfaceSize surface);
    void draw(QPainter& painter, SurfaceSize surface) const;
    bool active() const;

private:
    std::vector<Point> vertices() const;  // world, at the pose shown
    std::optional<int> vertexAt(Point screen, SurfaceSize surface) const;

    Stores& stores_;
    bool dragging_ = false;
    Point pressWorld_;
    Point nowWorld_;
    std::vector<int> draggedVertices_;
    // Weights being painted, committed on release.
    std::optional<std::vector<std::vector<WeightEntry>>> painted_;
};

}  // namespace rigwell
