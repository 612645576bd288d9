/*
 * Edits the mesh attachments of slots: geometry, edges, weights and deform keys. The geometry
 * edits look the mesh up with meshAt, change a copy, and return an error text before any store is
 * touched; then they open an EditScope, bring the deform keys into line where vertices or weights
 * changed, and store the new mesh. Keys are remapped before storing because the old mesh is read
 * through the stored attachment. Geometry is worked out in the setup pose, while
 * currentMeshVertices and dragMeshVertices use the pose now shown, and a drag writes a deform key
 * instead of changing the mesh.
 */
#include "model/MeshEditing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <variant>

#include "model/AttachmentSkins.h"
#include "model/MeshTriangulation.h"
#include "model/PoseMath.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

// The attachment the slot shows under the name: the shown skin's, else the
// default skin's, as it is drawn and edited.
const Attachment* findAttachment(const Stores& stores, SlotId slot, const std::string& name) {
    const SlotFields& slots = stores.slots.state();
    return skinAttachment(slots.attachments, slot, name, slots.shownSkin);
}

// The skin of that attachment, where its changes go.
AttachmentSkinId skinOf(const Stores& stores, SlotId slot, const std::string& name) {
    const Attachment* a = findAttachment(stores, slot, name);
    // 0 is the default skin. The callers here have already found the attachment, so the fallback
    // does not decide where their change goes.
    return a ? a->skin : 0;
}

std::string missing(SlotId slot, const std::string& name) {
    return "slot " + std::to_string(slot) + " has no attachment named \"" + name + "\"";
}

// The attachment's mesh and the setup matrix of its slot's bone, or the error.
struct MeshAt {
    const Attachment* attachment = nullptr;
    WorldMatrix slotBone;
    BoneId bone = 0;
};

// The setup pose: every bone's world matrix as the skeleton stands.
Pose setupPose(const Stores& stores) {
    return computePose(stores.skeleton.state().bones, stores.slots.state().slots, nullptr, 0);
}

// The setup world matrix of the bone with the id; none for no such bone.
std::optional<WorldMatrix> setupMatrix(const Pose& setup, BoneId id) {
    // world runs parallel to bones: world[i] is the matrix of bones[i].
    for (std::size_t i = 0; i < setup.bones.size(); ++i)
        if (setup.bones[i].id == id) return setup.world[i];
    return std::nullopt;
}

BoneMatrices setupMatrices(const Stores& stores) {
    const Pose setup = setupPose(stores);
    return BoneMatrices(setup.bones, setup.world);
}

// An attachment that has only a link is refused as not a mesh, so the geometry edits work on an
// attachment's own vertices. In a returned MeshAt the attachment is non-null and has a mesh, which
// callers dereference without checking.
std::variant<MeshAt, std::string> meshAt(const Stores& stores, SlotId slot, const std::string& name) {
    const Attachment* a = findAttachment(stores, slot, name);
    if (!a) return missing(slot, name);
    if (!a->mesh) return "\"" + name + "\" is not a mesh";
    const Slot* s = stores.slots.findSlot(slot);
    const Bone* bone = s ? stores.skeleton.findBone(s->boneId) : nullptr;
    const auto matrix = bone ? setupMatrix(setupPose(stores), bone->id) : std::nullopt;
    if (!matrix) return "the slot of \"" + name + "\" has no bone";
    return MeshAt{a, *matrix, bone->id};
}

// Call it inside an EditScope and after the last read of the old mesh. The skin is looked up again
// so that the change lands on the attachment the slot shows, not on a namesake in another skin.
void storeMesh(Stores& stores, SlotId slot, const std::string& name, MeshData mesh) {
    AttachmentPatch patch;
    patch.mesh = std::make_shared<const MeshData>(std::move(mesh));
    stores.slots.updateAttachment(slot, name, patch, skinOf(stores, slot, name));
}

// Needs hull and edges already renumbered for the current vertices. On an error the old triangles
// stay in the mesh, so the caller must drop its copy.
std::optional<std::string> retriangulate(MeshData& mesh) {
    auto triangles = triangulateMesh(mesh.vertices, mesh.hull, mesh.edges);
    if (!triangles) return triangles.error();
    mesh.triangles = std::move(triangles.value());
    return std::nullopt;
}

