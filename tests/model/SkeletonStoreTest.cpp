/*
 * Checks how SkeletonStore edits its bone list, skins and setup pose, and when it tells
 * subscribers. Most tests start from a small hierarchy and count notifications, so that a call
 * that changes nothing can be told from a real edit. Bones are addressed by id, except in
 * reordering, which uses list positions. Some tests write the fields directly through StoreAccess
 * to reach states such as duplicate ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/StoreAccess.h"
#include "model/SkeletonStore.h"

using namespace rigwell;

namespace {

// The id stays at its default because addBone hands out its own; tests that write the bone list
// directly must set ids themselves.
Bone boneAt(std::string name, std::optional<BoneId> parent, double x = 0, double y = 0, double rotation = 0) {
    Bone b;
    b.name = std::move(name);
    b.parentId = parent;
    b.x = x;
    b.y = y;
    b.rotation = rotation;
    return b;
}

// Keeps list order, so one comparison checks both which bones remain and where they stand.
std::vector<std::string> names(const SkeletonStore& store) {
    std::vector<std::string> out;
    for (const auto& b : store.state().bones) out.push_back(b.name);
    return out;
}

// Counts notifications so each test can tell a no-op from a change.
struct Counted {
    SkeletonStore store;
    int notified = 0;
    // Must stay below store and notified: members are initialised in declaration order, and the
    // subscription is destroyed before the store it belongs to. The callback holds this, so a
    // copied Counted would still count into the original.
    Subscription sub = store.subscribe([this] { ++notified; });
};

// root -> A -> B -> C, listed in that order; ids 0..3.
struct Chain : Counted {
    // The parent ids 0, 1 and 2 rely on a new store numbering its bones from 0 in the order they
    // are added.
    Chain() {
        store.addBone(boneAt("root", std::nullopt));
        store.addBone(boneAt("A", 0));
        store.addBone(boneAt("B", 1));
        store.addBone(boneAt("C", 2));
        // Building the chain notifies too, so the count restarts here and tests see only their own
        // edits.
        notified = 0;
    }
};

}  // namespace

TEST(SkeletonStore, AddHandsOutIdsInOrderAndStartsTheCacheAtTheLocalValues) {
    Counted c;
    Bone given = boneAt("first", std::nullopt, 12, -7, 33);
    given.id = 42;  // ignored
    // Stale values that must not survive: the cache is refilled from x, y and rotation.
    given._wx = given._wy = given._wrot = 999;
    const Bone first = c.store.addBone(given);
    const Bone second = c.store.addBone(boneAt("second", 0));
    const Bone third = c.store.addBone(boneAt("third", 0));

    EXPECT_EQ(first.id, 0);
    EXPECT_EQ(second.id, 1);
    EXPECT_EQ(third.id, 2);
    EXPECT_EQ(c.store.state().boneIdCounter, 3);
    EXPECT_EQ(c.notified, 3);
    EXPECT_EQ(first._wx, 12);
    EXPECT_EQ(first._wy, -7);
    EXPECT_EQ(first._wrot, 33);
    EXPECT_EQ(c.store.state().bones.front()._wrot, 33);
    // Adding a bone does not record it in the setup pose; that takes a call to saveSetupPose.
    EXPECT_TRUE(c.store.state().setupPose.empty());
}

TEST(SkeletonStore, CountersContinueAfterABulkLoadAndSkinsStartAtOne) {
    SkeletonStore store;
    // Bypasses addBone, so the load must set the counter itself, here to one above the highest id,
    // 5.
    rigwell::StoreAccess::assign(store, [](SkeletonFields& s) {
        s.bones = {boneAt("a", std::nullopt), boneAt("b", std::nullopt), boneAt("c", std::nullopt)};
        s.bones[1].id = 1;
        s.bones[2].id = 5;
        s.boneIdCounter = 6;
    });
    // The id comes from the counter and not from the list size, which is 3 and would risk meeting
    // an existing id.
    EXPECT_EQ(store.addBone(boneAt("new", std::nullopt)).id, 6);

    store.addSkin("red", "#ff0000");
    store.addSkin("blue", "#0000ff");
    ASSERT_EQ(store.state().skins.size(), 3u);
    // The default skin is there from the start with id 0, which is why the first added skin gets
    // 1.
    EXPECT_EQ(store.state().skins[0], (Skin{0, "default", "#7c3aed"}));
    EXPECT_EQ(store.state().skins[1], (Skin{1, "red", "#ff0000"}));
    EXPECT_EQ(store.state().skins[2], (Skin{2, "blue", "#0000ff"}));
    EXPECT_EQ(store.state().skinIdCounter, 3);
    store.setActiveSkin(2);
    EXPECT_EQ(store.state().activeSkinId, 2);
}

TEST(SkeletonStore, DeleteRemovesOneLevelAndLeavesTheGrandchildDangling) {
    Chain c;
    // Removes A and its direct child B. C hangs from B, not A, so it stays with a parent id that
    // names no bone.
    c.store.deleteBone(1);  // A
    EXPECT_EQ(names(c.store), (std::vector<std::string>{"root", "C"}));
    EXPECT_EQ(c.store.state().bones[1].parentId, 2);  // B, which is gone
    EXPECT_EQ(c.notified, 1);

    // B no longer exists, but its children still go with it.
    c.store.deleteBone(2);
    EXPECT_EQ(names(c.store), (std::vector<std::string>{"root"}));
    EXPECT_EQ(c.notified, 2);

    // No bone has this id or names it as parent, so nothing changes and nobody is notified.
    c.store.deleteBone(77);
    EXPECT_EQ(names(c.store), (std::vector<std::string>{"root"}));
    EXPECT_EQ(c.notified, 2);
}

TEST(SkeletonStore, DeleteLeavesSetupPoseUntouched) {
    Chain c;
    c.store.saveSetupPose();
    c.store.deleteBone(0);
    EXPECT_EQ(names(c.store), (std::vector<std::string>{"B", "C"}));
    // The root and A are gone from the list, yet the setup pose still has their entries; the next
    // save is what drops them.
    EXPECT_EQ(c.store.state().setupPose.size(), 4u);
}

TEST(SkeletonStore, ReorderMovesInBothDirections) {
    struct Case {
        int from, to;
        std::vector<std::string> expected;
    };
    // In the valid cases the moved bone ends at index to, whichever way it travels: A moved from 0
    // to 2 stands at 2. Index 4 equals the list size and is already out of range.
    const Case cases[] = {
        {0, 2, {"B", "C", "A", "D"}},  // moved down: lands after the target
        {3, 1, {"A", "D", "B", "C"}},  // moved up: lands before it
        {0, 3, {"B", "C", "D", "A"}},
        {3, 0, {"D", "A", "B", "C"}},
        {2, 2, {"A", "B", "C", "D"}},
        // Bad indices must leave the list whole.
        {-1, 2, {"A", "B", "C", "D"}},
        {1, 4, {"A", "B", "C", "D"}},
    };
    for (const auto& [from, to, expected] : cases) {
        SkeletonStore store;
        for (const char* n : {"A", "B", "C", "D"}) store.addBone(boneAt(n, std::nullopt));
        store.reorderBones(from, to);
        EXPECT_EQ(names(store), expected) << from << " -> " << to;
    }
}

TEST(SkeletonStore, UpdateOverwritesOnlyTheGivenFields) {
    Chain c;
    // A copy, because the pointer from findBone shows the live bone and would not keep the old
    // values.
    const Bone before = *c.store.findBone(2);

    BonePatch patch;
    patch.rotation = 45;
    // The patch field is an optional around an optional: the outer one says that the parent
    // changes, the inner empty one says to what. Assigning a plain std::nullopt would leave the
    // parent as it is.
    patch.parentId = std::optional<BoneId>{};  // make it a root
    c.store.updateBone(2, patch);

    const Bone& after = *c.store.findBone(2);
    EXPECT_EQ(after.rotation, 45);
    EXPECT_FALSE(after.parentId.has_value());
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.length, before.length);
    EXPECT_EQ(after._wrot, 45);  // the store keeps the cached world values current
    EXPECT_EQ(c.notified, 1);

    c.store.updateBone(99, patch);
    EXPECT_EQ(c.notified, 1);
}

TEST(SkeletonStore, BatchUpdateAppliesInOrderWithOneNotification) {
    Chain c;
    BonePatch first, second, third, missing;
    first.x = 1;
    first.y = 2;
    second.x = 10;  // later patch to the same bone wins, earlier fields stay
    third.scaleY = -1;
    missing.x = 5;
    // Bone 1 ends with x = 10 from its second patch and y = 2 from its first. The unknown id 99
    // stands before that second patch, so it must be skipped without ending the batch.
    c.store.updateBones({{1, first}, {3, third}, {99, missing}, {1, second}});

    EXPECT_EQ(c.notified, 1);
    EXPECT_EQ(c.store.findBone(1)->x, 10);
    EXPECT_EQ(c.store.findBone(1)->y, 2);
    EXPECT_EQ(c.store.findBone(3)->scaleY, -1);
    EXPECT_EQ(c.store.findBone(0)->x, 0);

    // A batch that reaches no bone, whether through unknown ids or because it is empty, does not
    // notify.
    c.store.updateBones({{99, missing}});
    c.store.updateBones({});
    EXPECT_EQ(c.notified, 1);
}

TEST(SkeletonStore, SetupPoseSavesCurrentBonesAndRestoresOnlyThoseWithEntries) {
    Chain c;
    c.store.restoreSetupPose();  // empty setup pose: nothing changes
    EXPECT_EQ(c.store.findBone(1)->x, 0);

    c.store.updateBone(1, BonePatch::fromPose({3, 4, 30, 2, 0.5}));
    c.store.saveSetupPose();
    c.store.deleteBone(3);
    const Bone late = c.store.addBone(boneAt("late", 0, 7, 7, 7));
    // A save replaces the whole setup pose instead of merging into it: ids 0, 1, 2 and 4 remain.
    c.store.saveSetupPose();  // C's entry goes, the late bone's arrives

    // A reference to the live state, so these checks must come before the entry is erased below.
    const auto& setup = c.store.state().setupPose;
    EXPECT_EQ(setup.size(), 4u);
    EXPECT_FALSE(setup.contains(3));
    EXPECT_EQ(setup.at(1), (BonePose{3, 4, 30, 2, 0.5}));

    c.store.updateBone(1, BonePatch::fromPose({-1, -1, -1, -1, -1}));
    c.store.updateBone(late.id, BonePatch::fromPose({9, 9, 9, 9, 9}));
    // Creates a bone without a setup entry, which a save alone cannot do because it records the
    // bones present.
    rigwell::StoreAccess::assign(c.store, [&](SkeletonFields& s) { s.setupPose.erase(late.id); });
    c.store.restoreSetupPose();

    EXPECT_EQ(c.store.findBone(1)->pose(), (BonePose{3, 4, 30, 2, 0.5}));
    EXPECT_EQ(c.store.findBone(late.id)->pose(), (BonePose{9, 9, 9, 9, 9}));
    // Restoring reads the setup pose and adds no entry for the late bone, so 0, 1 and 2 are left.
    EXPECT_EQ(c.store.state().setupPose.size(), 3u);

    SkeletonStore empty;
    empty.saveSetupPose();
    EXPECT_TRUE(empty.state().setupPose.empty());
}

TEST(SkeletonStore, WorldValuesAreCurrentWhenSubscribersHearOfAChange) {
    Chain c;
    // The root turns 90 degrees at (100, 50), so a child offset of (20, 0) points along y and
    // lands at (100, 70).
    c.store.updateBone(0, BonePatch::fromPose({100, 50, 90, 1, 1}));
    double heardWx = 0;
    // Reads the bone from inside the notification, so the world pass has to run before subscribers
    // are called.
    auto listener = c.store.subscribe([&] { heardWx = c.store.findBone(1)->_wx; });
    c.store.updateBone(1, BonePatch::fromPose({20, 0, 0, 1, 1}));
    EXPECT_NEAR(heardWx, 100, 1e-9);
    EXPECT_NEAR(c.store.findBone(1)->_wx, 100, 1e-9);
    EXPECT_NEAR(c.store.findBone(1)->_wy, 70, 1e-9);
    EXPECT_EQ(c.store.findBone(1)->_wrot, 90);
}

TEST(SkeletonStore, FindBoneReturnsTheFirstWithTheIdOrNull) {
    SkeletonStore store;
    rigwell::StoreAccess::assign(store, [](SkeletonFields& s) {
        s.bones = {boneAt("first", std::nullopt), boneAt("second", std::nullopt)};
        // addBone gives out a new id per call, so two bones sharing one are set up by a direct
        // write.
        s.bones[0].id = s.bones[1].id = 4;
    });
    ASSERT_NE(store.findBone(4), nullptr);
    EXPECT_EQ(store.findBone(4)->name, "first");
    EXPECT_EQ(store.findBone(0), nullptr);
}
