/*
 * Checks the functions that edit slots and attachments, from adding a slot to a bone to finding
 * the bone's active attachment. Tests that change data build a fresh Stores, add bones through its
 * skeleton, make slots through addSlotToBone or the slot store itself, and read the outcome back
 * from the slot store. Two others are plain tables of inputs and expected results. Names are not
 * unique keys here: slots and attachments may both repeat one, and several expectations depend on
 * that.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "model/SlotEditing.h"
#include "model/Stores.h"

using namespace rigwell;

namespace {

BoneId addBone(Stores& s, const std::string& name) {
    Bone b;
    b.name = name;
    return s.skeleton.addBone(b).id;
}

// Keeps the order getSlotsByBone returns, so the comparisons below check order as well as names.
std::vector<std::string> slotNames(const Stores& s, BoneId bone) {
    std::vector<std::string> out;
    for (const auto& slot : s.slots.getSlotsByBone(bone)) out.push_back(slot.name);
    return out;
}

Attachment image(const std::string& name) {
    Attachment a;
    a.name = name;
    a.width = 10;
    a.height = 10;
    return a;
}

}  // namespace

TEST(AddSlotToBone, NamesByTheBonesCurrentSlotCount) {
    Stores s;
    const BoneId arm = addBone(s, "arm");
    const BoneId leg = addBone(s, "leg");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(addSlotToBone(s, arm));
    ASSERT_TRUE(addSlotToBone(s, leg));
    EXPECT_EQ(slotNames(s, arm), (std::vector<std::string>{"arm_slot_0", "arm_slot_1", "arm_slot_2"}));
    EXPECT_EQ(slotNames(s, leg), std::vector<std::string>{"leg_slot_0"});

    // The count, not the highest number, names the next slot.
    s.slots.deleteSlot(s.slots.getSlotsByBone(arm).front().id);
    // Two slots are left, so the count gives arm_slot_2 although a slot of that name exists; the
    // duplicate is expected.
    ASSERT_TRUE(addSlotToBone(s, arm));
    EXPECT_EQ(slotNames(s, arm), (std::vector<std::string>{"arm_slot_1", "arm_slot_2", "arm_slot_2"}));
}

TEST(AddSlotToBone, WithoutTheBoneAddsNothing) {
    Stores s;
    // No bone was added, so id 3 matches nothing, and the refused call must not leave an undo step
    // behind either.
    EXPECT_FALSE(addSlotToBone(s, 3));
    EXPECT_TRUE(s.slots.state().slots.empty());
    EXPECT_FALSE(s.history.canUndo());
}

TEST(UploadedAttachment, ScalesTheLongerSideDownTo200) {
    struct Case {
        double width, height, scale;
    };
    // The factor is 200 divided by the longer side, capped at 1: 400 x 100 gives 0.5, 201 x 1
    // gives 200/201, and 150 x 120 stays at 1 instead of growing.
    const std::vector<Case> cases = {
        {400, 100, 0.5}, {100, 400, 0.5}, {150, 120, 1}, {200, 200, 1}, {201, 1, 200.0 / 201}, {1, 1, 1},
    };
    for (const auto& c : cases) {
        const Attachment a = uploadedAttachment("walk", "/tmp/walk.png", makeSharedText("data:"), c.width, c.height);
        EXPECT_DOUBLE_EQ(a.scaleX, c.scale) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(a.scaleY, c.scale) << c.width << "x" << c.height;
        // The pixel size is kept as given; the reduction lives in the two scales alone.
        EXPECT_DOUBLE_EQ(a.width, c.width);
        EXPECT_DOUBLE_EQ(a.height, c.height);
    }
}

TEST(AttachToSlot, AddsEvenUnderADuplicateNameAndMakesItActive) {
    Stores s;
    const BoneId arm = addBone(s, "arm");
    const SlotId slot = s.slots.addSlot(arm, "arm_slot_0").id;
    attachToSlot(s, slot, image("hand"));
    attachToSlot(s, slot, image("fist"));
    attachToSlot(s, slot, image("hand"));

    EXPECT_EQ(s.slots.getAttachmentsBySlot(slot).size(), 3u);
    EXPECT_EQ(s.slots.findSlot(slot)->attachmentName, std::optional<std::string>("hand"));
}

TEST(AttachmentFieldValue, FallsBackForTextThatIsNoNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        AttachmentField field;
        std::optional<double> typed;
        double stored;
    };
    // Missing or infinite input becomes 0 for a position or rotation and 1 for a scale. A scale of
    // 0, negative zero included, also becomes 1, while a negative scale is kept. For X, 0 is an
    // ordinary value.
    const std::vector<Case> cases = {
        {AttachmentField::X, std::nullopt, 0},        {AttachmentField::Y, 12.5, 12.5},
        {AttachmentField::Rotation, std::nullopt, 0}, {AttachmentField::Rotation, inf, 0},
        {AttachmentField::ScaleX, 0.0, 1},            {AttachmentField::ScaleX, -0.0, 1},
        {AttachmentField::ScaleX, std::nullopt, 1},   {AttachmentField::ScaleY, -2, -2},
        {AttachmentField::ScaleY, 0.25, 0.25},        {AttachmentField::X, 0.0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(attachmentFieldValue(c.field, c.typed), c.stored)
            << static_cast<int>(c.field) << " " << c.typed.value_or(-999);
    }
}

TEST(EditAttachmentField, ChangesEveryRecordOfThatNameInTheSlotOnly) {
    Stores s;
    const BoneId arm = addBone(s, "arm");
    const SlotId slot = s.slots.addSlot(arm, "a").id;
    const SlotId other = s.slots.addSlot(arm, "b").id;
    attachToSlot(s, slot, image("hand"));
    attachToSlot(s, slot, image("hand"));
    attachToSlot(s, other, image("hand"));

    editAttachmentField(s, slot, "hand", AttachmentField::ScaleX, 0.0);
    editAttachmentField(s, slot, "hand", AttachmentField::Y, -4);

    for (const auto& a : s.slots.getAttachmentsBySlot(slot)) {
        EXPECT_DOUBLE_EQ(a.scaleX, 1);
        EXPECT_DOUBLE_EQ(a.y, -4);
    }
    // The record in the other slot has the same name, so an edit matched by name alone would have
    // moved it to -4.
    EXPECT_DOUBLE_EQ(s.slots.getAttachmentsBySlot(other).front().y, 0);
}

TEST(ActiveAttachmentOfBone, TakesTheFirstSlotWithAnActiveName) {
    Stores s;
    const BoneId arm = addBone(s, "arm");
    const BoneId leg = addBone(s, "leg");
    // Comes before the other slots and has no attachment name, so the search must pass over it.
    const SlotId empty = s.slots.addSlot(arm, "empty").id;
    const SlotId first = s.slots.addSlot(arm, "first").id;
    const SlotId second = s.slots.addSlot(arm, "second").id;
    attachToSlot(s, first, image("one"));
    attachToSlot(s, second, image("two"));
    (void)empty;

    auto found = activeAttachmentOfBone(s.slots, arm);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->slot.id, first);
    ASSERT_NE(found->attachment, nullptr);
    EXPECT_EQ(found->attachment->name, "one");

    // Deleting that slot moves on to the next one.
    s.slots.deleteSlot(first);
    found = activeAttachmentOfBone(s.slots, arm);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->slot.id, second);

    // An active name without a record still picks the slot, with no record.
    s.slots.setSlotAttachment(second, "missing");
    found = activeAttachmentOfBone(s.slots, arm);
    ASSERT_TRUE(found);
    // The result is filled but its pointer is null, so a caller has to test both before using the
    // attachment.
    EXPECT_EQ(found->attachment, nullptr);

    EXPECT_FALSE(activeAttachmentOfBone(s.slots, leg));
}
