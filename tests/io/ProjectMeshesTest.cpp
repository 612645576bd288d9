// Meshes in the project file: a mesh, its weights, a linked mesh and deform
// keys are read back as written, a project with a mesh is 1.3, and a broken
// mesh record is refused with the member named.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "io/ProjectFile.h"
#include "model/AttachmentSkins.h"
#include "model/MeshPose.h"
#include "model/Stores.h"

using namespace rigwell;
using nlohmann::json;

namespace {

// Fills the stores with the project that each test in this file starts from. Both bones must exist
// before the bind, and the sleeve goes in before torn, since the tests address them as attachments
// 0 and 1. It returns void because GoogleTest's ASSERT macros need that in the function that uses
// them.
void buildMeshProject(Stores& s) {
    Bone arm;
    arm.name = "arm";
    arm.rotation = 30;
    const BoneId armId = s.skeleton.addBone(arm).id;
    Bone hand;
    hand.name = "hand";
    hand.parentId = armId;
    hand.x = 50;
    const BoneId handId = s.skeleton.addBone(hand).id;
    const SlotId slot = s.slots.addSlot(armId, "sleeve").id;
    Attachment sleeve;
    sleeve.name = "sleeve";
    sleeve.type = "mesh";
    sleeve.width = 64;
    sleeve.height = 48;
    auto mesh = std::make_shared<MeshData>();
    mesh->id = 4;
    // Four corners of a 64 by 48 rectangle centred on the origin, then one inner point. That point
    // is vertex 4, and each triangle joins it to one side of the rectangle.
    mesh->vertices = {{-32, -24}, {32, -24}, {32, 24}, {-32, 24}, {0.125, -0.5}};
    mesh->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}};
    mesh->triangles = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    mesh->hull = 4;
    mesh->edges = {{0, 4}};
    // Taken after both bones are added, since the vertices are weighted to the hand as well as the
    // arm.
    const BoneMatrices setup(s.skeleton.state().bones);
    // A true result would be an error. There is one list per vertex, in vertex order, and the
    // weights in each add up to 1: vertex 4 is 0.3 arm and 0.7 hand.
    ASSERT_FALSE(bindWeights(*mesh, *setup.find(armId), setup,
                             {{{armId, 1}}, {{armId, 0.5}, {handId, 0.5}}, {{handId, 1}}, {{armId, 1}}, {{armId, 0.3}, {handId, 0.7}}}));
    sleeve.mesh = mesh;
    s.slots.addAttachment(slot, sleeve);
    Attachment torn;
    torn.name = "torn";
    torn.type = "linkedmesh";
    torn.width = 64;
    torn.height = 48;
    // Names its parent by attachment name and keeps deform keys of its own under id 5, the target
    // of the second track below.
    torn.link = std::make_shared<const MeshLink>(MeshLink{"sleeve", false, 5});
    s.slots.addAttachment(slot, torn);
    s.slots.setSlotAttachment(slot, std::string("sleeve"));
    Tracks tracks;
    Key a, b;
    // This key has the full length that the mesh reports after the bind, the other only two
    // numbers, so a short list has to survive saving too.
    a.value.setList(std::vector<double>(mesh->deformLength(), 1.5));
    a.setCurve(KeyCurve::bezier(0.25, 0, 0.75, 1));
    b.value.setList({-2, 3});
    // The first key is at frame 0 because saving moves the earliest key there; the frames stay put
    // and the tracks can be compared unshifted.
    tracks.set({TrackKind::MeshDeform, 4}, {{0, a}, {12, b}});
    tracks.set({TrackKind::MeshDeform, 5}, {{6, b}});
    s.animation.setAnimations({Animation{"animation", 24, tracks}}, 0);
}

}  // namespace

