// Linked meshes whose parents belong to another skin (a named one or the
// default skin), sharing the parent's deform keys or keeping their own, on a
// turned bone scaled unevenly and on a weighted mesh: saved to a project file,
// exported by `rigwell-cli export-spine` and played by the real Spine 4.1
// runtime in each skin against `rigwell-cli pose --skin` at every frame.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "cli/CliExport.h"
#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "io/ProjectFile.h"
#include "model/AttachmentSkins.h"
#include "model/MeshPose.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"
#include "support/TestKeys.h"

using namespace rigwell;
using nlohmann::json;

namespace {

using rigwell::testing::deformKey;

// Builds one rig in memory whose three slots are resolved differently by three skins, exports it
// once, and checks the result from two sides. buildRig fills the stores; the test then asks the
// command line for one pose per skin and plays each against both skeleton files, so two separate
// evaluations must agree. The poses are kept and compared with each other through vertices and
// largestGap, to show that shared and separate deform keys have the effect they should. Last, a
// deliberately altered pose must show up as a large difference in the same playback.
constexpr int kFrames = 24;

// A hexagon around (cx, cy) with a vertex inside, fanned from it.
MeshData hexagon(int id, double radius, double cx, double cy) {
    // The rim comes first and the inner vertex last, at index 6, which both hull and the triangles
    // rely on. With radius 8 around (5, -3) the first vertex is (13, -3) and the inner one (6,
    // -2), a little off the centre. The modulo closes the fan: the last triangle is {5, 0, 6}.
    MeshData mesh;
    mesh.id = id;
    for (int i = 0; i < 6; ++i) {
        const double a = i * std::numbers::pi / 3;
        mesh.vertices.push_back({radius * std::cos(a) + cx, radius * std::sin(a) + cy});
        mesh.uvs.push_back({0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a)});
    }
    mesh.vertices.push_back({cx + 1, cy + 1});
    mesh.uvs.push_back({0.55, 0.55});
    mesh.hull = 6;
    for (int i = 0; i < 6; ++i) mesh.triangles.push_back({i, (i + 1) % 6, 6});
    return mesh;
}

Attachment imageOf(const std::string& name, const std::string& type, AttachmentSkinId skin, const QColor& colour) {
    Attachment a;
    a.name = name;
    a.type = type;
    a.skin = skin;
    // The skin id keeps the paths apart, since attachments of different skins share a name here:
    // the default skin's glove gets "glove-0.png".
    a.imagePath = name + "-" + std::to_string(skin) + ".png";
    a.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(16, 12, colour));
    a.width = 16;
    a.height = 12;
    return a;
}

Attachment meshOf(const std::string& name, AttachmentSkinId skin, MeshData mesh, const QColor& colour) {
    Attachment a = imageOf(name, "mesh", skin, colour);
    a.mesh = std::make_shared<const MeshData>(std::move(mesh));
    return a;
}

Attachment linkedOf(const std::string& name, AttachmentSkinId skin, MeshLink link, const QColor& colour) {
    Attachment a = imageOf(name, "linkedmesh", skin, colour);
    // Only the link is set. The attachment gets no geometry of its own, so what it shows has to
    // come from the parent the link names.
    a.link = std::make_shared<const MeshLink>(std::move(link));
    return a;
}

Key turn(double degrees, KeyCurve curve = {}) {
    Key k;
    k.value.numbers[0] = degrees;
    k.setCurve(curve);
    return k;
}

// The mesh ids address the deform tracks, so they must stay distinct. Silk's glove and leather's
// sleeve have no id here because they share their parent's keys.
struct Rig {
    AttachmentSkinId leather = 0, silk = 0;
    int defaultGlove = 1, leatherGlove = 2, sleeve = 3, silkSleeve = 4, cloak = 5, leatherCloak = 6;
};

