// Meshes: the triangulation honours hull and edges, weights move vertices as
// the runtime's computeWorldVertices does, dragged vertices move exactly by
// the drag, the alpha trace follows the opaque pixels, and every mesh edit
// is one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/MeshEditing.h"
#include "model/MeshPose.h"
#include "model/MeshTrace.h"
#include "model/MeshTriangulation.h"
#include "model/PoseMath.h"
#include "model/Stores.h"
#include <functional>

using namespace rigwell;

namespace {

// Half the cross product of two sides. The absolute value makes the result independent of the
// winding, so triangles can be summed whichever way round they are listed.
double area(Point a, Point b, Point c) { return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2; }

// The shoelace formula over the first n points only. A mesh lists its hull first and its inside
// vertices after it, so passing the hull count leaves the inside ones out. The sign is dropped, so
// either winding will do.
double polygonArea(const std::vector<Point>& p, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return std::abs(sum) / 2;
}

// Looks for the side in both directions, since a triangle may list a and b either way round.
bool hasSide(const std::vector<std::array<int, 3>>& triangles, int a, int b) {
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k)
            if ((t[k] == a && t[(k + 1) % 3] == b) || (t[k] == b && t[(k + 1) % 3] == a)) return true;
    return false;
}

struct TriangulationCase {
    const char* name;
    std::vector<Point> vertices;
    // How many of the vertices, from the first on, form the outline in order; the rest lie inside.
    int hull;
    // Pairs of vertex indices that must end up as sides of triangles.
    std::vector<std::array<int, 2>> edges;
};

}  // namespace

class Triangulation : public ::testing::TestWithParam<TriangulationCase> {};

// Checks properties instead of a fixed list of triangles, because several triangulations of the
// same points can be right. The summed area must equal the hull's, and hull sides, edges and
// inside vertices must all turn up in the triangles.
TEST_P(Triangulation, CoversTheHullExactlyAndKeepsEveryEdgeAsASide) {
    const auto& c = GetParam();
    const auto triangles = triangulateMesh(c.vertices, c.hull, c.edges);
    ASSERT_TRUE(triangles) << triangles.error();
    double covered = 0;
    for (const auto& t : triangles.value())
        covered += area(c.vertices[static_cast<std::size_t>(t[0])], c.vertices[static_cast<std::size_t>(t[1])],
                        c.vertices[static_cast<std::size_t>(t[2])]);
    // No triangle outside the hull (a concave hull's notch stays empty) and no gap.
    EXPECT_NEAR(covered, polygonArea(c.vertices, static_cast<std::size_t>(c.hull)), 1e-9);
    // The modulo closes the outline: with a hull of 4 the last side checked is 3 to 0.
    for (int i = 0; i < c.hull; ++i) EXPECT_TRUE(hasSide(triangles.value(), i, (i + 1) % c.hull)) << "hull side " << i;
    for (const auto& e : c.edges) EXPECT_TRUE(hasSide(triangles.value(), e[0], e[1])) << e[0] << "-" << e[1];
    // Every interior vertex is used.
    for (int v = c.hull; v < static_cast<int>(c.vertices.size()); ++v) {
        // The area check alone would not notice a skipped inside vertex, as triangles that pass
        // over it still cover the hull.
        bool used = false;
        for (const auto& t : triangles.value()) used = used || t[0] == v || t[1] == v || t[2] == v;
        EXPECT_TRUE(used) << "vertex " << v;
    }
}