TEST(ProjectMeshes, AMeshItsWeightsALinkedMeshAndDeformKeysReadBackAsWritten) {
    Stores s;
    buildMeshProject(s);
    const std::string text = serializeProject(buildProjectDocument(s));
    EXPECT_EQ(json::parse(text)["version"], "1.3");
    auto read = readProjectText(text);
    ASSERT_TRUE(read) << read.error();
    const ProjectDocument& doc = read.value();
    ASSERT_EQ(doc.attachments->size(), 2u);
    const Attachment& mesh = doc.attachments->at(0);
    const Attachment& linked = doc.attachments->at(1);
    ASSERT_TRUE(mesh.mesh);
    // Compared through the pointers, value by value, since the document read back holds a mesh
    // object of its own.
    EXPECT_EQ(*mesh.mesh, *s.slots.state().attachments[0].mesh);
    ASSERT_TRUE(linked.link);
    EXPECT_EQ(*linked.link, *s.slots.state().attachments[1].link);
    EXPECT_FALSE(linked.mesh);
    ASSERT_EQ(doc.animations->size(), 1u);
    EXPECT_TRUE(doc.animations->at(0).tracks == s.animation.state().tracks);
    // Written again, the text is the same.
    EXPECT_EQ(serializeProject(doc), text);
}

// Each case spoils one member of a valid project and expects the error to contain that member's
// path. The cases count on the layout built above: attachment 0 is the sleeve, 1 is torn, and one
// deform track sits under mesh id 4. With five vertices, a triangle index of 5 is the first one
// out of range.
TEST(ProjectMeshes, ABrokenMeshIsRefusedWithTheMemberNamed) {
    Stores s;
    buildMeshProject(s);
    const json good = json::parse(serializeProject(buildProjectDocument(s)));
    struct Case {
        const char* where;
        std::function<void(json&)> spoil;
        const char* says;
    };
    const Case cases[] = {
        {"odd vertices", [](json& j) { j["attachments"][0]["mesh"]["vertices"].push_back(1); }, "attachments[0].mesh.vertices"},
        {"uvs short", [](json& j) { j["attachments"][0]["mesh"]["uvs"].erase(0); }, "attachments[0].mesh.uvs"},
        {"hull too big", [](json& j) { j["attachments"][0]["mesh"]["hull"] = 9; }, "attachments[0].mesh.hull"},
        {"no hull", [](json& j) { j["attachments"][0]["mesh"].erase("hull"); }, "attachments[0].mesh.hull"},
        {"triangle off", [](json& j) { j["attachments"][0]["mesh"]["triangles"][2] = 5; }, "attachments[0].mesh.triangles[2]"},
        {"edge off", [](json& j) { j["attachments"][0]["mesh"]["edges"][1] = -1; }, "attachments[0].mesh.edges[1]"},
        {"five influences",
         [](json& j) {
             auto& w = j["attachments"][0]["mesh"]["weights"][0];
             // Five groups of four numbers. The 0.2 that ends each group adds up to 1 over the
             // five, so the number of influences is what is wrong and not their sum.
             w = json::array({1, 0, 0, 0.2, 1, 0, 0, 0.2, 1, 0, 0, 0.2, 1, 0, 0, 0.2, 1, 0, 0, 0.2});
         },
         "attachments[0].mesh.weights[0]"},
        {"no geometry", [](json& j) { j["attachments"][0].erase("mesh"); }, "attachments[0].mesh"},
        {"no parent", [](json& j) { j["attachments"][1]["link"].erase("parent"); }, "attachments[1].link.parent"},
        {"parent's skin unknown", [](json& j) { j["attachments"][1]["link"]["skin"] = 3; }, "attachments[1].link.skin"},
        {"parent's skin by name", [](json& j) { j["attachments"][1]["link"]["skin"] = "leather"; },
         "attachments[1].link.skin"},
        {"parent's skin negative", [](json& j) { j["attachments"][1]["link"]["skin"] = -1; }, "attachments[1].link.skin"},
        {"offsets not numbers", [](json& j) { j["animations"][0]["meshes"]["4"]["deform"]["0"]["offsets"][0] = "x"; },
         "animations[0].meshes[\"4\"].deform[\"0\"].offsets[0]"},
        {"unknown mesh kind", [](json& j) { j["animations"][0]["meshes"]["4"]["bend"] = json::object(); },
         "animations[0].meshes[\"4\"].bend"},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so that one case's damage does not reach the next.
        json spoiled = good;
        c.spoil(spoiled);
        const auto read = readProjectText(spoiled.dump());
        ASSERT_FALSE(read) << c.where;
        EXPECT_NE(read.error().find(c.says), std::string::npos) << c.where << ": " << read.error();
    }
}