// The deform keys of the shown animation follow a change of the vertices:
// new vertex i takes old vertex `from[i]`'s offsets (none for a new one).
void remapDeformKeys(Stores& stores, const MeshData& before, const MeshData& after, const std::vector<int>& from) {
    const TrackId track{TrackKind::MeshDeform, after.id};
    const TrackKeys* keys = stores.animation.state().tracks.find(track);
    if (!keys) return;
    // A deform list is flat, with 2 numbers for a plain vertex and 2 per influence for a weighted
    // one, so a vertex's position in it depends on all the vertices before it.
    const auto chunk = [](const MeshData& m, std::size_t v) { return m.weighted() ? 2 * m.weights[v].size() : 2; };
    // Running offsets into the old list: vertices with 1, 3 and 2 influences take 2, 6 and 4
    // numbers, giving starts 0, 2, 8 and 12.
    std::vector<std::size_t> start(before.vertices.size() + 1, 0);
    for (std::size_t v = 0; v < before.vertices.size(); ++v) start[v + 1] = start[v] + chunk(before, v);
    TrackKeys remapped = *keys;
    for (auto& [frame, key] : remapped) {
        // A key without offsets stays empty instead of being filled with zeros.
        if (key.value.list().empty()) continue;
        const std::vector<double>& old = key.value.list();
        std::vector<double> list;
        for (std::size_t v = 0; v < after.vertices.size(); ++v) {
            const std::size_t size = chunk(after, v);
            // A map shorter than the vertex list means new vertices, so an empty map makes every
            // vertex new.
            const int was = v < from.size() ? from[v] : -1;
            // Offsets carry over only when the vertex holds as many numbers as before. Going from
            // 1 influence to 3 changes 2 numbers to 6, and the vertex gets six zeros.
            if (was >= 0 && chunk(before, static_cast<std::size_t>(was)) == size) {
                for (std::size_t k = 0; k < size; ++k) {
                    const std::size_t at = start[static_cast<std::size_t>(was)] + k;
                    // A list shorter than the old mesh calls for reads as zero offsets past its
                    // end.
                    list.push_back(at < old.size() ? old[at] : 0.0);
                }
            } else {
                list.insert(list.end(), size, 0.0);
            }
        }
        // Only the list is replaced; the key's frame and ease come along from the copied track.
        key.value.setList(std::move(list));
    }
    stores.animation.replaceTracks({{track, std::move(remapped)}});
}

// Twice the signed area of the triangle o, a, b; the sign tells on which side of the line from o
// to a the point b lies.
double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Barycentric coordinates of p in the triangle; none for a flat one.
std::optional<std::array<double, 3>> barycentric(Point p, Point a, Point b, Point c) {
    // Each weight is the area with p put in place of that corner, over the whole area. For (0, 0),
    // (4, 0), (0, 4) and p = (1, 1) this is 8/16, 4/16 and 4/16. Dividing by the signed area makes
    // the winding irrelevant, and a negative weight means p lies beyond the side opposite that
    // corner.
    const double area = cross(a, b, c);
    if (std::abs(area) < 1e-12) return std::nullopt;
    return std::array<double, 3>{cross(p, b, c) / area, cross(a, p, c) / area, cross(a, b, p) / area};
}

// The uv of a point of the mesh's frame: from the triangle holding it, or
// the nearest one (extended), kept on the image.
Point uvAt(const MeshData& mesh, Point p) {
    double best = std::numeric_limits<double>::infinity();
    // The middle of the image is the answer when there is no triangle or all of them are flat.
    Point uv{0.5, 0.5};
    for (const auto& t : mesh.triangles) {
        const auto at = [&](int i) { return mesh.vertices[static_cast<std::size_t>(i)]; };
        const auto w = barycentric(p, at(t[0]), at(t[1]), at(t[2]));
        if (!w) continue;
        // Zero inside the triangle, else the size of the most negative weight: weights 1.2, -0.1
        // and -0.1 give 0.1. Nearness is thus measured in weights, not in distance, and the first
        // triangle that holds p wins because later ones must be strictly better.
        const double outside = std::max({0.0, -(*w)[0], -(*w)[1], -(*w)[2]});
        if (outside < best) {
            best = outside;
            const auto u = [&](int i) { return mesh.uvs[static_cast<std::size_t>(i)]; };
            uv = {(*w)[0] * u(t[0]).x + (*w)[1] * u(t[1]).x + (*w)[2] * u(t[2]).x,
                  (*w)[0] * u(t[0]).y + (*w)[1] * u(t[1]).y + (*w)[2] * u(t[2]).y};
        }
    }
    // Extending a triangle past its sides can give a uv beyond the image, so it is clamped to
    // 0..1.
    return {std::clamp(uv.x, 0.0, 1.0), std::clamp(uv.y, 0.0, 1.0)};
}

