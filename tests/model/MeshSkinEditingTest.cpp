// Mesh editing acts on the attachment the slot shows: with a named skin
// shown, that skin's image (or mesh) under the placeholder, not the default
// skin's of the same name; each edit one undo step.
#include <gtest/gtest.h>

#include "model/AttachmentSkins.h"
#include "model/MeshEditing.h"
#include "model/Stores.h"

using namespace rigwell;

namespace {

const Attachment& of(const Stores& stores, AttachmentSkinId skin) {
    for (const Attachment& a : stores.slots.state().attachments)
        if (a.skin == skin) return a;
    throw std::runtime_error("no attachment of the skin");
}

}  // namespace

TEST(MeshSkinEditing, EditsGoToTheShownSkinsAttachment) {
    for (const bool winterShown : {false, true}) {
        SCOPED_TRACE(winterShown ? "winter shown" : "default shown");
        Stores stores;
        const BoneId bone = stores.skeleton.addBone(Bone{}).id;
        const SlotId slot = stores.slots.addSlot(bone, "body").id;
        const AttachmentSkinId winter = *newAttachmentSkin(stores, "winter");
        for (const AttachmentSkinId skin : {0, winter}) {
            Attachment cape;
            cape.name = "cape";
            cape.skin = skin;
            cape.width = skin == 0 ? 40 : 80;
            cape.height = 20;
            stores.slots.addAttachment(slot, cape);
        }
        stores.slots.setSlotAttachment(slot, std::string("cape"));
        showAttachmentSkin(stores, winterShown ? winter : 0);
        stores.history.clearHistory();
        const AttachmentSkinId edited = winterShown ? winter : 0, other = winterShown ? 0 : winter;

        ASSERT_FALSE(convertToMesh(stores, slot, "cape"));
        ASSERT_TRUE(of(stores, edited).mesh);
        EXPECT_FALSE(of(stores, other).mesh);
        // The hull is the shown image's rectangle (drawn at half size).
        EXPECT_DOUBLE_EQ(of(stores, edited).mesh->vertices[1].x - of(stores, edited).mesh->vertices[0].x,
                         of(stores, edited).width / 2);

        int added = -1;
        ASSERT_FALSE(addMeshVertex(stores, slot, "cape", {1, 1}, &added));
        EXPECT_EQ(of(stores, edited).mesh->vertices.size(), 5u);
        EXPECT_FALSE(of(stores, other).mesh);

        stores.history.undo();
        EXPECT_EQ(of(stores, edited).mesh->vertices.size(), 4u);
        stores.history.undo();
        EXPECT_FALSE(of(stores, edited).mesh);
        EXPECT_FALSE(stores.history.canUndo());
    }
}