// The last two cases have a notch: the L covers 10 * 4 + 4 * 6 = 64 of its 10 by 10 box, so a
// triangulation of the convex outline would give too much area. The case name becomes part of the
// test name, which googletest limits to letters, digits and underscores and wants unique.
INSTANTIATE_TEST_SUITE_P(
    Meshes, Triangulation,
    ::testing::Values(
        TriangulationCase{"Square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 4, {}},
        TriangulationCase{"SquareWithInside", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 6}}, 4, {}},
        // The Delaunay diagonal of this rhombus is 1-3; the edge forces 0-2.
        TriangulationCase{"EdgeAgainstDelaunay", {{0, 0}, {10, -2}, {20, 0}, {10, 2}}, 4, {{0, 2}}},
        TriangulationCase{"ConcaveL", {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, 6, {}},
        TriangulationCase{"ConcaveWithEdges", {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}, {2, 2}, {2, 8}}, 6,
                          {{6, 7}, {6, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bad input comes back as an error text, not as a partial triangulation, and the text has to name
// the cause.
TEST(Triangulation, RefusesWhatCannotBeTriangulatedSayingWhat) {
    const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Bad {
        std::vector<Point> vertices;
        int hull;
        std::vector<std::array<int, 2>> edges;
        // A part of the error text, so the rest of the wording may change.
        const char* says;
    };
    // In the third case vertex 4 sits exactly on hull corner 1, which counts as not inside. The
    // fourth outline is a bow tie, its corners taken in the wrong order. In the fifth, edges 4-5
    // and 6-7 meet at (5, 5), where there is no vertex to join them.
    const Bad cases[] = {
        {square, 2, {}, "at least 3"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 5}}, 4, {}, "vertex 4 lies outside the hull"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 0}}, 4, {}, "outside the hull"},
        {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 4, {}, "crosses itself"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 5}, {8, 5}, {5, 2}, {5, 8}}, 4, {{4, 5}, {6, 7}}, "crosses"},
        {square, 4, {{0, 9}}, "does not join"},
    };
    for (const Bad& bad : cases) {
        const auto result = triangulateMesh(bad.vertices, bad.hull, bad.edges);
        ASSERT_FALSE(result) << bad.says;
        EXPECT_NE(result.error().find(bad.says), std::string::npos) << result.error();
    }
}

namespace {

// Scales first, then turns, then moves. The first two numbers make up world x, the next two world
// y: turned(90, 1, 1, 5, 5) takes (1, 2) to (-2 + 5, 1 + 5) = (3, 6). A negative scale mirrors.
WorldMatrix turned(double degrees, double sx, double sy, double x, double y) {
    const double r = degrees * std::numbers::pi / 180;
    return {std::cos(r) * sx, -std::sin(r) * sy, std::sin(r) * sx, std::cos(r) * sy, x, y};
}

}  // namespace

// Binding has to express each vertex in the axes of every bone that holds it. As all of these give
// the same world point and the weights sum to 1, the weighted sum is that point again.
TEST(MeshWeights, BindingKeepsTheSetupPlaceAndLimitsToFourNormalisedInfluences) {
    std::vector<Bone> bones;
    for (int i = 1; i <= 5; ++i) {
        Bone b;
        b.id = i;
        // The world values are written directly, without computeWorldTransforms, so the bones need
        // no hierarchy. Turns in steps of 37 degrees, uneven scales and mirrored even bones make
        // an error in the inverse transform visible.
        b._wx = 10.0 * i;
        b._wy = -5.0 * i;
        b._wrot = 37.0 * i;
        b.scaleX = i % 2 ? 1.5 : -1;
        b.scaleY = 0.75;
        bones.push_back(b);
    }
    const BoneMatrices setup(bones);
    MeshData mesh;
    mesh.vertices = {{3, 4}, {-7, 2}, {0, -9}};
    const WorldMatrix slotBone = *setup.find(1);
    // Weights need not sum to 1 on the way in. The second vertex's 1, 1 and 2 become 0.25, 0.25
    // and 0.5. For the third, dropping 0.05 leaves 0.1 + 0.2 + 0.3 + 0.4, which is already 1.
    const std::vector<std::vector<WeightEntry>> weights = {
        {{1, 2}},                                            // one bone, weight scaled to 1
        {{2, 1}, {3, 1}, {4, 2}},                            // three
        {{1, 0.1}, {2, 0.2}, {3, 0.3}, {4, 0.4}, {5, 0.05}}, // five: the smallest is dropped
    };
    // The return value is an error text, so false means the binding worked.
    ASSERT_FALSE(bindWeights(mesh, slotBone, setup, weights));
    ASSERT_EQ(mesh.weights.size(), 3u);
    EXPECT_EQ(mesh.weights[0].size(), 1u);
    EXPECT_EQ(mesh.weights[2].size(), 4u);
    for (const auto& influences : mesh.weights) {
        double sum = 0;
        for (const auto& i : influences) sum += i.weight;
        // A sum other than 1 would pull the vertex towards the world origin or push it away, even
        // with no bone moved.
        EXPECT_NEAR(sum, 1, 1e-12);
    }
    // At the setup pose each vertex stays where it was.
    const auto placed = meshWorldVertices(mesh, nullptr, slotBone, setup);
    for (std::size_t v = 0; v < 3; ++v) {
        const Point expected = slotBone.apply(mesh.vertices[v].x, mesh.vertices[v].y);
        EXPECT_NEAR(placed[v].x, expected.x, 1e-9);
        EXPECT_NEAR(placed[v].y, expected.y, 1e-9);
    }
    // Bone 9 is not among the setup bones, and the next call gives a weight below zero. Both must
    // be refused, and the message counts vertices from 0, so "vertex 1" is the second list.
    EXPECT_TRUE(bindWeights(mesh, slotBone, setup, {{{1, 1}}, {{9, 1}}, {{1, 1}}})->find("vertex 1") != std::string::npos);
    EXPECT_TRUE(bindWeights(mesh, slotBone, setup, {{{1, 1}}, {{1, -1}}, {{1, 1}}})->find("vertex 1") != std::string::npos);
}