// Counts the hull sides crossed by a ray from p towards larger x; an odd count means inside. With
// a hull of 0 the loop does not run and the answer is false.
bool insideHull(const MeshData& mesh, Point p) {
    bool inside = false;
    const auto n = static_cast<std::size_t>(mesh.hull);
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point a = mesh.vertices[i], b = mesh.vertices[j];
        // The first test takes only sides that pass from one side of p's height to the other. That
        // leaves out horizontal sides, so the division by b.y - a.y cannot be by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// Rebinds a weighted mesh after its vertices changed: each vertex keeps its
// bones and weights (a new one takes its nearest old vertex's).
std::optional<std::string> rebind(const Stores& stores, MeshData& mesh, const MeshData& before, const WorldMatrix& slotBone,
                                  const std::vector<int>& from, BoneId slotBoneId) {
    if (!before.weighted()) return std::nullopt;
    // Taken from the old mesh, whose lists still match its vertices one to one.
    const auto entries = weightEntries(before, slotBoneId);
    std::vector<std::vector<WeightEntry>> weights;
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        int was = v < from.size() ? from[v] : -1;
        if (was < 0) {
            // A new vertex has no weights of its own, so it copies those of the old vertex closest
            // to it, compared by the stored positions in the slot bone's frame.
            double nearest = std::numeric_limits<double>::infinity();
            for (std::size_t o = 0; o < before.vertices.size(); ++o) {
                const double d = distance(before.vertices[o], mesh.vertices[v]);
                if (d < nearest) nearest = d, was = static_cast<int>(o);
            }
        }
        weights.push_back(entries[static_cast<std::size_t>(was)]);
    }
    // The copied lists still count the old vertices and no longer line up, so they are cleared and
    // the mesh is bound afresh from its vertices.
    mesh.weights.clear();
    return bindWeights(mesh, slotBone, setupMatrices(stores), weights);
}

// The image's top-left, top-right and bottom-left corners in the mesh's
// frame: the affine map from uv to place that fits the vertices best
// (exactly, for a mesh whose vertices were never moved apart from its image).
std::optional<std::array<Point, 3>> imageFrame(const MeshData& mesh) {
    // Least squares of place = A (u, v, 1): the normal equations, solved by Cramer's rule.
    double m[3][3] = {}, bx[3] = {}, by[3] = {};
    // Adds up the products of (u, v, 1) with itself and with each place coordinate, so every
    // vertex with a uv has equal say in the fit.
    for (std::size_t i = 0; i < mesh.vertices.size() && i < mesh.uvs.size(); ++i) {
        const double row[3] = {mesh.uvs[i].x, mesh.uvs[i].y, 1};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] += row[r] * row[c];
            bx[r] += row[r] * mesh.vertices[i].x;
            by[r] += row[r] * mesh.vertices[i].y;
        }
    }
    const auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    // Happens when the uvs lie on one line or there are fewer than three distinct ones; they then
    // fix no single map.
    if (std::abs(d) < 1e-12) return std::nullopt;
    const auto solve = [&](const double b[3]) {
        std::array<double, 3> out{};
        for (int k = 0; k < 3; ++k) {
            // Column k is replaced by the right-hand side, and the ratio of the determinants is
            // unknown k.
            double a[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) a[r][c] = c == k ? b[r] : m[r][c];
            out[static_cast<std::size_t>(k)] = det(a) / d;
        }
        return out;
    };
    const auto x = solve(bx), y = solve(by);
    // Vertices (10, 20), (110, 20), (110, 70), (10, 70) at the image's corners give x = 100u + 10
    // and y = 50v + 20, so the result is (10, 20), (110, 20) and (10, 70).
    const auto at = [&](double u, double v) { return Point{x[0] * u + x[1] * v + x[2], y[0] * u + y[1] * v + y[2]}; };
    return std::array<Point, 3>{at(0, 0), at(1, 0), at(0, 1)};
}

}  // namespace