// Three slots, each with a placeholder every skin resolves its own way:
//   glove (on a turned bone scaled 1.25 x 0.6): a mesh in the default skin,
//     another mesh in leather, and in silk a link to leather's, sharing its keys;
//   sleeve (on a turned bone): a mesh in the default skin; leather links to it
//     sharing its keys, silk links to it with keys of its own;
//   cloak (weighted to three bones): a mesh in the default skin; leather
//     links to it with keys of its own, silk shows the default's.
Rig buildRig(Stores& stores) {
    Rig rig;
    Bone root;
    root.name = "root";
    root.x = 100;
    root.y = 50;
    root.rotation = 10;
    const BoneId rootId = stores.skeleton.addBone(root).id;
    Bone arm;
    arm.name = "arm";
    arm.parentId = rootId;
    arm.x = 60;
    arm.rotation = 30;
    const BoneId armId = stores.skeleton.addBone(arm).id;
    Bone tip;
    tip.name = "tip";
    tip.parentId = armId;
    tip.x = 40;
    tip.y = -10;
    tip.rotation = -15;
    tip.scaleX = 1.25;
    tip.scaleY = 0.6;
    const BoneId tipId = stores.skeleton.addBone(tip).id;

    rig.leather = *newAttachmentSkin(stores, "leather");
    rig.silk = *newAttachmentSkin(stores, "silk");
    showAttachmentSkin(stores, 0);

    const SlotId glove = stores.slots.addSlot(tipId, "glove").id;
    const SlotId sleeve = stores.slots.addSlot(armId, "sleeve").id;
    const SlotId cloak = stores.slots.addSlot(rootId, "cloak").id;
    // Takes the attachment by value, so the slot id can be filled in on the copy before it is
    // stored.
    const auto add = [&](SlotId slot, Attachment a) {
        a.slotId = slot;
        stores.slots.addAttachment(slot, a);
    };
    add(glove, meshOf("glove", 0, hexagon(rig.defaultGlove, 8, 5, -3), QColor(40, 160, 90)));
    add(glove, meshOf("glove", rig.leather, hexagon(rig.leatherGlove, 11, -2, 4), QColor(120, 80, 40)));
    // The last value is the parent's skin: leather, not the default, although both hold a mesh
    // called "glove". The 0 before it stands where links with keys of their own give their mesh
    // id.
    add(glove, linkedOf("glove", rig.silk, MeshLink{"glove", true, 0, rig.leather}, QColor(220, 220, 250)));
    add(sleeve, meshOf("sleeve", 0, hexagon(rig.sleeve, 12, 5, -3), QColor(200, 30, 30)));
    add(sleeve, linkedOf("sleeve", rig.leather, MeshLink{"sleeve", true, 0, 0}, QColor(90, 60, 30)));
    add(sleeve, linkedOf("sleeve", rig.silk, MeshLink{"sleeve", false, rig.silkSleeve, 0}, QColor(250, 200, 250)));

    MeshData cape = hexagon(rig.cloak, 40, 5, -3);
    // One list per vertex in hexagon's order, the inner vertex last. The seven lists use one to
    // three bones each, and the shares in every list add up to 1.
    const std::vector<std::vector<WeightEntry>> weights = {
        {{rootId, 1}},
        {{rootId, 0.5}, {armId, 0.5}},
        {{rootId, 0.2}, {armId, 0.3}, {tipId, 0.5}},
        {{armId, 1}},
        {{tipId, 0.7}, {rootId, 0.3}},
        {{rootId, 0.4}, {tipId, 0.6}},
        {{rootId, 0.25}, {armId, 0.25}, {tipId, 0.5}},
    };
    // Taken after all three bones exist, because the weights name each of them. The root's matrix
    // is the one passed for the mesh, as the cloak's slot hangs on the root.
    const BoneMatrices setup(stores.skeleton.state().bones);
    const auto error = bindWeights(cape, *setup.find(rootId), setup, weights);
    EXPECT_FALSE(error) << *error;
    // Read before the mesh is moved into its attachment on the next line; the cloak's deform keys
    // below need this length.
    const std::size_t capeLength = cape.deformLength();
    add(cloak, meshOf("cloak", 0, std::move(cape), QColor(30, 30, 200)));
    add(cloak, linkedOf("cloak", rig.leather, MeshLink{"cloak", false, rig.leatherCloak, 0}, QColor(60, 60, 60)));
    // Slots are set by placeholder name, so one setting serves every skin. Silk has no "cloak" of
    // its own and falls back to the default skin's mesh.
    stores.slots.setSlotAttachment(glove, "glove");
    stores.slots.setSlotAttachment(sleeve, "sleeve");
    stores.slots.setSlotAttachment(cloak, "cloak");

    Tracks tracks;
    const KeyCurve ease = KeyCurve::bezier(0.42, 0, 0.58, 1);
    // Each bone's first key repeats its setup rotation: 10, 30 and -15 degrees. The tip's keys run
    // only from frame 3 to 17, so the frames before the first key and after the last are compared
    // too.
    tracks.set({TrackKind::BoneRotate, rootId}, {{0, turn(10, ease)}, {20, turn(100)}});
    tracks.set({TrackKind::BoneRotate, armId}, {{0, turn(30)}, {12, turn(-60)}, {23, turn(45)}});
    tracks.set({TrackKind::BoneRotate, tipId}, {{3, turn(-15, KeyCurve::bezier(0.2, 0.6, 0.5, 1.3))}, {17, turn(70)}});
    // Seven vertices with an x and a y each.
    const std::size_t hexLength = 14;
    tracks.set({TrackKind::MeshDeform, rig.defaultGlove}, {{0, deformKey(hexLength, 2, ease)}, {20, deformKey(hexLength, -3)}});
    tracks.set({TrackKind::MeshDeform, rig.leatherGlove},
               {{2, deformKey(hexLength, -1.5, KeyCurve::bezier(0.25, 0, 0.2, 1.4))}, {18, deformKey(hexLength, 2.5)}});
    tracks.set({TrackKind::MeshDeform, rig.sleeve},
               {{0, deformKey(hexLength, 0, KeyCurve::bezier(0.6, 0.1, 0.4, 0.9))}, {10, deformKey(hexLength, 2)},
                {22, deformKey(hexLength, -1)}});
    // The stepped key holds its shape from frame 16 until the key at 21, while the default's
    // sleeve keeps moving through those frames.
    tracks.set({TrackKind::MeshDeform, rig.silkSleeve},
               {{4, deformKey(hexLength, 3, ease)}, {16, deformKey(hexLength, -2, KeyCurve::stepped())}, {21, deformKey(hexLength, 1)}});
    tracks.set({TrackKind::MeshDeform, rig.cloak}, {{2, deformKey(capeLength, 3, ease)}, {18, deformKey(capeLength, -2)}});
    tracks.set({TrackKind::MeshDeform, rig.leatherCloak},
               {{0, deformKey(capeLength, -2.5, KeyCurve::bezier(0.3, 0.2, 0.6, 1.2))}, {23, deformKey(capeLength, 1.5)}});
    stores.animation.setAnimations({Animation{"wave", kFrames, tracks}}, 0);
    return rig;
}