TEST(MeshWeights, AVertexMovesByTheWeightedSumOfItsBones) {
    // Two bones, the vertex bound half to each: it goes half way between
    // where each bone alone would carry it, as computeWorldVertices sums.
    MeshData mesh;
    mesh.vertices = {{0, 0}};
    // Each influence is a bone id, the vertex's place in that bone's own axes, and a weight. The
    // expected 2.5 can only come from these places, not from the (0, 0) in vertices, which a
    // weighted mesh does not draw from.
    mesh.weights = {{{1, 10, 0, 0.5}, {2, 0, 10, 0.5}}};
    std::vector<Bone> posed(2);
    posed[0].id = 1;
    posed[1].id = 2;
    posed[1]._wrot = 90;
    posed[1]._wx = 5;
    const BoneMatrices matrices(posed);
    const auto v = meshWorldVertices(mesh, nullptr, {}, matrices);
    // Bone 1 carries (10, 0) to (10, 0); bone 2, turned 90 degrees at (5, 0), carries (0, 10) to (-5, 0).
    EXPECT_NEAR(v[0].x, 2.5, 1e-9);
    EXPECT_NEAR(v[0].y, 0, 1e-9);
}

// Both ways of editing weights work on plain entry lists and return new ones, so the results can
// be chained: smoothing and subtracting start from what the adding brush gave.
TEST(MeshWeights, EditingOneBonesWeightSharesTheRestAndTheBrushFallsOff) {
    const std::vector<WeightEntry> entries{{1, 0.5}, {2, 0.3}, {3, 0.2}};
    const auto raised = withBoneWeight(entries, 1, 0.8);
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_NEAR(raised[0].weight, 0.8, 1e-12);
    EXPECT_NEAR(raised[1].weight, 0.12, 1e-12);  // 0.3 / 0.5 of the 0.2 left
    EXPECT_NEAR(raised[2].weight, 0.08, 1e-12);
    // A weight of 0 removes the entry instead of keeping it at zero, so it does not use up one of
    // the limited influences.
    const auto dropped = withBoneWeight(entries, 2, 0);
    EXPECT_EQ(dropped.size(), 2u);

    const std::vector<std::vector<WeightEntry>> all(3, std::vector<WeightEntry>{{1, 1}});
    const std::vector<Point> at{{0, 0}, {5, 0}, {20, 0}};
    // The arguments after the points are the brush's centre, its radius 10, the bone painted, the
    // mode and the amount. The three vertices lie at distances 0, 5 and 20: centre, half the
    // radius, and outside.
    const auto added = brushWeights(all, at, {0, 0}, 10, 2, WeightBrush::Add, 0.5);
    // A bone without an entry counts as weight 0, so the checks hold whether a brush leaves a zero
    // entry or drops it.
    const auto weightOf = [](const std::vector<WeightEntry>& e, BoneId b) {
        for (const auto& w : e)
            if (w.bone == b) return w.weight;
        return 0.0;
    };
    EXPECT_NEAR(weightOf(added[0], 2), 0.5, 1e-12);             // the centre takes the whole amount
    EXPECT_GT(weightOf(added[1], 2), 0);                         // inside the radius, less
    EXPECT_LT(weightOf(added[1], 2), 0.5);
    EXPECT_EQ(weightOf(added[2], 2), 0);                         // outside, nothing
    // The centre has the highest weight for bone 2 of the three vertices, so averaging with others
    // can only lower it.
    const auto smoothed = brushWeights(added, at, {0, 0}, 10, 2, WeightBrush::Smooth, 1);
    EXPECT_LT(weightOf(smoothed[0], 2), weightOf(added[0], 2));  // towards the mean
    // Taking 1 from a weight of 0.5 stops at 0 and does not go negative.
    const auto taken = brushWeights(added, at, {0, 0}, 10, 2, WeightBrush::Subtract, 1);
    EXPECT_EQ(weightOf(taken[0], 2), 0);
}