// A linked mesh counts as a mesh already and is refused. The slot's bone is needed because the new
// vertices are stored in its frame.
std::optional<std::string> convertToMesh(Stores& stores, SlotId slot, const std::string& name) {
    const Attachment* a = findAttachment(stores, slot, name);
    if (!a) return missing(slot, name);
    if (a->mesh || a->link) return "\"" + name + "\" is already a mesh";
    const Slot* s = stores.slots.findSlot(slot);
    const Bone* bone = s ? stores.skeleton.findBone(s->boneId) : nullptr;
    if (!bone) return "the slot of \"" + name + "\" has no bone";
    const auto matrix = setupMatrix(setupPose(stores), bone->id);
    if (!matrix) return "the slot of \"" + name + "\" has no bone";
    // The id is taken from all attachments, not just this slot's, since it names the deform track
    // and must be unique in the document.
    MeshData mesh = meshFromRegion(*a, *bone, *matrix, nextMeshId(stores.slots.state().attachments));
    const EditScope edit(stores.history, "Convert to Mesh");
    AttachmentPatch patch;
    // Type and mesh go in one patch, so the attachment is not stored with one and without the
    // other.
    patch.type = "mesh";
    patch.mesh = std::make_shared<const MeshData>(std::move(mesh));
    stores.slots.updateAttachment(slot, name, patch, skinOf(stores, slot, name));
    return std::nullopt;
}

std::optional<std::string> traceMesh(Stores& stores, SlotId slot, const std::string& name, const AlphaMask& alpha,
                                     int vertexCount, int padding) {
    const auto at = meshAt(stores, slot, name);
    if (const auto* error = std::get_if<std::string>(&at)) return *error;
    const MeshAt& m = std::get<MeshAt>(at);
    const std::vector<Point> outline = traceOutline(alpha, vertexCount, padding);
    // Fewer than three points enclose no area.
    if (outline.size() < 3) return "the image of \"" + name + "\" has no opaque pixels to trace";
    // Where the image lies in the bone's frame, read from the mesh's own
    // vertices and uvs, so a mesh keeps its place whatever was done to it.
    const auto frame = imageFrame(*m.attachment->mesh);
    if (!frame) return "the vertices of \"" + name + "\" do not say where its image lies";
    // Carries only the id and the image's corners into meshFromOutline. The corners run top left,
    // top right, bottom right, bottom left; the third is left at the origin, as the other three
    // already fix an affine placement.
    MeshData rectangle;
    rectangle.id = m.attachment->mesh->id;
    rectangle.vertices = {(*frame)[0], (*frame)[1], {}, (*frame)[2]};
    MeshData traced = meshFromOutline(rectangle, outline, alpha.width, alpha.height);
    if (traced.triangles.empty()) return "the traced outline of \"" + name + "\" could not be triangulated";
    const EditScope edit(stores.history, "Trace Mesh");
    // No traced vertex descends from an old one, so the empty map turns the offsets into zeros.
    // The keys keep their frames and eases, and their lists fit the new vertex count.
    remapDeformKeys(stores, *m.attachment->mesh, traced, {});
    storeMesh(stores, slot, name, std::move(traced));
    return std::nullopt;
}