json vertices(const json& pose, int frame, const std::string& slot) {
    for (const json& s : pose["frames"][frame]["slots"])
        if (s["name"] == slot) return s["vertices"];
    // Records the failure without stopping the test. The null returned here is empty, so
    // largestGap answers it with 1e9.
    ADD_FAILURE() << "no slot " << slot << " at frame " << frame;
    return {};
}

// Compares number by number, so the result is the largest difference in one coordinate, not a
// distance: (0, 0) against (3, 4) gives 4. Lists that are empty or differ in length give 1e9,
// which fails the closeness checks.
double largestGap(const json& a, const json& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double gap = 0;
    for (std::size_t i = 0; i < a.size(); ++i) gap = std::max(gap, std::abs(a[i].get<double>() - b[i].get<double>()));
    return gap;
}

}  // namespace

TEST(LinkedMeshSkinsRuntime, LinkedMeshesOfEverySkinAgreeWithTheRuntimeAtEveryFrame) {
    Stores stores;
    buildRig(stores);
    QTemporaryDir dir;
    const QString project = dir.filePath("skins.json");
    const QString package = dir.filePath("skins.zip");
    // Both forms are needed, since the loop below loads skeleton.json and skeleton.skel from this
    // one package.
    const CliExport exported = exportProject(stores, project, package, {"--format", "both"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const QByteArray bytes = exported.package;

    std::map<std::string, json> poses;
    for (const char* skin : {"default", "leather", "silk"}) {
        SCOPED_TRACE(skin);
        const CliRun pose = runCli({"pose", project, "--skin", skin});
        ASSERT_EQ(pose.exitCode, 0) << pose.err;
        poses[skin] = json::parse(pose.out);
        // Read by the runtime's JSON loader and by its binary one.
        for (const char* skeleton : {"skeleton.json", "skeleton.skel"}) {
            SCOPED_TRACE(skeleton);
            const json result = rigwell::testing::playInRuntime(bytes, {{"animations", {poses[skin]}}}, skeleton);
            // Stops the test here, because the lines below index into the result.
            ASSERT_FALSE(result.is_null());
            std::cout << skin << ", " << skeleton << ": " << result["frames"] << " frames, " << result["meshes"]
                      << " meshes, largest vertex difference " << result["maxMeshVertexBySlot"] << "\n";
            EXPECT_EQ(result["frames"], kFrames);
            // Three slots in 24 frames make 72 meshes. Without this count, a playback that
            // compared nothing could pass the checks on mismatches.
            EXPECT_EQ(result["meshes"], 3 * kFrames);
            EXPECT_TRUE(result["meshLengthMismatches"].empty()) << result["meshLengthMismatches"].dump();
            EXPECT_TRUE(result["attachmentMismatches"].empty()) << result["attachmentMismatches"].dump();
            EXPECT_TRUE(result["skinMismatches"].empty()) << result["skinMismatches"].dump();
            for (const char* slot : {"glove", "sleeve", "cloak"}) {
                ASSERT_TRUE(result["maxMeshVertexBySlot"].contains(slot)) << slot;
                // The tolerance covers two separate evaluations of the same pose. The comparisons
                // between skins further down use 1e-9, as both sides there come from the same pose
                // command.
                EXPECT_LT(result["maxMeshVertexBySlot"][slot].get<double>(), 0.05) << slot;
            }
        }
    }

    // Silk's glove is leather's, geometry and keys; leather's sleeve the
    // default's; silk's sleeve and leather's cloak move on keys of their own.
    double silkFromLeather = 0, leatherFromDefault = 0, silkSleeveApart = 0, leatherCloakApart = 0, glovesApart = 0;
    // Keeps the largest gap over the whole animation. An upper limit therefore holds for every
    // frame, while a lower limit needs only one frame in which the skins part.
    for (int frame = 0; frame < kFrames; ++frame) {
        silkFromLeather = std::max(silkFromLeather, largestGap(vertices(poses["silk"], frame, "glove"),
                                                               vertices(poses["leather"], frame, "glove")));
        leatherFromDefault = std::max(leatherFromDefault, largestGap(vertices(poses["leather"], frame, "sleeve"),
                                                                     vertices(poses["default"], frame, "sleeve")));
        silkSleeveApart = std::max(silkSleeveApart, largestGap(vertices(poses["silk"], frame, "sleeve"),
                                                               vertices(poses["default"], frame, "sleeve")));
        leatherCloakApart = std::max(leatherCloakApart, largestGap(vertices(poses["leather"], frame, "cloak"),
                                                                   vertices(poses["default"], frame, "cloak")));
        glovesApart = std::max(glovesApart, largestGap(vertices(poses["silk"], frame, "glove"),
                                                       vertices(poses["default"], frame, "glove")));
    }
    EXPECT_LT(silkFromLeather, 1e-9);
    EXPECT_LT(leatherFromDefault, 1e-9);
    EXPECT_GT(silkSleeveApart, 1.0);
    EXPECT_GT(leatherCloakApart, 1.0);
    // Keeps the first check meaningful: if silk and leather both showed the default's glove, they
    // would still agree with each other, but this gap would be 0.
    EXPECT_GT(glovesApart, 1.0);

    // A silk pose whose glove took the default skin's mesh is caught.
    json wrong = poses["silk"];
    // Changes a copy, and only the glove's positions. Both glove meshes have seven vertices, so
    // the list keeps its length and the difference must show in the positions, by more than twenty
    // times the 0.05 allowed above.
    for (int frame = 0; frame < kFrames; ++frame)
        for (json& slot : wrong["frames"][frame]["slots"])
            if (slot["name"] == "glove") slot["vertices"] = vertices(poses["default"], frame, "glove");
    const json caught = rigwell::testing::playInRuntime(bytes, {{"animations", {wrong}}});
    ASSERT_FALSE(caught.is_null());
    EXPECT_GT(caught["maxMeshVertexBySlot"]["glove"].get<double>(), 1.0);
}
