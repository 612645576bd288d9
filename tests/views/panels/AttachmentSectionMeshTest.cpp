// The attachment section of a mesh: in place of the offset fields (which do
// nothing for a mesh) its image, vertex and triangle counts and what moves
// it, and the buttons that start editing it in the viewport.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <string>

#include "model/MeshPose.h"
#include "model/SlotEditing.h"
#include "model/Stores.h"
#include "views/panels/AttachmentSection.h"
#include "views/panels/AttachmentSectionSwitch.h"
#include "views/panels/MeshAttachmentInfo.h"
#include "views/widgets/PanelNumberField.h"

namespace {

using namespace rigwell;
using Shown = AttachmentSection::Shown;

// A 40 by 20 rectangle around the origin: corners 0 to 3 make up the hull, and vertex 4 in the
// middle belongs to all four triangles. The counts text expected below is read off these lists.
MeshData square(int id) {
    MeshData mesh;
    mesh.id = id;
    mesh.vertices = {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}, {0, 0}};
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}};
    mesh.hull = 4;
    mesh.triangles = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    return mesh;
}

class AttachmentSectionMesh : public ::testing::Test {
protected:
    // The window and the stores must be declared before the section, which is built from both. An
    // ASSERT returns from its function and so cannot stand in a constructor; the wait is an EXPECT
    // instead.
    AttachmentSectionMesh() : section(new AttachmentSection(stores, &window)) {
        window.resize(250, 400);
        section->setGeometry(0, 0, 250, 400);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        bone = stores.skeleton.addBone(Bone{}).id;
        Bone other;
        other.name = "other";
        other.x = 40;
        otherBone = stores.skeleton.addBone(other).id;
        slot = stores.slots.addSlot(bone, "s").id;
        stores.editor.selectBone(bone);
    }

    // Adds the attachment to the slot and shows it.
    void showAttachment(const Attachment& a) {
        attachToSlot(stores, slot, a);
        stores.slots.setSlotAttachment(slot, a.name);
    }

    // The type decides what this stands for, a mesh or linked mesh as well as an image. The path
    // and the 40 by 20 size come back in the section's image text.
    Attachment image(const std::string& name, const std::string& type) const {
        Attachment a;
        a.name = name;
        a.type = type;
        a.imagePath = name + ".png";
        a.width = 40;
        a.height = 20;
        return a;
    }

    // A null widget counts as not shown. isVisibleTo also gives false for a button that is not
    // hidden itself but sits in a hidden parent.
    bool shows(QWidget* w) const { return w && w->isVisibleTo(&window); }

    QWidget window;
    Stores stores;
    AttachmentSection* section;
    BoneId bone = 0, otherBone = 0;
    SlotId slot = 0;
};

}  // namespace