std::optional<std::string> addMeshVertex(Stores& stores, SlotId slot, const std::string& name, Point world, int* added) {
    const auto at = meshAt(stores, slot, name);
    if (const auto* error = std::get_if<std::string>(&at)) return *error;
    const MeshAt& m = std::get<MeshAt>(at);
    const MeshData& before = *m.attachment->mesh;
    MeshData mesh = before;
    // The setup matrix is undone here, so the point is taken as a place in the setup pose,
    // whatever frame is shown.
    const Point p = toBoneFrame(m.slotBone, world);
    // Read from the old mesh, whose triangles and uvs still belong together.
    const Point uv = uvAt(before, p);
    // Starts as the identity; the new vertex is then entered as -1 at the same place it takes in
    // the vertex list, so rebind and remapDeformKeys can tell it from the old ones.
    std::vector<int> from(before.vertices.size());
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<int>(i);
    int index = 0;
    if (insideHull(before, p)) {
        // Appended behind all others, so no existing index in hull or edges changes.
        index = static_cast<int>(mesh.vertices.size());
        mesh.vertices.push_back(p);
        mesh.uvs.push_back(uv);
        from.push_back(-1);
    } else {
        // Between the hull's neighbours whose side it lies nearest.
        double best = std::numeric_limits<double>::infinity();
        int after = 0;
        for (int i = 0; i < before.hull; ++i) {
            const Point a = before.vertices[static_cast<std::size_t>(i)];
            const Point b = before.vertices[static_cast<std::size_t>((i + 1) % before.hull)];
            const double d = pointSegmentDistance(p, a, b);
            if (d < best) best = d, after = i;
        }
        // Putting it right after the side's first corner keeps the outline in order. For the
        // closing side of a hull of 4 the index is 4: the hull grows to 5 and the inner vertex
        // that was 4 becomes 5.
        index = after + 1;
        const auto place = static_cast<std::ptrdiff_t>(index);
        mesh.vertices.insert(mesh.vertices.begin() + place, p);
        mesh.uvs.insert(mesh.uvs.begin() + place, uv);
        from.insert(from.begin() + place, -1);
        mesh.hull += 1;
        // Edges keep pointing at the same vertices after the insertion. The triangles need no
        // shift, as retriangulate builds them anew.
        for (auto& e : mesh.edges)
            for (int& v : e)
                if (v >= index) ++v;
    }
    // Both steps can fail, so they run on the copy before the undo step opens. Rebinding also has
    // to precede the key remapping, which sizes each vertex's offsets by its influences.
    if (auto error = rebind(stores, mesh, before, m.slotBone, from, m.bone)) return error;
    if (auto error = retriangulate(mesh)) return error;
    const EditScope edit(stores.history, "Add Vertex");
    remapDeformKeys(stores, before, mesh, from);
    storeMesh(stores, slot, name, std::move(mesh));
    if (added) *added = index;
    return std::nullopt;
}

std::optional<std::string> removeMeshVertex(Stores& stores, SlotId slot, const std::string& name, int vertex) {
    const auto at = meshAt(stores, slot, name);
    if (const auto* error = std::get_if<std::string>(&at)) return *error;
    const MeshAt& m = std::get<MeshAt>(at);
    const MeshData& before = *m.attachment->mesh;
    if (vertex < 0 || static_cast<std::size_t>(vertex) >= before.vertices.size())
        return "the mesh has no vertex " + std::to_string(vertex);
    // Only hull vertices are held back; an inner vertex may go however small the hull is.
    if (vertex < before.hull && before.hull <= 3) return "a hull keeps at least 3 vertices";
    MeshData mesh = before;
    const auto place = static_cast<std::ptrdiff_t>(vertex);
    mesh.vertices.erase(mesh.vertices.begin() + place);
    mesh.uvs.erase(mesh.uvs.begin() + place);
    // The remaining influences hold their own bind positions, so no rebinding is needed, only one
    // list per remaining vertex.
    if (mesh.weighted()) mesh.weights.erase(mesh.weights.begin() + place);
    if (vertex < mesh.hull) --mesh.hull;
    // Edges of the removed vertex must go before the others are renumbered, or a shifted index
    // could be taken for it. Removing 2 drops {1, 2} and turns {3, 5} into {2, 4}.
    std::erase_if(mesh.edges, [&](const std::array<int, 2>& e) { return e[0] == vertex || e[1] == vertex; });
    for (auto& e : mesh.edges)
        for (int& v : e)
            if (v > vertex) --v;
    // Removing vertex 2 of 5 gives 0, 1, 3, 4, so new vertex 2 takes the offsets of old vertex 3.
    std::vector<int> from;
    for (int i = 0; i < static_cast<int>(before.vertices.size()); ++i)
        if (i != vertex) from.push_back(i);
    if (auto error = retriangulate(mesh)) return error;
    const EditScope edit(stores.history, "Remove Vertex");
    remapDeformKeys(stores, before, mesh, from);
    storeMesh(stores, slot, name, std::move(mesh));
    return std::nullopt;
}