TEST(ProjectMeshes, ALinkedMeshNamesItsParentsSkinOnlyWhenItHasOne) {
    Stores s;
    buildMeshProject(s);
    // Without a skin named, the link is written as it always was.
    const json plain = json::parse(serializeProject(buildProjectDocument(s)));
    // nlohmann::json keeps object members sorted by name, so this list is alphabetical whatever
    // the order in the text. What counts is that skin is absent.
    std::vector<std::string> members;
    for (const auto& [name, value] : plain["attachments"][1]["link"].items()) members.push_back(name);
    EXPECT_EQ(members, (std::vector<std::string>{"id", "parent", "sharesDeform"}));

    // A linked mesh of one skin over a mesh of another, and one naming the default skin.
    const AttachmentSkinId winter = *newAttachmentSkin(s, "winter");
    const AttachmentSkinId summer = *newAttachmentSkin(s, "summer");
    const SlotId slot = s.slots.state().slots[0].id;
    // The copy keeps the name sleeve, so from here on only the skin tells a link which of the two
    // is meant.
    Attachment fur = s.slots.state().attachments[0];
    fur.skin = winter;
    // The copied attachment still points at the sleeve's mesh, so the geometry is copied before
    // the id becomes 8. Deform tracks are told apart by this id, and the two meshes must not share
    // one.
    fur.mesh = std::make_shared<const MeshData>([&] {
        MeshData m = *fur.mesh;
        m.id = 8;
        return m;
    }());
    s.slots.addAttachment(slot, fur);
    Attachment linen = s.slots.state().attachments[1];
    linen.skin = summer;
    linen.name = "sleeve";
    // Shares its parent's deform keys, so its own id stays 0 and meshSource below answers with
    // winter's 8.
    linen.link = std::make_shared<const MeshLink>(MeshLink{"sleeve", true, 0, winter});
    s.slots.addAttachment(slot, linen);
    Attachment silk = linen;
    silk.name = "torn";
    // Skin 0 names the default skin outright, which is kept distinct from naming none. With deform
    // id 9 of its own, this link does not use the parent's 4.
    silk.link = std::make_shared<const MeshLink>(MeshLink{"sleeve", false, 9, 0});
    s.slots.addAttachment(slot, silk);

    const std::string text = serializeProject(buildProjectDocument(s));
    auto read = readProjectText(text);
    ASSERT_TRUE(read) << read.error();
    // In the order they were added: sleeve, torn, fur, linen, silk.
    const auto& attachments = *read.value().attachments;
    ASSERT_EQ(attachments.size(), 5u);
    ASSERT_TRUE(attachments[3].link && attachments[4].link);
    EXPECT_EQ(attachments[3].link->skin, std::optional<int>(winter));
    EXPECT_EQ(attachments[4].link->skin, std::optional<int>(0));
    EXPECT_EQ(*attachments[3].link, *s.slots.state().attachments[3].link);
    EXPECT_EQ(serializeProject(read.value()), text);
    // Each finds its own parent: winter's mesh, and the default skin's.
    const Attachment* winterParent = linkParent(attachments[3], attachments);
    const Attachment* defaultParent = linkParent(attachments[4], attachments);
    ASSERT_TRUE(winterParent && defaultParent);
    EXPECT_EQ(winterParent->mesh->id, 8);
    EXPECT_EQ(defaultParent->mesh->id, 4);
    EXPECT_EQ(meshSource(attachments[3], attachments)->deformId, 8);
    EXPECT_EQ(meshSource(attachments[4], attachments)->deformId, 9);

    // Deleting the parent's skin leaves a file that still opens.
    deleteAttachmentSkin(s, winter);
    const auto after = readProjectText(serializeProject(buildProjectDocument(s)));
    ASSERT_TRUE(after) << after.error();
    // Collected in attachment order: torn, which never named a skin, then linen and silk.
    std::vector<std::optional<int>> linkSkins;
    for (const Attachment& a : *after.value().attachments)
        if (a.link) linkSkins.push_back(a.link->skin);
    // The sleeve's link lost the skin it named; the other kept the default skin.
    EXPECT_EQ(linkSkins, (std::vector<std::optional<int>>{std::nullopt, std::nullopt, 0}));
}