struct DragCase {
    const char* name;
    // World matrices of the two bones; a also serves as the slot's bone, which carries the
    // unweighted mesh.
    WorldMatrix a, b;
};

class MeshDrag : public ::testing::TestWithParam<DragCase> {};

// The drag is given in world units but the offsets are stored in bone axes, so deformMoved has to
// undo each bone's matrix. Comparing world positions before and after checks that round trip.
TEST_P(MeshDrag, DraggedVerticesMoveExactlyByTheDrag) {
    const auto& c = GetParam();
    std::vector<Bone> bones(2);
    bones[0].id = 1;
    bones[1].id = 2;
    // The matrices are handed over as they are, so the bones need only their ids and the cases can
    // use any turn and scale.
    const BoneMatrices matrices(bones, {c.a, c.b});
    MeshData unweighted;
    unweighted.vertices = {{1, 2}, {5, -3}};
    MeshData weighted = unweighted;
    // Vertex 0 is shared between both bones, vertex 1 belongs wholly to bone 2. The first
    // exercises the split of a drag over several influences.
    weighted.weights = {{{1, 1, 2, 0.3}, {2, -4, 1, 0.7}}, {{2, 5, -3, 1}}};
    for (const MeshData* mesh : {&unweighted, &weighted}) {
        // Starting from offsets that are not zero shows that a drag adds to an earlier deform. The
        // length comes from the mesh because a weighted one stores its offsets per influence, not
        // per vertex.
        const std::vector<double> earlier(mesh->deformLength(), 0.25);
        const auto before = meshWorldVertices(*mesh, &earlier, c.a, matrices);
        const Point move{3.5, -1.25};
        // The result is the complete new set of offsets, the earlier ones included: it is passed
        // on alone below, and vertex 1, which was not dragged, must still stand where its earlier
        // offset put it.
        const auto offsets = deformMoved(*mesh, &earlier, c.a, matrices, {{0, move}});
        const auto after = meshWorldVertices(*mesh, &offsets, c.a, matrices);
        EXPECT_NEAR(after[0].x - before[0].x, move.x, 1e-9) << (mesh->weighted() ? "weighted" : "unweighted");
        EXPECT_NEAR(after[0].y - before[0].y, move.y, 1e-9);
        EXPECT_NEAR(after[1].x, before[1].x, 1e-9);
        EXPECT_NEAR(after[1].y, before[1].y, 1e-9);
    }
}