std::optional<std::string> addMeshEdge(Stores& stores, SlotId slot, const std::string& name, int from, int to) {
    const auto at = meshAt(stores, slot, name);
    if (const auto* error = std::get_if<std::string>(&at)) return *error;
    MeshData mesh = *std::get<MeshAt>(at).attachment->mesh;
    // Vertices and weights stay as they are, so the deform keys need no remapping. An edge the
    // triangulation turns down exists only in the copy, which is dropped with the error.
    mesh.edges.push_back({from, to});
    if (auto error = retriangulate(mesh)) return error;
    const EditScope edit(stores.history, "Add Edge");
    storeMesh(stores, slot, name, std::move(mesh));
    return std::nullopt;
}

std::optional<std::string> setMeshWeights(Stores& stores, SlotId slot, const std::string& name,
                                          const std::vector<std::vector<WeightEntry>>& weights) {
    const auto at = meshAt(stores, slot, name);
    if (const auto* error = std::get_if<std::string>(&at)) return *error;
    const MeshAt& m = std::get<MeshAt>(at);
    MeshData mesh = *m.attachment->mesh;
    if (weights.empty()) {
        // Back on the slot's bone: every vertex where its weights place it now.
        if (mesh.weighted())
            mesh.vertices = [&] {
                // Placed with the setup matrices and no deform, then brought back into the slot
                // bone's frame. The stored vertices alone would not do, as they show where the
                // mesh lay when it was bound.
                std::vector<Point> placed;
                for (const Point& p : meshWorldVertices(mesh, nullptr, m.slotBone, setupMatrices(stores)))
                    placed.push_back(toBoneFrame(m.slotBone, p));
                return placed;
            }();
        // Comes after the placement above, which still reads the weights.
        mesh.weights.clear();
    } else if (auto error = bindWeights(mesh, m.slotBone, setupMatrices(stores), weights)) {
        return error;
    }
    const EditScope edit(stores.history, "Edit Weights");
    const MeshData& before = *m.attachment->mesh;
    // Vertices keep their indices, so the map is the identity; the remapping still zeroes the
    // offsets of vertices whose number of influences changed.
    std::vector<int> from(mesh.vertices.size());
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<int>(i);
    remapDeformKeys(stores, before, mesh, from);
    storeMesh(stores, slot, name, std::move(mesh));
    return std::nullopt;
}

std::optional<std::string> autoWeighMesh(Stores& stores, SlotId slot, const std::string& name,
                                         const std::vector<BoneId>& bones) {
    const auto at = meshAt(stores, slot, name);
    if (const auto* error = std::get_if<std::string>(&at)) return *error;
    const MeshAt& m = std::get<MeshAt>(at);
    std::vector<const Bone*> chosen;
    // One unknown id refuses the whole call before any weight is worked out.
    for (BoneId id : bones) {
        const Bone* bone = stores.skeleton.findBone(id);
        if (!bone) return "no bone has the id " + std::to_string(id);
        chosen.push_back(bone);
    }
    if (chosen.empty()) return "choose at least one bone to weigh the mesh to";
    // Binding, key remapping, storing and the undo step are all left to setMeshWeights, which
    // looks the mesh up again.
    return setMeshWeights(stores, slot, name, autoWeights(*m.attachment->mesh, m.slotBone, chosen));
}

// Gives a copied attachment its own mesh id and deform track, so that later edits of the copy do
// not move the original. It opens no undo step and stores only into the tracks passed in; keeping
// the returned attachment is up to the caller.
Attachment meshCopy(const Attachment& attachment, const std::vector<Attachment>& existing, Tracks& tracks,
                    const Tracks& before) {
    Attachment copy = attachment;
    int from = 0;
    // Depends only on the attachments passed in, so when several are copied in a row, existing has
    // to include the earlier copies or two would get the same id.
    const int id = nextMeshId(existing);
    if (attachment.mesh) {
        from = attachment.mesh->id;
        auto mesh = std::make_shared<MeshData>(*attachment.mesh);
        mesh->id = id;
        copy.mesh = std::move(mesh);
    } else if (attachment.link && !attachment.link->sharesDeform) {
        from = attachment.link->id;
        auto link = std::make_shared<MeshLink>(*attachment.link);
        link->id = id;
        copy.link = std::move(link);
    } else {
        // A plain image, or a link that moves with its parent's keys, has no deform track of its
        // own to copy.
        return copy;
    }
    // Keys are looked up in the tracks as they were and handed over as a shared value, so the key
    // map itself is not duplicated.
    if (const auto* keys = before.findShared({TrackKind::MeshDeform, from})) tracks.setShared({TrackKind::MeshDeform, id}, *keys);
    return copy;
}

