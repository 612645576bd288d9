#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Events.h"
#include "model/Pose.h"
#include "model/PoseMath.h"
#include "model/Slot.h"

class QPainter;

namespace rigwell {

struct Stores;

// The viewport's bounding boxes and points: outlines and markers of what the
// shown slots show (never drawn in an export), and the editing of a box's
// vertices on the selected bone: drag one to move it, double-click one to
// remove it, double-click an edge to add one there; a point of the selected
// bone is dragged by its ring.
class ViewportGuides {
public:
    explicit ViewportGuides(Stores& stores) : stores_(stores) {}

    void setSurface(SurfaceSize surface) { surface_ = surface; }
    void draw(QPainter& painter) const;

    // A vertex of a box of the selected bone under the screen point, or a
    // point of the selected bone (vertex kPoint).
    static constexpr std::size_t kPoint = static_cast<std::size_t>(-1);
    struct VertexHit {
        SlotId slot = 0;
        std::string name;
        std::size_t vertex = 0;
    };
    std::optional<VertexHit> vertexAt(Point screen) const;
    // The edge (from vertex `vertex` to the next) under the screen point.
    std::optional<VertexHit> edgeAt(Point screen) const;

    // A press on a vertex starts its drag: true when it took the press.
    bool press(Point screen);
    bool move(Point screen);
    bool release();
    // Removes the vertex or adds one on the edge under the point; true when it did.
    bool doubleClick(Point screen);
    bool dragging() const { return drag_.has_value(); }

private:
    struct Shown {
        const Slot* slot;
        const Bone* bone;
        const Attachment* attachment;
        WorldMatrix world;  // the bone's, as the pose places it
    };
    std::vector<Shown> shownGuides() const;
    Point toScreen(Point world) const;

    Stores& stores_;
    SurfaceSize surface_;
    std::optional<VertexHit> drag_;
    std::int64_t dragSerial_ = 0;
};

// The events fired a moment ago, drawn as marks with their names in the
// viewport's top left corner and fading out.
class ViewportEventMarks {
public:
    static constexpr double kSeconds = 1.2;
    void add(const std::vector<FiredEvent>& events, double now);
    // Draws the marks still alive at `now`; whether any is.
    bool draw(QPainter& painter, double now) const;
    std::vector<std::string> alive(double now) const;

private:
    struct Mark {
        std::string name;
        double at;
    };
    std::vector<Mark> marks_;
};

}  // namespace rigwell
