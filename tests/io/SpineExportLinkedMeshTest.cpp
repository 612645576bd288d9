// A linked mesh in the Spine package: its parent's skin named when it is not
// the default one, and a link the runtime could not resolve refused with the
// attachment, slot and skin named.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "io/SpineExport.h"
#include "io/JsonWriter.h"
#include "io/ProjectFile.h"
#include "model/AttachmentSkins.h"
#include "model/Stores.h"

using namespace rigwell;
using nlohmann::json;

namespace {

// A slot "arm" with the default skin's mesh "sleeve" and skin "winter"'s mesh
// "fur", a region "patch" in winter, and a linked mesh "torn" of winter
// linking as told.
ProjectDocument withLink(const MeshLink& link) {
    Stores stores;
    const BoneId bone = stores.skeleton.addBone(Bone{}).id;
    const SlotId slot = stores.slots.addSlot(bone, "arm").id;
    const AttachmentSkinId winter = *newAttachmentSkin(stores, "winter");
    // Only builds the attachment. A mesh or link is put in afterwards, before the store is given
    // it.
    const auto add = [&](const char* name, const char* type, AttachmentSkinId skin) {
        Attachment a;
        a.name = name;
        a.type = type;
        a.skin = skin;
        a.imagePath = std::string(name) + ".png";
        a.imageData = makeSharedText("data:image/png;base64,iVBORw0KGgo=");
        a.width = 8;
        a.height = 8;
        return a;
    };
    int id = 1;
    // Skin 0 is the default one. The two meshes get ids 1 and 2 and lie in different skins, so a
    // link can name the right mesh in the wrong skin.
    for (const auto& [name, skin] : {std::pair{"sleeve", 0}, std::pair{"fur", winter}}) {
        Attachment a = add(name, "mesh", skin);
        auto mesh = std::make_shared<MeshData>();
        mesh->id = id++;
        mesh->vertices = {{0, 0}, {8, 0}, {8, 8}};
        mesh->uvs = {{0, 0}, {1, 0}, {1, 1}};
        mesh->hull = 3;
        mesh->triangles = {{0, 1, 2}};
        a.mesh = mesh;
        stores.slots.addAttachment(slot, a);
    }
    // Right slot and right skin but no mesh, for the case where a link finds the name and must
    // still be refused.
    stores.slots.addAttachment(slot, add("patch", "image", winter));
    Attachment torn = add("torn", "linkedmesh", winter);
    // The cases are written before any store exists, so they cannot hold winter's id and give -1
    // instead. An unset skin does not equal -1 and stays unset, and 0 goes on meaning the default
    // skin.
    MeshLink shown = link;
    if (shown.skin == std::optional<int>(-1)) shown.skin = winter;  // stands for winter's id
    torn.link = std::make_shared<const MeshLink>(shown);
    stores.slots.addAttachment(slot, torn);
    return buildProjectDocument(stores);
}

}  // namespace

TEST(SpineExportLinkedMesh, TheParentsSkinIsNamedAndALinkToNoMeshIsRefused) {
    struct Case {
        const char* name;
        MeshLink link;
        std::optional<std::string> skinWritten;  // none: no "skin" member
        const char* refusal;                     // empty: exported
    };
    // A link without a skin is searched for in all of them, so "fur" is found in winter and the
    // export writes that skin's name. A link that names its skin gets no such search: "sleeve"
    // exists in the default skin, yet asking for it in winter is refused.
    const Case cases[] = {
        {"the default skin's mesh", MeshLink("sleeve", true, 0, 0), std::nullopt, ""},
        {"winter's mesh", MeshLink("fur", false, 7, -1), "winter", ""},
        {"found by name in any skin", MeshLink("fur", true), "winter", ""},
        {"no such name", MeshLink("cape", true),
         std::nullopt, "the linked mesh \"torn\" of slot \"arm\" takes its shape from \"cape\", which is no mesh of the slot"},
        {"not in the skin named", MeshLink("sleeve", true, 0, -1), std::nullopt,
         "takes its shape from \"sleeve\", which is no mesh of the slot in the skin \"winter\""},
        {"an image, not a mesh", MeshLink("patch", true, 0, -1), std::nullopt, "from \"patch\", which is no mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = buildSpinePackageParts(withLink(c.link));
        // An empty refusal text marks a case that must export.
        if (*c.refusal) {
            ASSERT_FALSE(parts);
            EXPECT_NE(parts.error().find(c.refusal), std::string::npos) << parts.error();
            // The finished package must be refused too, not just its parts.
            EXPECT_FALSE(buildSpinePackage(withLink(c.link)));
            continue;
        }
        ASSERT_TRUE(parts) << parts.error();
        const json skeleton = json::parse(toJsonText(parts.value().skeleton));
        // Stays null if winter is not among the skins, which the check after the loop catches.
        json torn;
        for (const json& skin : skeleton["skins"])
            if (skin["name"] == "winter") torn = skin["attachments"]["arm"]["torn"];
        ASSERT_TRUE(torn.is_object()) << skeleton["skins"].dump();
        EXPECT_EQ(torn["type"], "linkedmesh");
        EXPECT_EQ(torn["parent"], c.link.parent);
        EXPECT_EQ(torn["timelines"], c.link.sharesDeform);
        // value() gives "" for a missing member, so a skin that was not written shows as a plain
        // mismatch.
        if (c.skinWritten) EXPECT_EQ(torn.value("skin", ""), *c.skinWritten);
        else EXPECT_FALSE(torn.contains("skin"));
    }
}
