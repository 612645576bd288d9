// Linking an image to a mesh of its slot from the mesh panel's controls: the
// slot's meshes of every skin are offered, the link is one undo step, and a
// linked mesh's deform keys are switched between its parent's and its own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "model/AttachmentSkins.h"
#include "model/MeshLinking.h"
#include "model/MeshPose.h"
#include "model/Stores.h"
#include "views/panels/MeshLinkControls.h"

namespace {

using namespace rigwell;

class MeshLinking : public ::testing::Test {
protected:
    void SetUp() override {
        const BoneId bone = stores.skeleton.addBone(Bone{}).id;
        slot = stores.slots.addSlot(bone, "arm").id;
        Attachment sleeve;
        sleeve.name = "sleeve";
        sleeve.type = "mesh";
        sleeve.width = 40;
        sleeve.height = 20;
        auto mesh = std::make_shared<MeshData>();
        // The only mesh id in use. It comes back below as the deformId of a link that shares its
        // parent's keys, and the next free id is 2.
        mesh->id = 1;
        mesh->vertices = {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}};
        mesh->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh->hull = 4;
        mesh->triangles = {{0, 1, 2}, {0, 2, 3}};
        sleeve.mesh = mesh;
        stores.slots.addAttachment(slot, sleeve);
        // The skin must exist before an attachment can be put in it; the dereference relies on its
        // creation having succeeded.
        winter = *newAttachmentSkin(stores, "winter");
        Attachment fur;
        // The same name as the mesh on purpose: within the slot only the skin tells the two apart.
        // No type is set, so it has the default one, "image".
        fur.name = "sleeve";
        fur.skin = winter;
        fur.imagePath = "fur.png";
        fur.width = 40;
        fur.height = 20;
        stores.slots.addAttachment(slot, fur);
        stores.slots.setSlotAttachment(slot, std::string("sleeve"));
        stores.editor.selectBone(bone);
        stores.history.clearHistory();
    }

    // Looks the attachment up anew at each call, because linking and undo change the stored list
    // and a kept reference could go stale. With no match there is nothing to refer to, so it
    // throws.
    const Attachment& furOf() const {
        for (const Attachment& a : stores.slots.state().attachments)
            if (a.skin == winter) return a;
        throw std::runtime_error("no winter attachment");
    }

    Stores stores;
    SlotId slot = 0;
    AttachmentSkinId winter = 0;
};

}  // namespace

TEST_F(MeshLinking, TheControlsLinkAnImageToAnotherSkinsMeshAndSwitchItsDeformKeys) {
    QWidget window;
    auto* controls = new MeshLinkControls(stores, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Winter shows its image, and the default skin's mesh is offered.
    ASSERT_EQ(controls->parents()->count(), 1);
    EXPECT_EQ(controls->parents()->itemText(0), QStringLiteral("sleeve (default)"));
    ASSERT_TRUE(controls->linkButton()->isEnabled());

    // The link turns the type into "linkedmesh" and names its parent by name and skin. Sharing is
    // on at first, so the deform keys are found under the parent's mesh id, 1.
    QTest::mouseClick(controls->linkButton(), Qt::LeftButton);
    EXPECT_TRUE(controls->message().isEmpty()) << controls->message().toStdString();
    ASSERT_TRUE(furOf().link);
    EXPECT_EQ(furOf().type, "linkedmesh");
    EXPECT_EQ(*furOf().link, MeshLink("sleeve", true, 0, 0));
    EXPECT_EQ(meshSource(furOf(), stores.slots.state().attachments)->deformId, 1);
    EXPECT_FALSE(controls->linkButton()->isEnabled());
    EXPECT_TRUE(controls->shares()->isChecked());

    // Keys of its own: a mesh id no mesh has.
    controls->shares()->click();
    ASSERT_TRUE(furOf().link);
    EXPECT_FALSE(furOf().link->sharesDeform);
    EXPECT_EQ(furOf().link->id, 2);
    EXPECT_EQ(meshSource(furOf(), stores.slots.state().attachments)->deformId, 2);

    // Each is one undo step.
    stores.history.undo();
    ASSERT_TRUE(furOf().link);
    EXPECT_TRUE(furOf().link->sharesDeform);
    stores.history.undo();
    EXPECT_FALSE(furOf().link);
    EXPECT_EQ(furOf().type, "image");
    EXPECT_TRUE(controls->linkButton()->isEnabled());
    // Two undos took back the switch and the link, and nothing is left, so neither click made more
    // than one step.
    EXPECT_FALSE(stores.history.canUndo());
}

TEST_F(MeshLinking, ALinkIsRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::string image;
        AttachmentSkinId skin;
        LinkableMesh parent;
        const char* says;
    };
    // The names alone do not decide: "sleeve" is a mesh in the default skin, 0, but only an image
    // in winter. So the second case fails on the image to be linked and the third on the parent.
    const Case cases[] = {
        {"no such image", "cape", 0, {"sleeve", 0}, "no image \"cape\""},
        {"already a mesh", "sleeve", 0, {"sleeve", 0}, "\"sleeve\" is already a mesh"},
        {"no such mesh", "sleeve", winter, {"sleeve", winter}, "no mesh \"sleeve\" of the skin \"winter\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the model directly, without the controls. An empty result would mean the link was
        // made; a refusal gives the reason and must leave no undo step.
        const auto error = linkToMesh(stores, slot, c.image, c.skin, c.parent, true);
        ASSERT_TRUE(error);
        EXPECT_NE(error->find(c.says), std::string::npos) << *error;
        EXPECT_FALSE(stores.history.canUndo());
    }
    EXPECT_FALSE(furOf().link);
}