TEST_F(AttachmentSectionMesh, AMeshShowsWhatItHasInPlaceOfTheOffsetFields) {
    Attachment plain = image("cloth", "mesh");
    plain.mesh = std::make_shared<const MeshData>(square(1));
    Attachment weighted = image("cape", "mesh");
    {
        MeshData mesh = square(2);
        const BoneMatrices setup(stores.skeleton.state().bones);
        // One list per vertex, in vertex order, each adding up to 1. Two bones occur in all, and
        // vertices 1 and 4 have two entries each, which gives "Weighted to 2 bones, up to 2 per
        // vertex".
        const std::vector<std::vector<WeightEntry>> weights = {
            {{bone, 1}}, {{bone, 0.5}, {otherBone, 0.5}}, {{otherBone, 1}}, {{bone, 1}}, {{bone, 0.3}, {otherBone, 0.7}}};
        ASSERT_FALSE(bindWeights(mesh, *setup.find(bone), setup, weights));
        weighted.mesh = std::make_shared<const MeshData>(std::move(mesh));
    }
    Attachment linked = image("torn", "linkedmesh");
    // No mesh is set here, so the 5 vertices and 4 triangles expected for this one can only come
    // from "cloth". The false is the link's sharesDeform, hence the deform keys of its own.
    linked.link = std::make_shared<const MeshLink>("cloth", false, 7);
    Attachment region = image("hand", "image");

    struct Case {
        const Attachment* attachment;
        Shown shown;
        const char* counts;
        const char* moves;
        bool buttons;
    };
    // The plain mesh comes again after the image, so the way back from the offset fields to the
    // mesh info is covered too.
    const Case cases[] = {
        {&plain, Shown::Mesh, "5 vertices (4 on the hull), 4 triangles", "Moves with its slot's bone", true},
        {&weighted, Shown::Mesh, "5 vertices (4 on the hull), 4 triangles", "Weighted to 2 bones, up to 2 per vertex",
         true},
        {&linked, Shown::Mesh, "5 vertices (4 on the hull), 4 triangles",
         "The shape of “cloth” (default skin), with deform keys of its own", false},
        {&region, Shown::Editor, "", "", false},
        {&plain, Shown::Mesh, "5 vertices (4 on the hull), 4 triangles", "Moves with its slot's bone", true},
    };
    // All four are in the slot before the first is shown: the link finds "cloth" there, and the
    // loop only changes which name the slot shows.
    for (const Attachment* a : {&plain, &weighted, &linked, &region}) attachToSlot(stores, slot, *a);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attachment->name);
        stores.slots.setSlotAttachment(slot, c.attachment->name);
        ASSERT_EQ(section->shown(), c.shown);
        EXPECT_EQ(section->title(), QString::fromStdString("Attachment: " + c.attachment->name));
        const bool mesh = c.shown == Shown::Mesh;
        // Offsets, rotation and scale only for an image, and the switch that drags its offset.
        for (AttachmentField f : {AttachmentField::X, AttachmentField::Y, AttachmentField::Rotation,
                                  AttachmentField::ScaleX, AttachmentField::ScaleY})
            EXPECT_EQ(shows(section->field(f)), !mesh);
        EXPECT_EQ(shows(section->dragSwitch()), !mesh);
        EXPECT_EQ(shows(section->meshInfo()), mesh);
        if (!mesh) continue;
        EXPECT_EQ(section->meshInfo()->imageText(), QString::fromStdString("Image: " + c.attachment->name + ".png, 40 × 20"));
        EXPECT_EQ(section->meshInfo()->countsText(), QString::fromUtf8(c.counts));
        EXPECT_EQ(section->meshInfo()->movesText(), QString::fromUtf8(c.moves));
        EXPECT_EQ(shows(section->meshInfo()->editMeshButton()), c.buttons);
        EXPECT_EQ(shows(section->meshInfo()->editWeightsButton()), c.buttons);
    }
}

TEST_F(AttachmentSectionMesh, TheButtonsStartAndEndEditingTheMeshInTheViewport) {
    Attachment cloth = image("cloth", "mesh");
    cloth.mesh = std::make_shared<const MeshData>(square(1));
    showAttachment(cloth);
    // Without this, steps left by setting up the attachment would make the canUndo check at the
    // end fail whatever the buttons did.
    stores.history.clearHistory();
    ASSERT_EQ(section->shown(), Shown::Mesh);
    QPushButton* editMesh = section->meshInfo()->editMeshButton();
    QPushButton* editWeights = section->meshInfo()->editWeightsButton();
    const auto target = std::optional(std::pair{slot, std::string("cloth")});

    QTest::mouseClick(editMesh, Qt::LeftButton);
    EXPECT_EQ(stores.meshSession.state().target, target);
    EXPECT_EQ(stores.meshSession.state().mode, MeshSessionFields::Mode::Vertices);
    EXPECT_EQ(editMesh->text(), QStringLiteral("Stop Editing"));

    // The other button switches the mode without ending the session first: the target stays, and
    // the first button gets its old label back.
    QTest::mouseClick(editWeights, Qt::LeftButton);
    EXPECT_EQ(stores.meshSession.state().target, target);
    EXPECT_EQ(stores.meshSession.state().mode, MeshSessionFields::Mode::Weights);
    EXPECT_EQ(editMesh->text(), QStringLiteral("Edit Mesh"));
    EXPECT_EQ(editWeights->text(), QStringLiteral("Stop Editing"));

    // Clicking the button of the running mode ends the session, which leaves the target empty.
    QTest::mouseClick(editWeights, Qt::LeftButton);
    EXPECT_FALSE(stores.meshSession.state().target);
    EXPECT_EQ(editWeights->text(), QStringLiteral("Edit Weights"));
    // Starting and ending an edit changes nothing of the document.
    EXPECT_FALSE(stores.history.canUndo());
}
