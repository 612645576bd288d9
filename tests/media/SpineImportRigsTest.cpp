// IK constraints and meshes of a Spine skeleton the project cannot hold as
// the runtime plays them: each is listed by kind and place, the rest of the
// skeleton comes in.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/SpineImport.h"

namespace rigwell {
namespace {

// Three bones in a chain, a slot on the middle one with a mesh "m" and a
// region "r"; `extra` adds members to the skeleton (before its own, so in
// place of them), `attachments` adds to the slot's.
std::string rig(const std::string& extra, const std::string& attachments = "") {
    // The joining comma is written only when `extra` holds something, since a stray one would make
    // the text invalid JSON. `extra` must therefore be whole members without a trailing comma,
    // such as a complete "ik" array.
    return "{" + extra + (extra.empty() ? "" : ", ") +
           R"("bones": [{"name": "root"}, {"name": "a", "parent": "root"}, {"name": "b", "parent": "a"},
                        {"name": "c", "parent": "b"}],
              "slots": [{"name": "s", "bone": "a"}],
              "skins": [{"name": "default", "attachments": {"s": {)" +
           attachments + (attachments.empty() ? "" : ", ") +
           R"("m": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "hull": 3,
                    "vertices": [0, 0, 4, 0, 4, 4]},
              "r": {"width": 4, "height": 4}}}}]})";
}

