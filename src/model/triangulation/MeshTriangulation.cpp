// The one place that includes CGAL: its headers are heavy, so the rest of
// the editor sees only the plain interface above.
#include "model/MeshTriangulation.h"

#include <map>
#include <string>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

namespace rigwell {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel>;
using Structure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Crossing constraints are refused rather than split at new vertices: every
// vertex of the result must be one of the mesh's.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Structure, CGAL::No_constraint_intersection_tag>;
using Polygon = CGAL::Polygon_2<Kernel>;

std::string vertexName(int i) { return "vertex " + std::to_string(i); }

}  // namespace

// Checks the input first, then inserts every vertex and constrains the hull's sides and the given
// edges, and last keeps the triangles inside the hull. The first `hull` vertices are the outline
// in order, and the rest are interior points. Each result triple holds indices into `vertices`;
// bad input comes back as a failure with a message.
Result<std::vector<std::array<int, 3>>> triangulateMesh(const std::vector<Point>& vertices, int hull,
                                                        const std::vector<std::array<int, 2>>& edges) {
    using Out = Result<std::vector<std::array<int, 3>>>;
    const int count = static_cast<int>(vertices.size());
    if (hull < 3 || hull > count)
        return Out::failure("the hull needs at least 3 of the mesh's " + std::to_string(count) + " vertices, found " +
                            std::to_string(hull));
    // Must come before any geometry: CGAL's predicates have no meaning for NaN or infinity.
    for (const Point& p : vertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return Out::failure("a vertex is not a finite point");
    Polygon outline;
    for (int i = 0; i < hull; ++i) outline.push_back(Kernel::Point_2(vertices[static_cast<std::size_t>(i)].x,
                                                                      vertices[static_cast<std::size_t>(i)].y));
    // The inside tests below need a simple polygon, so this check has to precede them.
    if (!outline.is_simple()) return Out::failure("the hull crosses itself");
    for (int i = hull; i < count; ++i) {
        const auto& v = vertices[static_cast<std::size_t>(i)];
        // A point exactly on the outline is refused too: with a square hull from (0, 0) to (10,
        // 10), an interior vertex at (10, 5) fails here.
        if (outline.bounded_side(Kernel::Point_2(v.x, v.y)) != CGAL::ON_BOUNDED_SIDE)
            return Out::failure(vertexName(i) + " lies outside the hull");
    }
    Cdt cdt;
    std::vector<Cdt::Vertex_handle> handles(static_cast<std::size_t>(count));
    // Inserting a point CGAL already holds returns the existing vertex, whose index would then be
    // overwritten. Duplicates are therefore caught first: vertices 1 and 4 both at (2, 3) give
    // "vertex 4 lies on vertex 1".
    std::map<std::pair<double, double>, int> seen;
    for (int i = 0; i < count; ++i) {
        const auto& v = vertices[static_cast<std::size_t>(i)];
        const auto [at, fresh] = seen.emplace(std::pair{v.x, v.y}, i);
        if (!fresh) return Out::failure(vertexName(i) + " lies on " + vertexName(at->second));
        handles[static_cast<std::size_t>(i)] = cdt.insert(Kernel::Point_2(v.x, v.y));
        handles[static_cast<std::size_t>(i)]->info() = i;
    }
    try {
        // The modulo closes the ring: a hull of 4 constrains 0-1, 1-2, 2-3 and 3-0.
        for (int i = 0; i < hull; ++i)
            cdt.insert_constraint(handles[static_cast<std::size_t>(i)], handles[static_cast<std::size_t>((i + 1) % hull)]);
        for (const auto& [from, to] : edges) {
            // Checked before the indices reach `handles`, which is not range-checked.
            if (from < 0 || to < 0 || from >= count || to >= count || from == to)
                return Out::failure("the edge " + std::to_string(from) + "-" + std::to_string(to) +
                                    " does not join two of the mesh's " + std::to_string(count) + " vertices");
            cdt.insert_constraint(handles[static_cast<std::size_t>(from)], handles[static_cast<std::size_t>(to)]);
        }
    } catch (const Cdt::Intersection_of_constraints_exception&) {
        return Out::failure("an edge crosses the hull or another edge");
    }
    if (cdt.number_of_vertices() != static_cast<std::size_t>(count))
        return Out::failure("an edge passes through a vertex");
    std::vector<std::array<int, 3>> triangles;
    // The triangulation fills the convex hull of the points, so a concave outline also gets
    // triangles in its notches. For (0, 0), (4, 0), (4, 4), (2, 1), (0, 4) the notch triangle has
    // its centroid at (2, 3), outside the outline, and is skipped.
    for (auto face = cdt.finite_faces_begin(); face != cdt.finite_faces_end(); ++face) {
        const auto a = face->vertex(0)->point(), b = face->vertex(1)->point(), c = face->vertex(2)->point();
        const Kernel::Point_2 centroid((a.x() + b.x() + c.x()) / 3, (a.y() + b.y() + c.y()) / 3);
        // The hull is a constraint, so a triangle lies wholly inside or outside it.
        if (outline.bounded_side(centroid) != CGAL::ON_BOUNDED_SIDE) continue;
        // CGAL's own vertex order differs from the mesh's, so the index stored at insertion leads
        // back to it.
        triangles.push_back({face->vertex(0)->info(), face->vertex(1)->info(), face->vertex(2)->info()});
    }
    return Out::success(std::move(triangles));
}

}  // namespace rigwell