// A pure turn, an uneven scale and a mirror: an inverse that merely turns back would pass the
// first and fail the other two.
INSTANTIATE_TEST_SUITE_P(Meshes, MeshDrag,
                         ::testing::Values(DragCase{"Turned", turned(90, 1, 1, 5, 5), turned(-30, 1, 1, 0, 2)},
                                           DragCase{"ScaledUnevenly", turned(20, 2, 0.5, 1, 1), turned(45, 0.3, 3, 0, 0)},
                                           DragCase{"Mirrored", turned(150, -1, 1, 0, 0), turned(10, 1, -2, 4, 4)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshTrace, TheOutlineFollowsTheOpaquePixelsWithinTheCountAndPadding) {
    // An L of opaque pixels in a 40 x 30 image.
    AlphaMask mask{40, 30, std::vector<std::uint8_t>(40 * 30, 0)};
    // The upright covers x 5 to 14 over all 20 rows. Below row 18 the foot adds x 15 to 34 over 6
    // rows, y 19 to 24.
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 35; ++x)
            if (x < 15 || y > 18) mask.alpha[static_cast<std::size_t>(y * 40 + x)] = 255;
    // The corner where the two bars meet is counted once: 200 + 120 = 320 pixels.
    const double opaque = 10 * 20 + 20 * 6;
    const auto outline = traceOutline(mask, 12, 0);
    ASSERT_GE(outline.size(), 6u);
    EXPECT_LE(outline.size(), 12u);
    // An exact match with the pixel count means the outline runs along the outer edges of the
    // pixels. Through their centres it would enclose less.
    EXPECT_NEAR(polygonArea(outline, outline.size()), opaque, 1e-9);  // the L's six corners are exact
    const auto padded = traceOutline(mask, 12, 2);
    // The L's border is 100 long, as long as that of its 30 by 20 box, so a padding of 2 adds
    // about 200. Asking for more than 180 leaves room for how corners are handled.
    EXPECT_GT(polygonArea(padded, padded.size()), opaque + 2 * 90);
    for (const Point& p : padded) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 40);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 30);
    }
    // The L needs six corners, so with a limit of four the shape has to give way, not the limit.
    const auto few = traceOutline(mask, 4, 0);
    EXPECT_LE(few.size(), 4u);
    // With no opaque pixel there is nothing to outline, and padding must not conjure up a shape.
    EXPECT_TRUE(traceOutline(AlphaMask{4, 4, std::vector<std::uint8_t>(16, 0)}, 8, 1).empty());
}

namespace {

// A small rig shared by the editing tests: an arm with a hand as its child, and a 40 by 20 image
// shown in a slot on the arm.
struct MeshDocument {
    Stores s;
    SlotId slot = 0;
    BoneId bone = 0, other = 0;

    MeshDocument() {
        Bone b;
        b.name = "arm";
        b.x = 50;
        b.y = 40;
        b.rotation = 30;
        // The arm is added first because the hand's parentId needs the id that the store gives
        // out.
        bone = s.skeleton.addBone(b).id;
        Bone o;
        o.name = "hand";
        o.parentId = bone;
        o.x = 60;
        other = s.skeleton.addBone(o).id;
        slot = s.slots.addSlot(bone, "sleeve").id;
        Attachment a;
        a.name = "sleeve";
        a.width = 40;
        a.height = 20;
        s.slots.addAttachment(slot, a);
        s.slots.setSlotAttachment(slot, std::string("sleeve"));
        // Cleared so that the first undo in a test takes back the test's own edit and not this
        // setup.
        s.history.clearHistory();
    }
    // Reads the live state, so what it returns changes with every edit, undo and redo. A test that
    // wants to compare with an earlier state must copy it first.
    const Attachment& attachment() const { return s.slots.state().attachments.front(); }
};

}  // namespace