// One row of the table. `kind` and `name` are searched for as substrings of a note, so they need
// to be long enough to fit just the note that is meant; the two counts show that the rest of the
// skeleton survived.
struct Listed {
    const char* what;
    std::string skeleton;
    std::string kind;  // words of the note's kind
    std::string name;  // its place
    // 1 for the rows built on kChain, whose first constraint is valid, and 0 for the rows without
    // an "ik" member.
    std::size_t constraints;  // IK constraints imported
    // "m" and "r" make 2. It is 3 where an added linked mesh can itself be held, as "l1" and
    // "shared" can.
    std::size_t attachments;  // attachments imported
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Listed. Without it a failing row would be printed as raw bytes.
void PrintTo(const Listed& c, std::ostream* os) { *os << c.what; }

class SpineImportRigsListed : public ::testing::TestWithParam<Listed> {};

TEST_P(SpineImportRigsListed, IsListedByKindAndPlaceAndLeftOut) {
    const Listed& c = GetParam();
    auto read = readSpineSkeletonJson(c.skeleton);
    // A part the project cannot hold must not fail the whole read, so an error here fails the row,
    // and stopping keeps value() from being called on a failed result.
    ASSERT_TRUE(read) << read.error();
    const SpineSkeletonImport& import = read.value();
    std::string notes;
    bool found = false;
    // Both lists are searched, so a row does not settle whether its note lands in `unsupported` or
    // in `moved`.
    for (const auto* list : {&import.unsupported, &import.moved})
        for (const SpineImportNote& n : *list) {
            notes += n.kind + " | " + n.name + "\n";
            // Kind and place must match within the same note; two notes that each match one half
            // do not count. The loop runs on after a match so that `notes` holds the full list for
            // the failure messages.
            found = found || (n.kind.find(c.kind) != std::string::npos && n.name.find(c.name) != std::string::npos);
        }
    EXPECT_TRUE(found) << c.kind << " | " << c.name << "\nin:\n" << notes;
    // A document without IK constraints may have no list at all, which counts as zero here.
    EXPECT_EQ(import.document.ik ? import.document.ik->size() : 0u, c.constraints) << notes;
    EXPECT_EQ(import.document.attachments->size(), c.attachments) << notes;
}

// Leaves the "ik" array open: a row appends its own constraint and closes the bracket. That puts
// the constraint under test at index 1, hence the "ik[1]" places, while "k" at index 0 is valid
// and must still come in. "k" gives no order, which reads as 0.
const std::string kChain = R"("ik": [{"name": "k", "bones": ["a", "b"], "target": "root"}, )";

// Each row breaks one rule and keeps the rest valid. "twin" gives no order, so it repeats the 0 of
// "k"; "late" asks for 5 where two constraints leave only 0 and 1. In "five", vertex 2 lists bones
// 0, 1, 2, 3 and 1 again, so influences are counted, not distinct bones. In "less", the weights
// 1.5 and -0.5 still add up to 1, so the sign alone is the cause. For "shared" only the keys are
// dropped and the linked mesh itself comes in.
INSTANTIATE_TEST_SUITE_P(
    Table, SpineImportRigsListed,
    ::testing::Values(
        Listed{"a chain of three bones", rig(kChain + R"({"name": "long", "order": 1, "bones": ["a", "b", "c"], "target": "root"}])"),
               "editor cannot hold (an IK constraint holds one bone or two", "ik[1] \"long\"", 1, 2},
        Listed{"a target in its own chain", rig(kChain + R"({"name": "self", "order": 1, "bones": ["b"], "target": "c"}])"),
               "target must be neither in its chain nor below it", "ik[1] \"self\"", 1, 2},
        Listed{"a one-bone chain on the root", rig(kChain + R"({"name": "top", "order": 1, "bones": ["root"], "target": "c"}])"),
               "needs a bone with a parent", "ik[1] \"top\"", 1, 2},
        Listed{"a second bone that is not a child", rig(kChain + R"({"name": "gap", "order": 1, "bones": ["a", "c"], "target": "root"}])"),
               "direct child", "ik[1] \"gap\"", 1, 2},
        Listed{"an order past every constraint", rig(kChain + R"({"name": "late", "order": 5, "bones": ["b"], "target": "root"}])"),
               "never applies (its order 5 lies past", "ik[1] \"late\"", 1, 2},
        Listed{"an order another has", rig(kChain + R"({"name": "twin", "bones": ["b"], "target": "root"}])"),
               "never applies (its order 0 repeats", "ik[1] \"twin\"", 1, 2},
        Listed{"a constraint of a skin", rig(kChain + R"({"name": "worn", "order": 1, "skin": true, "bones": ["b"], "target": "root"}])"),
               "IK constraint of a skin", "ik[1] \"worn\"", 1, 2},
        Listed{"keys of a constraint left out",
               rig(kChain + R"({"name": "twin", "bones": ["b"], "target": "root"}], "animations": {"run": {"ik": {"twin": [{"mix": 0}]}}})"),
               "ik timeline of a constraint left out", "animations.run.ik.twin", 1, 2},
        Listed{"a vertex of five bones",
               rig("", R"("five": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "hull": 3,
                         "vertices": [1, 1, 0, 0, 1, 1, 1, 4, 0, 1,
                                      5, 0, 4, 4, 0.2, 1, 4, 4, 0.2, 2, 4, 4, 0.2, 3, 4, 4, 0.2, 1, 4, 4, 0.2]})"),
               "mesh the editor cannot hold (vertex 2 follows 5 bones", "attachments.s.five", 0, 2},
        Listed{"a negative weight",
               rig("", R"("less": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "hull": 3,
                         "vertices": [1, 1, 0, 0, 1, 1, 1, 4, 0, 1, 2, 1, 4, 4, 1.5, 2, 4, 4, -0.5]})"),
               "vertex 2 has a negative weight", "attachments.s.less", 0, 2},
        Listed{"a mesh without a hull",
               rig("", R"("open": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 4, 0, 4, 4]})"),
               "fewer than 3 vertices", "attachments.s.open", 0, 2},
        Listed{"a linked mesh of a linked mesh",
               rig("", R"("l1": {"type": "linkedmesh", "parent": "m"}, "l2": {"type": "linkedmesh", "parent": "l1"})"),
               "linked mesh of a linked mesh", "attachments.s.l2", 0, 3},
        Listed{"deform keys of a linked mesh that follows its parent's",
               rig(R"("animations": {"run": {"attachments": {"default": {"s": {"shared": {"deform": [{"vertices": [1]}]}}}}}})",
                   R"("shared": {"type": "linkedmesh", "parent": "m"})"),
               "runtime never plays", "animations.run.attachments.default.s.shared.deform", 0, 3},
        Listed{"deform keys in the 3.x place",
               rig(R"("animations": {"run": {"deform": {"default": {"s": {"m": [{"vertices": [1]}]}}}}})"),
               "deform timeline", "animations.run.deform", 0, 2}),
    [](const ::testing::TestParamInfo<Listed>& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name and requires
        // names to be unique, so two descriptions must not differ in punctuation alone. "a chain
        // of three bones" becomes "a_chain_of_three_bones".
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The imported meshes in the editor's terms: y turned down, edges as vertex
// pairs, each influence on its bone, deform offsets placed from their offset
// with y turned down, the deform curve's values a share of the way.
TEST(SpineImportRigs, MeshesAndDeformKeysTakeTheEditorsAxes) {
    auto read = readSpineSkeletonJson(R"({
      "bones": [{"name": "root"}, {"name": "a", "parent": "root", "x": 10, "rotation": 90}],
      "slots": [{"name": "s", "bone": "a", "attachment": "m"}, {"name": "t", "bone": "root"}],
      "skins": [{"name": "default", "attachments": {
        "s": {"m": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "hull": 3, "edges": [0, 4],
                    "vertices": [1, 2, 3, 4, 5, 6]},
              "own": {"type": "linkedmesh", "parent": "m", "timelines": false}},
        "t": {"w": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "hull": 3,
                    "vertices": [1, 1, 2, 3, 1, 2, 0, 5, 7, 0.25, 1, 1, 2, 0.75, 1, 0, 0, 0, 1]}}}}],
      "animations": {"run": {"attachments": {"default": {
        "s": {"m": {"deform": [{"offset": 1, "vertices": [1, 2, 3], "curve": [0.25, 0.1, 0.75, 1.2]}, {"time": 1}]},
              "own": {"deform": [{"vertices": [9, 9]}]}}}}}}
    })");
    ASSERT_TRUE(read) << read.error();
    const auto& attachments = *read.value().document.attachments;
    // The checks below index by import order: "m", "own", then "w" from the second slot.
    ASSERT_EQ(attachments.size(), 3u);
    const MeshData& m = *attachments[0].mesh;
    EXPECT_EQ(m.vertices, (std::vector<Point>{{1, -2}, {3, -4}, {5, -6}}));
    // The file's edge numbers are offsets into the flat x, y list, two per vertex: 0 and 4 halve
    // to vertices 0 and 2.
    EXPECT_EQ(m.edges, (std::vector<std::array<int, 2>>{{0, 2}}));
    ASSERT_TRUE(attachments[1].link);
    EXPECT_EQ(attachments[1].link->parent, "m");
    EXPECT_FALSE(attachments[1].link->sharesDeform);
    // Deform tracks are looked up by mesh id, so a linked mesh with keys of its own needs an id
    // distinct from its parent's; otherwise the two sets of keys would meet in one track.
    EXPECT_NE(attachments[1].link->id, m.id);
    const MeshData& w = *attachments[2].mesh;
    ASSERT_EQ(w.weights.size(), 3u);
    // Read from the run 2, 0, 5, 7, 0.25, 1, 1, 2, 0.75: a count, then bone, x, y and weight for
    // each influence. Bones 0 and 1 of the file have the ids 1 and 2 in the document, and y
    // changes sign.
    EXPECT_EQ(w.weights[1], (std::vector<MeshInfluence>{{1, 5, -7, 0.25}, {2, 1, -2, 0.75}}));
    // The weighted vertices' setup places on the root (the slot's bone):
    // bone "a" lies 10 along, turned a quarter counter-clockwise with y up.
    const std::vector<Point> setup = {{7, -2}, {0.25 * 5 + 0.75 * 8, 0.25 * -7 + 0.75 * -1}, {0, 0}};
    // Vertex 0 lies at (2, 3) on "a": the quarter turn gives (-3, 2), the bone's place (7, 2), and
    // y down (7, -2). Vertex 1 blends (5, -7) and (8, -1) by 0.25 and 0.75 into (7.25, -2.5).
    ASSERT_EQ(w.vertices.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Compared with a tolerance because the rotation and the weighting are floating-point
        // sums.
        EXPECT_NEAR(w.vertices[i].x, setup[i].x, 1e-9) << i;
        EXPECT_NEAR(w.vertices[i].y, setup[i].y, 1e-9) << i;
    }

    const Tracks& tracks = (*read.value().document.animations)[0].tracks;
    const TrackKeys* deform = tracks.find({TrackKind::MeshDeform, m.id});
    ASSERT_TRUE(deform);
    ASSERT_EQ(deform->size(), 2u);
    // Offset 1 starts at the y of vertex 0, so 1, 2, 3 fill places 1 to 3 of six and the others
    // are zero. The sign follows the place in the whole list, not in the key's own: the odd
    // places, 1 and 3, are y and are negated.
    EXPECT_EQ(deform->begin()->second.value.list(), (std::vector<double>{0, -1, 2, -3, 0, 0}));
    const KeyCurve& curve = deform->begin()->second.curve(0);
    EXPECT_EQ(curve.kind, KeyCurve::Kind::Bezier);
    // The keys lie at 0 and 1 second, so the curve's times are already shares of the span. The 1.2
    // overshoots the end value and must not be clamped to 1.
    EXPECT_DOUBLE_EQ(curve.x1, 0.25);
    EXPECT_DOUBLE_EQ(curve.y1, 0.1);
    EXPECT_DOUBLE_EQ(curve.y2, 1.2);
    // The key at 1 second gives no vertices and comes in as an empty list, not as six zeros.
    EXPECT_TRUE(deform->rbegin()->second.value.list().empty());
    const TrackKeys* own = tracks.find({TrackKind::MeshDeform, attachments[1].link->id});
    ASSERT_TRUE(own);
    // Without an offset the values start at place 0, and the list is filled up to two numbers for
    // each of the parent's three vertices.
    EXPECT_EQ(own->begin()->second.value.list(), (std::vector<double>{9, -9, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace rigwell
