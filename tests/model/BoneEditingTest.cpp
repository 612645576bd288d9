/*
 * Exercises the operations on whole bones: naming, duplicating, removing and reordering. Most
 * tests fill a Stores object directly through its stores, run one operation, check bones, slots,
 * keys, setup entries and selection, and in several cases call undo. Filling the stores directly
 * takes no undo step, so a single undo must bring back the state built by the test and leave the
 * history empty. New stores number bones from 0 in the order they are added, and several tests
 * write ids as plain numbers because of it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/BoneEditing.h"
#include "support/WholeKeys.h"
#include "model/Stores.h"

using namespace rigwell;
using rigwell::testing::wholeKeys;
using rigwell::testing::wholeKeysOf;

namespace {

// Everything not passed in keeps the value a new Bone has. With no parent given the bone is a
// root, and x and y are then its position on its own.
Bone bone(std::string name, std::optional<BoneId> parent = std::nullopt, double x = 0, double y = 0) {
    Bone b;
    b.name = std::move(name);
    b.parentId = parent;
    b.x = x;
    b.y = y;
    return b;
}

// Names come in row order, so one comparison checks both which bones exist and how they are
// ordered.
std::vector<std::string> boneNames(const Stores& s) {
    std::vector<std::string> out;
    for (const auto& b : s.skeleton.state().bones) out.push_back(b.name);
    return out;
}

// Returns the first bone with the name, so it suits tests where the name is unique. A missing bone
// throws and ends the test, where a null pointer would have to be checked. The reference points
// into the store's list, so use it before the next edit that adds or removes bones.
const Bone& named(const Stores& s, const std::string& name) {
    for (const auto& b : s.skeleton.state().bones) {
        if (b.name == name) return b;
    }
    throw std::runtime_error("no bone " + name);
}

std::vector<Slot> slotsOf(const Stores& s, BoneId id) { return s.slots.getSlotsByBone(id); }

}  // namespace

// The first candidate is the name plus _copy, then _copy_2, _copy_3 and so on until one is free,
// and gaps are filled: with arm_copy and arm_copy_3 taken the result is arm_copy_2. A suffix
// already in the name is not taken apart, so arm_copy becomes arm_copy_copy.
TEST(CopyName, PicksTheFirstFreeCopyName) {
    struct Case {
        std::string name;
        std::set<std::string> taken;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"arm", {"arm"}, "arm_copy"},
        {"arm", {"arm", "arm_copy"}, "arm_copy_2"},
        {"arm", {"arm", "arm_copy", "arm_copy_2"}, "arm_copy_3"},
        {"arm", {"arm", "arm_copy", "arm_copy_3"}, "arm_copy_2"},
        {"arm_copy", {"arm", "arm_copy"}, "arm_copy_copy"},
        {"arm", {"Arm_copy"}, "arm_copy"},  // compared exactly
        {"", {""}, "_copy"},
    };
    for (const auto& c : cases) {
        // copyName learns which names are taken by asking this function, so it needs no store and
        // the cases can be plain sets.
        EXPECT_EQ(copyName(c.name, [&](const std::string& n) { return c.taken.count(n) > 0; }), c.expected)
            << c.name;
    }
}

// Two bones made, bone_0 deleted: the next is not a second bone_1.
TEST(FreeBoneName, PicksTheFirstNameNoBoneHas) {
    // Hides the helper of the same name above. It builds bare bones that have only a name, as that
    // is all the test has to vary.
    const auto named = [](std::vector<std::string> names) {
        std::vector<Bone> bones;
        for (auto& n : names) {
            Bone b;
            b.name = std::move(n);
            bones.push_back(b);
        }
        return bones;
    };
    EXPECT_EQ(freeBoneName({}), "bone_0");
    EXPECT_EQ(freeBoneName(named({"bone_0", "bone_1"})), "bone_2");
    EXPECT_EQ(freeBoneName(named({"bone_1"})), "bone_0");
    // The lowest free number wins, so the gap at 1 is used, and names of another form, such as
    // arm, play no part.
    EXPECT_EQ(freeBoneName(named({"bone_0", "bone_2", "arm"})), "bone_1");
    // Three bones but only two different names. Numbering by the count of bones would give bone_3
    // here.
    EXPECT_EQ(freeBoneName(named({"bone_1", "bone_0", "bone_0"})), "bone_2");
}

// Names are checked against the bones already there and against copies made earlier in the same
// call. Both bones named leg ask for leg_copy; the first gets it, so the second has to become
// leg_copy_2.
TEST(DuplicateBones, NamesAvoidExistingCopiesAndEachOther) {
    Stores s;
    s.skeleton.addBone(bone("arm"));        // 0
    s.skeleton.addBone(bone("arm_copy"));   // 1
    s.skeleton.addBone(bone("arm_copy_2")); // 2
    s.skeleton.addBone(bone("leg"));        // 3
    s.skeleton.addBone(bone("leg"));        // 4, same name as 3

    duplicateBones(s, {0});
    EXPECT_EQ(boneNames(s).back(), "arm_copy_3");

    duplicateBones(s, {4, 3});
    const auto all = boneNames(s);
    EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), (std::vector<std::string>{"leg_copy", "leg_copy_2"}));
}

// The child's copy hangs under the parent's copy whichever row comes first.
class DuplicateParentAndChild : public ::testing::TestWithParam<bool> {};

// The two parameters build the same tree with the rows in opposite order. If copies were linked as
// they are made, a child copied before its parent would have no new parent to point to, so this
// order needs its own run.
TEST_P(DuplicateParentAndChild, ChildCopyHangsUnderParentCopy) {
    const bool childFirst = GetParam();
    Stores s;
    const BoneId root = s.skeleton.addBone(bone("root", std::nullopt, 100, 100)).id;
    BoneId parent = 0, child = 0;
    if (childFirst) {
        // The child's row is above its parent's; it is re-pointed afterwards.
        child = s.skeleton.addBone(bone("child", std::nullopt, 30, 0)).id;
        // The parent's id is not known until now, so the child was added as a root and is given
        // its parent by a patch. The patch leaves x and y out, and the child keeps 30 and 0.
        parent = s.skeleton.addBone(bone("parent", root, 10, 20)).id;
        BonePatch p;
        p.parentId.emplace(parent);
        s.skeleton.updateBone(child, p);
    } else {
        parent = s.skeleton.addBone(bone("parent", root, 10, 20)).id;
        child = s.skeleton.addBone(bone("child", parent, 30, 0)).id;
    }

    // Selection order is the reverse of the row order; copies follow the rows.
    const auto made = duplicateBones(s, {child, parent});
    ASSERT_EQ(made.size(), 2u);

    const Bone& parentCopy = named(s, "parent_copy");
    const Bone& childCopy = named(s, "child_copy");
    // The root was not selected and has no copy, so the parent's copy hangs under the original
    // root.
    EXPECT_EQ(parentCopy.parentId, std::optional<BoneId>(root));
    EXPECT_EQ(childCopy.parentId, std::optional<BoneId>(parentCopy.id));
    // Each copy is moved by 16 on both axes in its own values: the parent from 10, 20 to 26, 36
    // and the child from 30, 0 to 46, 16.
    EXPECT_DOUBLE_EQ(parentCopy.x, 26);
    EXPECT_DOUBLE_EQ(parentCopy.y, 36);
    EXPECT_DOUBLE_EQ(childCopy.x, 46);
    EXPECT_DOUBLE_EQ(childCopy.y, 16);

    // The sources are untouched.
    EXPECT_EQ(named(s, "child").parentId, std::optional<BoneId>(parent));
}

// Names the two runs by their row order, so a failure report says which one broke. Without it they
// would be told apart by index.
INSTANTIATE_TEST_SUITE_P(RowOrder, DuplicateParentAndChild, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "childFirst" : "parentFirst"); });

// The offset of 16 goes into the bone, its setup entry and each of its keys. If one were missed,
// the copy would jump back onto its source when the mode or the frame changed. Rotation, scale,
// length and skin are copied as they are.
TEST(DuplicateBones, CopiesFieldsSetupEntriesAndShiftedKeyframes) {
    Stores s;
    Bone a = bone("a", std::nullopt, 5, 6);
    a.rotation = 30;
    a.length = 70;
    a.scaleX = 2;
    a.scaleY = -1;
    a.skinId = 3;
    const BoneId withSetup = s.skeleton.addBone(a).id;
    s.skeleton.saveSetupPose();
    // Added after the setup pose was saved, so this bone has no entry. Its copy still gets one,
    // made from the bone's own values: 1 + 16 = 17 and 2 + 16 = 18.
    const BoneId withoutSetup = s.skeleton.addBone(bone("b", std::nullopt, 1, 2)).id;
    // The bone moved since the setup pose was saved: the copy's entry comes
    // from the entry, not from the bone.
    BonePatch moved;
    moved.x = 50;
    s.skeleton.updateBone(withSetup, moved);

    s.animation.setFrame(4);
    Keyframe key(BonePose{1, 2, 45, 1.5, 0.5}, 80.0);
    s.animation.insertKeyframe(withSetup, key);
    s.animation.setFrame(9);
    s.animation.insertKeyframe(withSetup, Keyframe(BonePose{3, 4, 90, 1, 1}));

    const auto made = duplicateBones(s, {withSetup, withoutSetup});
    ASSERT_EQ(made.size(), 2u);
    const Bone& copyA = *s.skeleton.findBone(made[0]);
    // The bone stands at 50 after the move, so its copy is at 66, while the setup entry below
    // starts from the saved 5 and becomes 21.
    EXPECT_DOUBLE_EQ(copyA.x, 66);
    EXPECT_DOUBLE_EQ(copyA.y, 22);
    EXPECT_DOUBLE_EQ(copyA.rotation, 30);
    EXPECT_DOUBLE_EQ(copyA.length, 70);
    EXPECT_DOUBLE_EQ(copyA.scaleX, 2);
    EXPECT_DOUBLE_EQ(copyA.scaleY, -1);
    EXPECT_EQ(copyA.skinId, 3);

    const auto& setup = s.skeleton.state().setupPose;
    ASSERT_TRUE(setup.count(made[0]));
    EXPECT_EQ(setup.at(made[0]), (BonePose{21, 22, 30, 2, -1}));
    ASSERT_TRUE(setup.count(made[1]));
    EXPECT_EQ(setup.at(made[1]), (BonePose{17, 18, 0, 1, 1}));
    // Only the copy gains an entry. Duplicating must not add one to the source.
    EXPECT_FALSE(setup.count(withoutSetup));

    const auto keys = wholeKeysOf(s.animation.state().tracks, made[0]);
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 2u);
    const Keyframe& k4 = keys->at(4);
    // Keys are shifted like the bone: 1, 2 becomes 17, 18 at frame 4, and 3, 4 becomes 19, 20 at
    // frame 9. A recorded length is kept, and a key without one stays without.
    EXPECT_EQ(k4.pose(), (BonePose{17, 18, 45, 1.5, 0.5}));
    EXPECT_EQ(k4.length, std::optional<double>(80.0));
    EXPECT_EQ(keys->at(9).pose(), (BonePose{19, 20, 90, 1, 1}));
    EXPECT_FALSE(keys->at(9).length.has_value());
    // The second source had no keys, so its copy must not get an entry, not even an empty one.
    EXPECT_EQ(wholeKeys(s.animation.state().tracks).find(made[1]), nullptr);
    // The source's keys are unchanged.
    EXPECT_EQ(wholeKeys(s.animation.state().tracks).find(withSetup)->at(4).pose(), (BonePose{1, 2, 45, 1.5, 0.5}));
}

// Slot names follow the same pattern as bone names. For s the name s_copy is already used by the
// second slot, so its copy is s_copy_2, and s_copy itself turns into s_copy_copy. The third slot
// has no attachments and shows that an empty slot is copied too.
TEST(DuplicateBones, CopiesSlotsWithAttachmentsAndActiveChoice) {
    Stores s;
    const BoneId arm = s.skeleton.addBone(bone("arm")).id;
    const Slot first = s.slots.addSlot(arm, "s");
    const Slot second = s.slots.addSlot(arm, "s_copy");
    const Slot empty = s.slots.addSlot(arm, "bare");
    SlotPatch colour;
    colour.color = "#ff0000";
    s.slots.updateSlot(first.id, colour);

    Attachment hand;
    hand.name = "hand";
    hand.imagePath = "/img/hand.png";
    hand.imageData = makeSharedText("data:image/png;base64,AAAA");
    hand.width = 40;
    hand.height = 20;
    hand.x = 3;
    hand.rotation = 12;
    hand.scaleX = 0.5;
    Attachment fist = hand;
    fist.name = "fist";
    s.slots.addAttachment(first.id, hand);
    s.slots.addAttachment(first.id, fist);
    // The second attachment is made the active one, so a copy that simply took the first would be
    // caught.
    s.slots.setSlotAttachment(first.id, "fist");
    s.slots.addAttachment(second.id, hand);
    s.slots.setSlotAttachment(second.id, "hand");

    const auto made = duplicateBones(s, {arm});
    ASSERT_EQ(made.size(), 1u);
    const auto copies = slotsOf(s, made[0]);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].name, "s_copy_2");
    EXPECT_EQ(copies[1].name, "s_copy_copy");
    EXPECT_EQ(copies[2].name, "bare_copy");
    EXPECT_EQ(copies[0].color, "#ff0000");
    // This slot's colour was never set, so its copy has the colour a new slot starts with. The red
    // of the first slot must not spread to it.
    EXPECT_EQ(copies[1].color, "#ffffff");
    EXPECT_EQ(copies[0].attachmentName, std::optional<std::string>("fist"));
    EXPECT_EQ(copies[1].attachmentName, std::optional<std::string>("hand"));
    EXPECT_FALSE(copies[2].attachmentName.has_value());

    // Attachments are compared by position, so their order has to survive the copy as well as
    // their fields.
    const auto copied = s.slots.getAttachmentsBySlot(copies[0].id);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].name, "hand");
    EXPECT_EQ(copied[1].name, "fist");
    EXPECT_EQ(copied[0].imagePath, "/img/hand.png");
    EXPECT_TRUE(sameText(copied[0].imageData, hand.imageData));
    EXPECT_DOUBLE_EQ(copied[0].x, 3);
    EXPECT_DOUBLE_EQ(copied[0].rotation, 12);
    EXPECT_DOUBLE_EQ(copied[0].scaleX, 0.5);
    EXPECT_DOUBLE_EQ(copied[0].width, 40);
    EXPECT_EQ(s.slots.getAttachmentsBySlot(copies[1].id).size(), 1u);
    EXPECT_TRUE(s.slots.getAttachmentsBySlot(copies[2].id).empty());
    // The source keeps its own.
    EXPECT_EQ(s.slots.getAttachmentsBySlot(first.id).size(), 2u);
    EXPECT_EQ(slotsOf(s, arm).size(), 3u);
    (void)empty;
}

// The bones are selected and passed as b, a, but the copies are made in row order, a first. They
// become the new selection, and the last one made is the main selected bone.
TEST(DuplicateBones, SelectsTheCopiesAndIsOneUndoStep) {
    Stores s;
    const BoneId a = s.skeleton.addBone(bone("a")).id;
    const BoneId b = s.skeleton.addBone(bone("b")).id;
    s.editor.selectBone(b);
    s.editor.toggleBoneSelection(a);

    const auto made = duplicateBones(s, {b, a});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(s.editor.state().selectedBoneIds, made);  // creation order: a's copy, then b's
    EXPECT_EQ(named(s, "a_copy").id, made[0]);
    EXPECT_EQ(s.editor.state().selectedBoneId, std::optional<BoneId>(made[1]));

    s.history.undo();
    EXPECT_EQ(boneNames(s), (std::vector<std::string>{"a", "b"}));
    // The id counter goes back as well, so the next bone gets the id the undone copy had. The old
    // selection returns in its old order.
    EXPECT_EQ(s.skeleton.state().boneIdCounter, 2);
    EXPECT_EQ(s.editor.state().selectedBoneIds, (std::vector<BoneId>{b, a}));
    // The two bones were added straight through the store, which records nothing, so an empty
    // history here shows that duplicating took exactly one step.
    EXPECT_FALSE(s.history.canUndo());
}

// Unknown ids are skipped without an error, and no setup entry is made for them either.
TEST(DuplicateBones, BonesThatNoLongerExistMakeNothing) {
    Stores s;
    s.skeleton.addBone(bone("a"));
    EXPECT_TRUE(duplicateBones(s, {7, 9}).empty());
    EXPECT_EQ(boneNames(s), std::vector<std::string>{"a"});
    EXPECT_TRUE(s.skeleton.state().setupPose.empty());
}

// Removing the root already takes its child and grandchild with it, yet both ids are in the list
// too. By the time they come up their bones may be gone, and that must do no harm. The bone named
// keep has no link to the chain and has to survive.
TEST(RemoveBones, CascadesThroughASelectedChainAndClearsTheSelection) {
    Stores s;
    const BoneId keep = s.skeleton.addBone(bone("keep")).id;
    const BoneId root = s.skeleton.addBone(bone("root")).id;
    const BoneId child = s.skeleton.addBone(bone("child", root)).id;
    const BoneId grandchild = s.skeleton.addBone(bone("grandchild", child)).id;
    const Slot slot = s.slots.addSlot(child, "child_slot_0");
    s.animation.insertKeyframe(grandchild, Keyframe(BonePose{}));
    s.editor.selectBone(root);
    s.editor.toggleBoneSelection(child);
    s.editor.toggleBoneSelection(grandchild);

    // The argument is the editor's own selection list, which this same call also empties.
    removeBones(s, s.editor.state().selectedBoneIds);

    EXPECT_EQ(boneNames(s), std::vector<std::string>{"keep"});
    EXPECT_FALSE(s.editor.state().selectedBoneId.has_value());
    EXPECT_TRUE(s.editor.state().selectedBoneIds.empty());
    // Slots and keyframes of removed bones stay in their stores.
    EXPECT_NE(s.slots.findSlot(slot.id), nullptr);
    EXPECT_NE(wholeKeys(s.animation.state().tracks).find(grandchild), nullptr);

    s.history.undo();
    EXPECT_EQ(boneNames(s), (std::vector<std::string>{"keep", "root", "child", "grandchild"}));
    // The grandchild was toggled last, which made it the main selected bone, and undo brings that
    // back along with the bones.
    EXPECT_EQ(s.editor.state().selectedBoneId, std::optional<BoneId>(grandchild));
    (void)keep;
}

// Clearing the selection is tied to the selected bone being removed. Deleting b while a is
// selected leaves both the main selection and the list alone.
TEST(RemoveBones, AnUnselectedBoneKeepsTheSelection) {
    Stores s;
    const BoneId a = s.skeleton.addBone(bone("a")).id;
    const BoneId b = s.skeleton.addBone(bone("b")).id;
    s.editor.selectBone(a);

    removeBones(s, {b});

    EXPECT_EQ(boneNames(s), std::vector<std::string>{"a"});
    EXPECT_EQ(s.editor.state().selectedBoneId, std::optional<BoneId>(a));
    EXPECT_EQ(s.editor.state().selectedBoneIds, std::vector<BoneId>{a});
}

// The dragged bone takes the target's row and the rows between close up. Moving down it ends after
// the target, as 0 onto 2 gives b1, b2, b0, and moving up it ends before it, as 2 onto 0 gives b2,
// b0, b1.
TEST(MoveBoneOnto, ReordersInBothDirectionsAsOneUndoStep) {
    struct Case {
        int dragged;
        int target;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {0, 2, {"b1", "b2", "b0"}},
        {2, 0, {"b2", "b0", "b1"}},
        {1, 2, {"b0", "b2", "b1"}},
        {1, 0, {"b1", "b0", "b2"}},
    };
    for (const auto& c : cases) {
        Stores s;
        for (const char* n : {"b0", "b1", "b2"}) s.skeleton.addBone(bone(n));
        EXPECT_TRUE(moveBoneOnto(s, c.dragged, c.target));
        EXPECT_EQ(boneNames(s), c.expected) << c.dragged << " onto " << c.target;
        s.history.undo();
        EXPECT_EQ(boneNames(s), (std::vector<std::string>{"b0", "b1", "b2"}));
        EXPECT_FALSE(s.history.canUndo());
    }
}

// Covers a bone dropped on itself, a missing dragged bone and a missing target. Each returns false
// and leaves no step, so undo never appears to do nothing.
TEST(MoveBoneOnto, SameOrMissingBoneChangesNothingAndTakesNoStep) {
    Stores s;
    for (const char* n : {"b0", "b1"}) s.skeleton.addBone(bone(n));
    EXPECT_FALSE(moveBoneOnto(s, 1, 1));
    EXPECT_FALSE(moveBoneOnto(s, 5, 0));
    EXPECT_FALSE(moveBoneOnto(s, 0, 5));
    EXPECT_EQ(boneNames(s), (std::vector<std::string>{"b0", "b1"}));
    EXPECT_FALSE(s.history.canUndo());
}
