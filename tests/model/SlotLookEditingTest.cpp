/*
 * Checks that edits to a slot's colours, blend mode and draw order land in the right place, either
 * the setup slots or the keys of the current frame, and that one edit makes one undo step. Each
 * case builds a fresh set of stores, runs an edit on it, then reads back the slots, the tracks,
 * the shown order and the length of the undo history. The history is cleared after preparation and
 * before the edit, so the counts of steps cover the edit alone. The last test goes on to the pose,
 * reading at several frames what the edits keyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/Pose.h"
#include "model/SlotDrawOrder.h"
#include "model/SlotLookEditing.h"
#include "model/Stores.h"

using namespace rigwell;

namespace {

// Three slots on two bones: the bones' order draws a, b, c.
struct Rig {
    Stores s;
    SlotId a = 0, b = 0, c = 0;
    Rig() {
        Bone hip;
        hip.name = "hip";
        const BoneId first = s.skeleton.addBone(hip).id;
        Bone arm;
        arm.name = "arm";
        const BoneId second = s.skeleton.addBone(arm).id;
        a = s.slots.addSlot(first, "a").id;
        b = s.slots.addSlot(first, "b").id;
        c = s.slots.addSlot(second, "c").id;
        // Adding the bones and slots must not count as steps, since the tests expect exactly one
        // after an edit.
        s.history.clearHistory();
    }
    // Leaves the rig in animate mode at the given frame with an empty history, so it has to run
    // before the edits under test.
    void animate(int frame) {
        enterAnimateMode(s.skeleton, s.animation, s.editor);
        s.animation.setFrame(frame);
        s.history.clearHistory();
    }
    // Gives the slot's setup data, not its posed look, which is read through the pose store. The
    // id must be that of an existing slot, as the result is dereferenced unchecked.
    const Slot& slot(SlotId id) const { return *s.slots.findSlot(id); }
};

}  // namespace

// Each edit, in setup mode, is one undo step that puts back exactly what was.
TEST(SlotLookEditing, EachSetupEditIsOneUndoStep) {
    struct Case {
        const char* name;
        // Takes the rig as an argument because each case gets its own, and the slot ids are known
        // only once it is built.
        std::function<bool(Rig&)> edit;
        std::function<bool(const Rig&)> done;
    };
    const Case cases[] = {
        {"colour",
         [](Rig& r) {
             return editSlotTint(r.s, r.b, Rgba{1, 0, 0, 0.5});
         },
         [](const Rig& r) {
             return r.slot(r.b).tint == Rgba{1, 0, 0, 0.5};
         }},
        {"dark colour on",
         [](Rig& r) {
             return editSlotDark(r.s, r.b, Rgba{0, 0, 1, 1});
         },
         [](const Rig& r) {
             return r.slot(r.b).dark == Rgba{0, 0, 1, 1};
         }},
        {"blend mode", [](Rig& r) { return editSlotBlend(r.s, r.b, BlendMode::Screen); },
         [](const Rig& r) { return r.slot(r.b).blend == BlendMode::Screen; }},
        {"draw order", [](Rig& r) { return moveSlotInDrawOrder(r.s, r.c, -2); },
         [](const Rig& r) {
             // c moves from place 2 to place 0, and a and b each shift one place back.
             return shownDrawOrder(r.s) == std::vector<SlotId>{r.c, r.a, r.b};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        // A copy, so that it still holds the old values once the edit has changed the store.
        const std::vector<Slot> before = r.s.slots.state().slots;
        ASSERT_TRUE(c.edit(r));
        EXPECT_TRUE(c.done(r));
        EXPECT_EQ(r.s.history.state().past.size(), 1u);
        // The bone tree is untouched by every one of them.
        EXPECT_EQ(r.s.skeleton.state().bones.size(), 2u);
        r.s.history.undo();
        // Compares whole slots, so a field that the edit changed on the side and undo left behind
        // would fail here too.
        EXPECT_EQ(r.s.slots.state().slots, before);
        r.s.history.redo();
        EXPECT_TRUE(c.done(r));
        // The same edit again changes nothing and makes no step.
        EXPECT_FALSE(c.edit(r));
    }
}

TEST(SlotLookEditing, ConsecutiveColourEditsOfOneSlotMergeIntoOneStep) {
    Rig r;
    for (const double red : {0.9, 0.8, 0.7}) ASSERT_TRUE(editSlotTint(r.s, r.a, Rgba{red, 1, 1, 1}));
    EXPECT_EQ(r.s.history.state().past.size(), 1u);
    // One undo skips the 0.9 and 0.8 in between and lands on the tint from before the first edit.
    r.s.history.undo();
    EXPECT_EQ(r.slot(r.a).tint, Rgba{});
}

// The setup order is written only while it differs from the bones' order.
TEST(SlotLookEditing, AnOrderEqualToTheBonesOrderIsKeptAsThatRule) {
    Rig r;
    ASSERT_TRUE(moveSlotInDrawOrder(r.s, r.a, 1));
    EXPECT_EQ(shownDrawOrder(r.s), (std::vector<SlotId>{r.b, r.a, r.c}));
    EXPECT_TRUE(hasOwnDrawOrder(r.s.slots.state().slots));
    ASSERT_TRUE(moveSlotInDrawOrder(r.s, r.a, -1));
    EXPECT_EQ(shownDrawOrder(r.s), (std::vector<SlotId>{r.a, r.b, r.c}));
    EXPECT_FALSE(hasOwnDrawOrder(r.s.slots.state().slots));
    // A slot added while the order is the slots' own goes in front.
    ASSERT_TRUE(setDrawOrder(r.s, {r.c, r.b, r.a}));
    // By the bones' order d would come before c, as it hangs from the first bone; its place at the
    // end shows that the slots' own order rules.
    const SlotId d = r.s.slots.addSlot(r.s.skeleton.state().bones[0].id, "d").id;
    EXPECT_EQ(shownDrawOrder(r.s), (std::vector<SlotId>{r.c, r.b, r.a, d}));
    // Moves past either end stop there.
    EXPECT_FALSE(moveSlotInDrawOrder(r.s, r.c, -1));
    // From place 0 a move of 10 stops at place 3, the last of four.
    ASSERT_TRUE(moveSlotInDrawOrder(r.s, r.c, 10));
    EXPECT_EQ(shownDrawOrder(r.s), (std::vector<SlotId>{r.b, r.a, d, r.c}));
}

// In animate mode a colour edit keys the frame on the track that says it,
// and a draw-order move keys the whole order; the setup data stays.
TEST(SlotLookEditing, InAnimateModeEditsKeyTheCurrentFrame) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> before;  // tracks the slot already has
        std::function<bool(Rig&)> edit;
        // The target 0 is filled in with the slot's id in the loop below; the draw-order track
        // keeps 0, as it belongs to no single slot.
        std::vector<TrackId> keyed;
    };
    const auto keyAlpha = [](Rig& r) {
        Key k;
        k.value.numbers = {0.5, 0, 0, 0};
        r.s.animation.insertKey({TrackKind::SlotAlpha, r.a}, k);
    };
    const auto keyRgb = [](Rig& r) {
        Key k;
        k.value.numbers = {1, 1, 1, 0};
        r.s.animation.insertKey({TrackKind::SlotRgb, r.a}, k);
    };
    const Case cases[] = {
        {"colour with alpha by default",
         [](Rig&) {},
         [](Rig& r) {
             return editSlotTint(r.s, r.a, Rgba{1, 0, 0, 1});
         },
         {{TrackKind::SlotColor, 0}}},
        {"two colours where the slot has a dark colour",
         [](Rig& r) {
             SlotPatch p;
             p.dark = Rgba{0, 0, 0, 1};
             r.s.slots.updateSlot(r.a, p);
         },
         [](Rig& r) {
             return editSlotTint(r.s, r.a, Rgba{1, 0, 0, 1});
         },
         {{TrackKind::SlotTwoColor, 0}}},
        {"alpha alone on its own track",
         keyAlpha,
         [](Rig& r) {
             // 0.25 differs from the 0.5 keyed at frame 0, so the edit has something to change.
             return editSlotTint(r.s, r.a, Rgba{1, 1, 1, 0.25});
         },
         {{TrackKind::SlotAlpha, 0}}},
        {"colour without alpha, and the alpha beside it",
         keyRgb,
         [](Rig& r) {
             return editSlotTint(r.s, r.a, Rgba{0, 1, 0, 0.25});
         },
         {{TrackKind::SlotRgb, 0}, {TrackKind::SlotAlpha, 0}}},
        {"the draw order",
         [](Rig&) {},
         [](Rig& r) { return moveSlotInDrawOrder(r.s, r.a, 2); },
         {{TrackKind::DrawOrder, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.animate(0);
        c.before(r);
        // The preparation keys frame 0, so a key found at 7 can only come from the edit.
        r.s.animation.setFrame(7);
        r.s.history.clearHistory();
        // Taken after the preparation, because one case gives the slot its dark colour there.
        const std::vector<Slot> setup = r.s.slots.state().slots;
        ASSERT_TRUE(c.edit(r));
        EXPECT_EQ(r.s.slots.state().slots, setup);
        for (TrackId track : c.keyed) {
            if (track.kind != TrackKind::DrawOrder) track.target = r.a;
            const TrackKeys* keys = r.s.animation.state().tracks.find(track);
            ASSERT_NE(keys, nullptr) << trackKind(track.kind).word;
            EXPECT_TRUE(keys->contains(7)) << trackKind(track.kind).word;
        }
        // Holds for the case that keys two tracks as well: both keys belong to one step.
        EXPECT_EQ(r.s.history.state().past.size(), 1u);
        r.s.history.undo();
        for (TrackId track : c.keyed) {
            if (track.kind != TrackKind::DrawOrder) track.target = r.a;
            const TrackKeys* keys = r.s.animation.state().tracks.find(track);
            // Undo may leave no track at all, or one that still has its key at frame 0; either is
            // right as long as 7 is gone.
            EXPECT_TRUE(!keys || !keys->contains(7)) << trackKind(track.kind).word;
        }
    }
}

// What the edits key is what the pose then shows at that frame, and a
// draw-order key holds until the next one.
TEST(SlotLookEditing, KeyedLooksArePosedAtTheirFrames) {
    Rig r;
    r.animate(4);
    ASSERT_TRUE(editSlotTint(r.s, r.b, Rgba{0, 0.5, 1, 0.75}));
    ASSERT_TRUE(moveSlotInDrawOrder(r.s, r.c, -2));
    r.s.animation.setFrame(12);
    // The move starts from the order held from frame 4, not from setup: in c, a, b slot a goes
    // from place 1 to the last place, giving c, b, a.
    ASSERT_TRUE(moveSlotInDrawOrder(r.s, r.a, 2));
    const auto orderAt = [&](int frame) {
        // The shown order is that of the current frame, so asking for another frame moves the rig
        // there and leaves it there.
        r.s.animation.setFrame(frame);
        return shownDrawOrder(r.s);
    };
    EXPECT_EQ(orderAt(0), (std::vector<SlotId>{r.a, r.b, r.c}));  // before the first key: setup
    EXPECT_EQ(orderAt(4), (std::vector<SlotId>{r.c, r.a, r.b}));
    EXPECT_EQ(orderAt(11), (std::vector<SlotId>{r.c, r.a, r.b}));
    EXPECT_EQ(orderAt(12), (std::vector<SlotId>{r.c, r.b, r.a}));
    // The last query left the rig at frame 12; the tint was keyed at 4.
    r.s.animation.setFrame(4);
    EXPECT_EQ(r.s.pose.findSlot(r.b)->tint, (Rgba{0, 0.5, 1, 0.75}));
}