std::vector<Point> currentMeshVertices(const Stores& stores, SlotId slot, const std::string& name) {
    const Attachment* a = findAttachment(stores, slot, name);
    if (!a) return {};
    // For a linked mesh this finds the mesh whose geometry it draws, so links can be shown and
    // dragged too.
    const auto source = meshSource(*a, stores.slots.state().attachments);
    if (!source) return {};
    const Pose& pose = stores.pose.pose();
    for (std::size_t i = 0; i < pose.slots.size(); ++i) {
        if (pose.slots[i].id != slot) continue;
        for (std::size_t b = 0; b < pose.bones.size(); ++b) {
            if (pose.bones[b].id != pose.slots[i].boneId) continue;
            // The deform applies only while the slot shows this attachment.
            const bool shown = pose.slots[i].attachmentName == name;
            return meshWorldVertices(*source->mesh, shown ? pose.slots[i].deform.get() : nullptr, pose.world[b],
                                     BoneMatrices(pose.bones, pose.world));
        }
    }
    // An empty result also stands for a slot or bone absent from the pose, which dragMeshVertices
    // reports as an error.
    return {};
}

std::optional<std::string> dragMeshVertices(Stores& stores, SlotId slot, const std::string& name,
                                            const std::vector<int>& dragged, Point move, double radius) {
    const Attachment* a = findAttachment(stores, slot, name);
    if (!a) return missing(slot, name);
    const auto source = meshSource(*a, stores.slots.state().attachments);
    if (!source) return "\"" + name + "\" is not a mesh";
    const std::vector<Point> now = currentMeshVertices(stores, slot, name);
    if (now.empty()) return "the slot of \"" + name + "\" is not posed";
    const Pose& pose = stores.pose.pose();
    // Cannot be null, and the search below stops at a bone: currentMeshVertices returned vertices,
    // which it does only after finding both in this pose.
    const Slot* posed = pose.findSlot(slot);
    std::size_t bone = 0;
    while (bone < pose.bones.size() && pose.bones[bone].id != posed->boneId) ++bone;
    std::vector<std::pair<int, Point>> moves;
    for (std::size_t v = 0; v < now.size(); ++v) {
        double nearest = std::numeric_limits<double>::infinity();
        // Distance to the closest dragged vertex, so several dragged vertices do not add up their
        // pull. Indices outside the mesh are ignored.
        for (int d : dragged)
            if (d >= 0 && static_cast<std::size_t>(d) < now.size())
                nearest = std::min(nearest, distance(now[v], now[static_cast<std::size_t>(d)]));
        const double share = softFalloff(nearest, radius);
        // A vertex with share 0.5 under a move of (10, 4) moves by (5, 2); those with no share are
        // left out.
        if (share > 0) moves.emplace_back(static_cast<int>(v), Point{move.x * share, move.y * share});
    }
    // The new offsets build on the deform now shown, but only if the slot is showing this
    // attachment; otherwise the pose's deform belongs to another one.
    const std::vector<double>* current = posed->attachmentName == name ? posed->deform.get() : nullptr;
    Key key;
    key.value.setList(
        deformMoved(*source->mesh, current, pose.world[bone], BoneMatrices(pose.bones, pose.world), moves));
    // The source names the track, so dragging a link that shares its parent's deform writes the
    // parent's keys.
    const TrackId track{TrackKind::MeshDeform, source->deformId};
    // Inserting over a key at the current frame would otherwise reset its ease, so its curves are
    // copied first.
    if (const TrackKeys* keys = stores.animation.state().tracks.find(track)) {
        const auto at = keys->find(stores.animation.state().frame);
        if (at != keys->end()) key.curves = at->second.curves;  // the key's ease stays
    }
    const EditScope edit(stores.history, "Deform Mesh");
    stores.animation.insertKey(track, key);
    return std::nullopt;
}

}  // namespace rigwell
