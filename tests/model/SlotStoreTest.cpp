/*
 * Pins down how SlotStore numbers, orders, finds and removes slots and their attachments. Tests
 * fill a store through its own calls, or directly through StoreAccess where a certain set of draw
 * orders is needed, and then compare names, orders and ids read from state(). Slots are addressed
 * by id, attachments by slot id and name together, and one such pair may cover several records.
 * Calls that match nothing are expected to leave the data alone and to notify no subscriber.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/StoreAccess.h"
#include "model/SlotStore.h"

using namespace rigwell;

namespace {

Attachment image(std::string name, SharedText data = makeSharedText("data:image/png;base64,AAAA")) {
    Attachment a;
    a.name = std::move(name);
    // Reads a.name because the parameter has already been moved from at this point.
    a.imagePath = a.name + ".png";
    a.imageData = std::move(data);
    a.width = 64;
    a.height = 32;
    return a;
}

std::vector<std::string> slotNames(const SlotStore& store) {
    std::vector<std::string> out;
    for (const auto& s : store.state().slots) out.push_back(s.name);
    return out;
}

std::vector<int> drawOrders(const SlotStore& store) {
    std::vector<int> out;
    for (const auto& s : store.state().slots) out.push_back(s.drawOrder);
    return out;
}

}  // namespace

TEST(SlotStore, NewSlotsNumberIdsFromOneAndOrdersByCurrentCount) {
    SlotStore store;
    const Slot first = store.addSlot(3, "first");
    const Slot second = store.addSlot(3, "second");
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.drawOrder, 0);
    EXPECT_EQ(second.id, 2);
    EXPECT_EQ(second.drawOrder, 1);
    EXPECT_EQ(first.color, "#ffffff");
    EXPECT_FALSE(first.attachmentName.has_value());

    // Orders repeat after a deletion: the count, not the largest order, is used.
    store.addSlot(3, "third");
    store.deleteSlot(2);
    const Slot fourth = store.addSlot(3, "fourth");
    // Ids are not reused: id 2 is free again, yet the new slot gets 4. Its order is 2, the number
    // of slots left, which equals that of "third".
    EXPECT_EQ(fourth.id, 4);
    EXPECT_EQ(drawOrders(store), (std::vector<int>{0, 2, 2}));
    EXPECT_EQ(store.state().nextSlotId, 5);
}

TEST(SlotStore, ReorderRenumbersAndSortsInBothDirections) {
    struct Case {
        int movedOrder, newOrder;
        std::vector<std::string> sorted;
        std::vector<int> orders;
    };
    // Moving order 0 to 2 shifts s1 and s2 down by one; moving 3 to 1 shifts s1 and s2 up by one.
    // Slots outside the range between old and new order keep theirs, and the list is then sorted
    // by order.
    const Case cases[] = {
        {0, 2, {"s1", "s2", "s0", "s3"}, {0, 1, 2, 3}},
        {3, 1, {"s0", "s3", "s1", "s2"}, {0, 1, 2, 3}},
        {2, 2, {"s0", "s1", "s2", "s3"}, {0, 1, 2, 3}},
    };
    for (const auto& [movedOrder, newOrder, sorted, orders] : cases) {
        SlotStore store;
        for (const char* n : {"s0", "s1", "s2", "s3"}) store.addSlot(0, n);
        // In a freshly filled store a slot's index equals its draw order, so movedOrder can be
        // used to look up the id.
        store.reorderSlots(store.state().slots[movedOrder].id, newOrder);
        EXPECT_EQ(slotNames(store), sorted) << movedOrder << " -> " << newOrder;
        EXPECT_EQ(drawOrders(store), orders) << movedOrder << " -> " << newOrder;
    }

    // After a deletion orders repeat; a slot sharing the old order stays put.
    SlotStore store;
    // Ids follow insertion: a 1, b 2, c 3, and later d 4 and e 5. Deleting id 2 therefore removes
    // b, and id 4 below means d.
    for (const char* n : {"a", "b", "c"}) store.addSlot(0, n);
    store.deleteSlot(2);
    store.addSlot(0, "d");
    store.addSlot(0, "e");     // orders now a 0, c 2, d 2, e 3
    store.reorderSlots(4, 3);  // d: 2 -> 3; e drops to 2, c keeps 2
    EXPECT_EQ(slotNames(store), (std::vector<std::string>{"a", "c", "e", "d"}));
    EXPECT_EQ(drawOrders(store), (std::vector<int>{0, 2, 2, 3}));

    int notified = 0;
    const auto sub = store.subscribe([&] { ++notified; });
    store.reorderSlots(99, 0);
    EXPECT_EQ(slotNames(store), (std::vector<std::string>{"a", "c", "e", "d"}));
    EXPECT_EQ(notified, 0);
}

TEST(SlotStore, ReorderSortKeepsEqualOrdersInListOrder) {
    // Enough slots that an unstable sort would shuffle equal orders.
    SlotStore store;
    // Written straight into the fields because addSlot alone would give each slot a different
    // order. The formula yields 0, 1, 2, 0, 1, 2 and so on, so each order is shared by 20 slots.
    rigwell::StoreAccess::assign(store, [](SlotFields& f) {
        for (int i = 0; i < 60; ++i) {
            Slot s;
            s.id = i + 1;
            s.name = std::to_string(i);
            s.drawOrder = (i * 7) % 3;
            f.slots.push_back(s);
        }
    });
    store.reorderSlots(1, 0);  // the first slot already has 0: only the sort runs
    std::vector<std::string> expected;
    // Builds the stable result without sorting: for each order it collects the matching slots in
    // list order, giving 0, 3, 6 up to 57, then 1, 4, 7, then 2, 5, 8.
    for (int order = 0; order < 3; ++order) {
        for (int i = 0; i < 60; ++i) {
            if ((i * 7) % 3 == order) expected.push_back(std::to_string(i));
        }
    }
    EXPECT_EQ(slotNames(store), expected);
}

TEST(SlotStore, DeleteSlotTakesOnlyItsOwnAttachments) {
    SlotStore store;
    const Slot keep = store.addSlot(0, "keep");
    const Slot drop = store.addSlot(0, "drop");
    store.addAttachment(keep.id, image("arm"));
    store.addAttachment(drop.id, image("arm"));
    store.addAttachment(drop.id, image("leg"));
    store.deleteSlot(drop.id);

    EXPECT_EQ(slotNames(store), (std::vector<std::string>{"keep"}));
    ASSERT_EQ(store.state().attachments.size(), 1u);
    // Both slots had an "arm", so a deletion that matched by name would have taken this one too.
    EXPECT_EQ(store.state().attachments[0].slotId, keep.id);
    EXPECT_EQ(store.state().attachments[0].name, "arm");
}

TEST(SlotStore, AttachmentsAreKeyedBySlotAndName) {
    SlotStore store;
    const Slot s1 = store.addSlot(0, "one");
    const Slot s2 = store.addSlot(1, "two");
    Attachment foreign = image("twin");
    foreign.slotId = 99;  // the store decides the slot
    store.addAttachment(s1.id, foreign);
    store.addAttachment(s1.id, image("twin"));
    store.addAttachment(s2.id, image("twin"));

    // Both attachments under one name in one slot change together.
    AttachmentPatch patch;
    patch.x = 12;
    patch.rotation = 45;
    store.updateAttachment(s1.id, "twin", patch);
    const auto inSlot = store.getAttachmentsBySlot(s1.id);
    ASSERT_EQ(inSlot.size(), 2u);
    for (const auto& a : inSlot) {
        EXPECT_EQ(a.slotId, s1.id);
        EXPECT_EQ(a.x, 12);
        EXPECT_EQ(a.rotation, 45);
        // The patch leaves width unset, so the 64 from image() has to survive the update.
        EXPECT_EQ(a.width, 64);
    }
    EXPECT_EQ(store.getAttachmentsBySlot(s2.id).at(0).x, 0);

    store.setSlotAttachment(s1.id, "twin");
    const Attachment* active = store.activeAttachment(*store.findSlot(s1.id));
    ASSERT_NE(active, nullptr);
    // Compares addresses because both records are called "twin" and the name could not tell which
    // was picked.
    EXPECT_EQ(active, &store.state().attachments[0]);  // the first of the two

    store.setSlotAttachment(s1.id, "missing");
    EXPECT_EQ(store.activeAttachment(*store.findSlot(s1.id)), nullptr);
    store.setSlotAttachment(s1.id, std::nullopt);
    // A name without a record and no name at all both end in a null pointer.
    EXPECT_EQ(store.activeAttachment(*store.findSlot(s1.id)), nullptr);

    store.deleteAttachment(s1.id, "twin");
    EXPECT_TRUE(store.getAttachmentsBySlot(s1.id).empty());
    EXPECT_EQ(store.getAttachmentsBySlot(s2.id).size(), 1u);
}

TEST(SlotStore, ImageDataIsSharedNotCopied) {
    SlotStore store;
    const Slot slot = store.addSlot(0, "s");
    // About a million characters. Comparing the pointers shows that the store and the records it
    // hands out refer to this same text; equal contents would not prove that.
    const SharedText data = makeSharedText(std::string(1 << 20, 'A'));
    store.addAttachment(slot.id, image("big", data));
    EXPECT_EQ(store.state().attachments[0].imageData.get(), data.get());
    EXPECT_EQ(store.getAttachmentsBySlot(slot.id)[0].imageData.get(), data.get());
}

TEST(SlotStore, LookupsKeepListOrderAndUnknownIdsChangeNothing) {
    SlotStore store;
    store.addSlot(5, "a");
    store.addSlot(6, "b");
    store.addSlot(5, "c");
    const auto ofFive = store.getSlotsByBone(5);
    ASSERT_EQ(ofFive.size(), 2u);
    EXPECT_EQ(ofFive[0].name, "a");
    EXPECT_EQ(ofFive[1].name, "c");
    EXPECT_TRUE(store.getSlotsByBone(7).empty());
    EXPECT_EQ(store.findSlot(42), nullptr);

    SlotPatch rename;
    rename.name = "renamed";
    rename.boneId = 9;
    store.updateSlot(2, rename);
    EXPECT_EQ(store.findSlot(2)->name, "renamed");
    EXPECT_EQ(store.findSlot(2)->boneId, 9);
    // The patch sets the name and the bone but no draw order, so the 1 given on insertion stays.
    EXPECT_EQ(store.findSlot(2)->drawOrder, 1);

    int notified = 0;
    const auto sub = store.subscribe([&] { ++notified; });
    store.updateSlot(42, rename);
    store.deleteSlot(42);
    store.setSlotAttachment(42, "x");
    // Slot 1 exists here; it is the attachment name that matches nothing, unlike the calls above
    // with the unknown id 42.
    store.updateAttachment(1, "none", AttachmentPatch{});
    store.deleteAttachment(1, "none");
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(slotNames(store), (std::vector<std::string>{"a", "renamed", "c"}));
}