TEST(MeshEditing, EveryEditIsOneUndoStepAndUndoRestoresTheAttachment) {
    MeshDocument d;
    // The lambda returns by value, which makes the copy that the comparison before and after an
    // edit needs.
    const auto kept = [&] { return d.attachment(); };
    struct Step {
        const char* name;
        // Gives an error text if the edit was refused, nothing if it went through.
        std::function<std::optional<std::string>(MeshDocument&)> edit;
    };
    // The order matters, as each edit builds on the mesh the one before it left. The edge needs
    // the two added vertices, tracing must find a weighted mesh to show that it drops the weights,
    // and the removal needs weights again to show that they survive it.
    const Step steps[] = {
        {"convert", [](MeshDocument& m) { return convertToMesh(m.s, m.slot, "sleeve"); }},
        {"add inside", [](MeshDocument& m) {
             // The middle between opposite corners 0 and 2 is the rectangle's centre. New vertices
             // are given in world coordinates, hence the detour over meshWorldVertices; the mesh
             // has no weights yet, so the slot's bone is enough and the list of bone matrices can
             // stay empty.
             const auto v = meshWorldVertices(*m.attachment().mesh, nullptr, worldMatrix(*m.s.skeleton.findBone(m.bone)), {});
             return addMeshVertex(m.s, m.slot, "sleeve", {(v[0].x + v[2].x) / 2, (v[0].y + v[2].y) / 2});
         }},
        {"add on the hull", [](MeshDocument& m) {
             const auto v = meshWorldVertices(*m.attachment().mesh, nullptr, worldMatrix(*m.s.skeleton.findBone(m.bone)), {});
             return addMeshVertex(m.s, m.slot, "sleeve", {(v[0].x + v[1].x) / 2 + 40, (v[0].y + v[1].y) / 2 - 40});
         }},
        {"edge", [](MeshDocument& m) { return addMeshEdge(m.s, m.slot, "sleeve", 5, 0); }},
        {"auto weights", [](MeshDocument& m) { return autoWeighMesh(m.s, m.slot, "sleeve", {m.bone, m.other}); }},
        {"trace", [](MeshDocument& m) {
             // A diamond of opaque pixels in a 40 x 20 image: a new hull of at most 8.
             AlphaMask mask{40, 20, std::vector<std::uint8_t>(800, 0)};
             // The division is between whole numbers and rounds down, so the diamond spans x 3 to
             // 37 and y 2 to 18 and stays clear of the image's border.
             for (int y = 0; y < 20; ++y)
                 for (int x = 0; x < 40; ++x)
                     if (std::abs(x - 20) / 2 + std::abs(y - 10) < 9) mask.alpha[static_cast<std::size_t>(y * 40 + x)] = 200;
             auto error = traceMesh(m.s, m.slot, "sleeve", mask, 8, 1);
             // The loop below sees only that the mesh changed. Turning a hull that is too large or
             // leftover weights into an error makes the step fail there with its own message.
             if (!error && (m.attachment().mesh->hull > 8 || m.attachment().mesh->weighted())) error = "not a traced hull";
             return error;
         }},
        {"re-add weights", [](MeshDocument& m) { return autoWeighMesh(m.s, m.slot, "sleeve", {m.bone, m.other}); }},
        {"remove", [](MeshDocument& m) { return removeMeshVertex(m.s, m.slot, "sleeve", 1); }},
    };
    for (const Step& step : steps) {
        const Attachment before = kept();
        const auto error = step.edit(d);
        ASSERT_FALSE(error) << step.name << ": " << *error;
        ASSERT_TRUE(d.attachment().mesh) << step.name;
        // Guards the undo check: an edit that did nothing would pass it trivially. For the
        // conversion there is no earlier mesh, so nothing is compared.
        EXPECT_FALSE(before.mesh && *before.mesh == *d.attachment().mesh) << step.name << " changed nothing";
        const Attachment after = kept();
        d.s.history.undo();
        EXPECT_EQ(d.attachment().type, before.type) << step.name;
        // The first comparison covers the conversion, where undoing leaves no mesh on either side;
        // the second compares contents once both exist.
        EXPECT_TRUE(d.attachment().mesh == before.mesh || (d.attachment().mesh && before.mesh && *d.attachment().mesh == *before.mesh))
            << step.name << " undone";
        // Besides checking redo, this puts the edit back so that the next step finds the mesh it
        // builds on.
        d.s.history.redo();
        ASSERT_TRUE(d.attachment().mesh && *d.attachment().mesh == *after.mesh) << step.name << " redone";
    }
    const MeshData& mesh = *d.attachment().mesh;
    EXPECT_LE(mesh.hull, 8);  // the traced hull, one vertex removed
    EXPECT_TRUE(mesh.weighted());
    // Adding, tracing and removing vertices must keep one texture coordinate per vertex.
    EXPECT_EQ(mesh.uvs.size(), mesh.vertices.size());
    // Bad edits change nothing and say why.
    EXPECT_TRUE(addMeshEdge(d.s, d.slot, "sleeve", 0, 99).has_value());
    EXPECT_TRUE(convertToMesh(d.s, d.slot, "sleeve").has_value());
    EXPECT_TRUE(removeMeshVertex(d.s, d.slot, "nothing", 0).has_value());
    EXPECT_EQ(*d.attachment().mesh, mesh);
}

