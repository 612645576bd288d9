// The atlas alone (buildSpinePackageAtlas), which the packed export reads
// its pictures from while the skeleton is built, is the atlas the package's
// parts hold: the same regions, names and pictures, whatever the names,
// skins, sequences, guides and left-out slots of the project.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstddef>
#include <string>
#include <vector>

#include "io/ProjectFile.h"
#include "io/SpineExport.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"

using namespace rigwell;

namespace {

// The shade decides the size as well as the red channel: 10 gives a 5 by 3 picture, 20 a 6 by 3
// one and 30 a 4 by 3 one. Equal shades give equal pictures, which the cases use to repeat a
// picture on purpose.
SharedText picture(int shade) {
    return rigwell::testing::pngDataUrl(rigwell::testing::solidImage(4 + shade % 3, 3, QColor(shade, 90, 200)));
}

// Width and height stay 4 by 3 whatever the picture's pixels: shade 10 is 5 pixels wide but is
// still declared as 4. Skin 0 is the default skin.
Attachment image(const std::string& name, int shade, AttachmentSkinId skin = 0) {
    Attachment a;
    a.name = name;
    a.imagePath = name + ".png";
    a.imageData = picture(shade);
    a.width = 4;
    a.height = 3;
    a.skin = skin;
    return a;
}

// A build function fills the stores, and fills the document only when it needs one that the stores
// alone would not give. The label ends up in the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct AtlasCase {
    const char* label;
    void (*build)(Stores&, ProjectDocument&);
    std::size_t regions;  // the package's regions
};

// Shade 10 appears under two names and still counts twice towards the 3 expected regions: equal
// pictures are not merged.
void sameNames(Stores& s, ProjectDocument&) {
    Bone bone;
    bone.name = "arm";
    const BoneId a = s.skeleton.addBone(bone).id;
    const BoneId b = s.skeleton.addBone(bone).id;  // a second "arm"
    const SlotId one = s.slots.addSlot(a, "hand").id;
    const SlotId two = s.slots.addSlot(b, "hand").id;
    s.slots.addAttachment(one, image("glove", 10));
    s.slots.addAttachment(two, image("glove", 20));
    s.slots.addAttachment(two, image("glove/left", 10));  // the first glove's picture again
}

// The two bodies, the flame's own picture and its three frames add up to the 6 expected regions,
// though the first and last frames are alike. The bounding box carries no picture and adds none.
void skinsSequencesAndGuides(Stores& s, ProjectDocument&) {
    Bone bone;
    bone.name = "root";
    const BoneId root = s.skeleton.addBone(bone).id;
    const SlotId body = s.slots.addSlot(root, "body").id;
    const SlotId box = s.slots.addSlot(root, "box").id;
    const AttachmentSkinId goblin = s.slots.addAttachmentSkin("goblin");
    s.slots.addAttachment(body, image("body", 30));
    s.slots.addAttachment(body, image("body", 40, goblin));
    Attachment flame = image("flame", 50);
    RegionSequence sequence;
    sequence.images = {{"flame01.png", picture(60)}, {"flame02.png", picture(70)}, {"flame03.png", picture(60)}};
    sequence.start = 1;
    sequence.digits = 2;
    flame.sequence = sequence;
    s.slots.addAttachment(body, flame);
    Attachment hit;
    hit.name = "hit";
    hit.type = "boundingbox";
    hit.vertices = {{0, 0}, {10, 0}, {10, -5}};
    s.slots.addAttachment(box, hit);
}

// A slot on a bone the file does not hold: its attachments are left out.
void leftOutSlot(Stores& s, ProjectDocument& document) {
    Bone bone;
    bone.name = "root";
    const BoneId root = s.skeleton.addBone(bone).id;
    const SlotId kept = s.slots.addSlot(root, "kept").id;
    s.slots.addAttachment(kept, image("kept", 80));
    const SlotId stray = s.slots.addSlot(root, "stray").id;
    s.slots.addAttachment(stray, image("stray", 90));
    // The document is built before the slot is moved, so the missing bone exists only in the
    // document and the stores stay consistent.
    document = buildProjectDocument(s);
    for (Slot& slot : *document.slots)
        if (slot.id == stray) slot.boneId = 4242;
}

class SpinePackageAtlas : public ::testing::TestWithParam<AtlasCase> {};

TEST_P(SpinePackageAtlas, IsTheAtlasOfThePackagesParts) {
    Stores stores;
    ProjectDocument document;
    GetParam().build(stores, document);
    // A document that already has bones was prepared by the case; building it again from the
    // stores would undo the stray slot's change.
    if (!document.bones) document = buildProjectDocument(stores);
    const SpineAtlas alone = buildSpinePackageAtlas(document);
    const auto parts = buildSpinePackageParts(document);
    ASSERT_TRUE(parts.ok()) << parts.error();
    const SpineAtlas& held = parts.value().atlas;
    EXPECT_EQ(alone.text, held.text);
    // Stops here on a mismatch, because the loop below indexes both lists by the same position.
    ASSERT_EQ(alone.images.size(), held.images.size());
    for (std::size_t i = 0; i < held.images.size(); ++i) {
        EXPECT_EQ(alone.images[i].name, held.images[i].name) << i;
        EXPECT_TRUE(sameText(alone.images[i].dataUrl, held.images[i].dataUrl)) << held.images[i].name;
        EXPECT_EQ(alone.images[i].width, held.images[i].width) << held.images[i].name;
        EXPECT_EQ(alone.images[i].height, held.images[i].height) << held.images[i].name;
    }
    // The comparisons above would also pass if both ways lost the same region, so the count is
    // checked against a fixed number.
    EXPECT_EQ(held.images.size(), GetParam().regions);
}

INSTANTIATE_TEST_SUITE_P(Projects, SpinePackageAtlas,
                         ::testing::Values(AtlasCase{"same_names", sameNames, 3},
                                           AtlasCase{"skins_sequences_and_guides", skinsSequencesAndGuides, 6},
                                           AtlasCase{"left_out_slot", leftOutSlot, 1}),
                         [](const ::testing::TestParamInfo<AtlasCase>& info) { return std::string(info.param.label); });

}  // namespace