// The same kind of drag that would reshape the mesh in setup is stored here as a key of a deform
// track at the current frame, so undoing it has to remove the key along with the movement.
TEST(MeshEditing, DraggingVerticesInAnimateModeKeysTheDeformWithAFalloff) {
    MeshDocument d;
    ASSERT_FALSE(convertToMesh(d.s, d.slot, "sleeve"));
    // The conversion comes before this call, so the mesh is made in the setup and only the drag
    // happens in animate mode.
    enterAnimateMode(d.s.skeleton, d.s.animation, d.s.editor);
    d.s.animation.setFrame(6);
    const auto before = currentMeshVertices(d.s, d.slot, "sleeve");
    const double side = distance(before[0], before[1]);
    // Only vertex 0 is dragged. The radius is one and a half times the side to vertex 1, which
    // puts that neighbour inside the falloff.
    ASSERT_FALSE(dragMeshVertices(d.s, d.slot, "sleeve", {0}, {4, 3}, side * 1.5));
    const auto after = currentMeshVertices(d.s, d.slot, "sleeve");
    EXPECT_NEAR(after[0].x - before[0].x, 4, 1e-9);
    EXPECT_NEAR(after[0].y - before[0].y, 3, 1e-9);
    const double near = distance(after[1], before[1]);
    EXPECT_GT(near, 0);  // within the radius: part of the drag
    // The drag (4, 3) is 5 long, so a neighbour that moved less than 5 received only a share of
    // it.
    EXPECT_LT(near, 5);
    // Deform tracks are found by the mesh's own id, not by the slot or the attachment name.
    const int id = d.attachment().mesh->id;
    ASSERT_TRUE(d.s.animation.state().tracks.find({TrackKind::MeshDeform, id}));
    d.s.history.undo();
    // The drag's key was the track's only one, so undo has to take away the whole track and not
    // leave an empty one.
    EXPECT_FALSE(d.s.animation.state().tracks.find({TrackKind::MeshDeform, id}));
    EXPECT_NEAR(currentMeshVertices(d.s, d.slot, "sleeve")[0].x, before[0].x, 1e-9);
}

TEST(MeshWeights, AutoWeightsFavourTheNearestBonesAndKeepFour) {
    // Six bones along x, 40 apart, each 30 long; vertices on the first, between
    // the first two, and far out.
    std::vector<Bone> bones(6);
    std::vector<const Bone*> chosen;
    // The vector has its full size before the loop, so the pointers collected in chosen stay
    // valid. The bones cover x 0 to 30, 40 to 70 and so on, with gaps of 10 between them.
    for (int i = 0; i < 6; ++i) {
        bones[static_cast<std::size_t>(i)].id = i + 1;
        bones[static_cast<std::size_t>(i)]._wx = 40.0 * i;
        bones[static_cast<std::size_t>(i)].length = 30;
        chosen.push_back(&bones[static_cast<std::size_t>(i)]);
    }
    MeshData mesh;
    mesh.vertices = {{10, 0}, {35, 0}, {100, 80}};
    const auto weights = autoWeights(mesh, WorldMatrix{}, chosen);
    ASSERT_EQ(weights.size(), 3u);
    const auto weightOf = [](const std::vector<WeightEntry>& e, BoneId b) {
        for (const auto& w : e)
            if (w.bone == b) return w.weight;
        return 0.0;
    };
    EXPECT_GT(weightOf(weights[0], 1), 0.99);  // on the first bone
    // The tolerance leaves room for the small shares of bones further off; the third starts at x =
    // 80, 45 away from this vertex.
    EXPECT_NEAR(weightOf(weights[1], 1), 0.5, 0.01);  // 5 from the first's tip and from the second's joint
    EXPECT_NEAR(weightOf(weights[1], 2), 0.5, 0.01);
    for (const auto& w : weights) {
        // All six bones are offered to each vertex, so the limit must cut some off, and the
        // remaining weights have to be scaled to sum to 1 again.
        EXPECT_LE(w.size(), kMaxInfluences);
        double sum = 0;
        for (const auto& e : w) sum += e.weight;
        EXPECT_NEAR(sum, 1, 1e-12);
    }
}
