#include <gtest/gtest.h>

#include <map>

#include "model/AnimationEditing.h"
#include "model/KeyEditing.h"
#include "model/Stores.h"
#include "support/TestBones.h"

namespace {

using namespace rigwell;
using rigwell::testing::makeBone;

// Two bones; the hip keyed at 0, 10 and 20 (x = frame), the arm at 10 and 30
// (x = 100 + frame).
class KeyEditing : public ::testing::Test {
protected:
    KeyEditing() {
        hip = s.skeleton.addBone(makeBone(0, "hip")).id;
        arm = s.skeleton.addBone(makeBone(0, "arm")).id;
        for (int f : {0, 10, 20}) key(hip, f, f);
        for (int f : {10, 30}) key(arm, f, 100 + f);
        s.animation.setFrame(0);
        s.history.clearHistory();
    }

    void key(BoneId bone, int frame, double x) {
        s.animation.setFrame(frame);
        s.animation.insertKeyframe(bone, Keyframe(BonePose{x, 0, 0, 1, 1}));
    }

    std::map<int, double> keys(BoneId bone) const {
        std::map<int, double> out;
        if (const BoneKeys* found = s.animation.state().keyframes.find(bone))
            for (const auto& [frame, k] : *found) out[frame] = k.x;
        return out;
    }
    std::size_t steps() const { return s.history.state().past.size(); }

    Stores s;
    BoneId hip = 0, arm = 0;
};

TEST_F(KeyEditing, MoveKeepsValuesAndReplacesWhatItLandsOn) {
    // Hip 0 and 10 move by 10: 10 lands on the old 10 (itself moving on) and
    // 20 is replaced by the old 10.
    const KeySelection moved = moveKeys(s, {{hip, 0}, {hip, 10}}, 10);
    EXPECT_EQ(moved, (KeySelection{{hip, 10}, {hip, 20}}));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{10, 0}, {20, 10}}));
    EXPECT_EQ(keys(arm), (std::map<int, double>{{10, 110}, {30, 130}}));
    EXPECT_EQ(steps(), 1u);

    s.history.undo();
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {10, 10}, {20, 20}}));
}

TEST_F(KeyEditing, MoveStopsAtFrameZeroAndIgnoresMissingKeys) {
    const KeySelection moved = moveKeys(s, {{hip, 10}, {arm, 30}, {arm, 99}}, -25);
    // The hip's 10 can go back 10 at most; the arm's 30 follows by 10.
    EXPECT_EQ(moved, (KeySelection{{hip, 0}, {arm, 20}}));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 10}, {20, 20}}));
    EXPECT_EQ(keys(arm), (std::map<int, double>{{10, 110}, {20, 130}}));

    // Nothing left to move: no step.
    const std::size_t before = steps();
    moveKeys(s, {{hip, 0}}, -3);
    moveKeys(s, {{arm, 77}}, 5);
    EXPECT_EQ(steps(), before);
}

TEST_F(KeyEditing, DeleteIsOneStepAndDropsEmptiedBones) {
    deleteKeys(s, {{arm, 10}, {arm, 30}, {hip, 20}});
    EXPECT_EQ(s.animation.state().keyframes.find(arm), nullptr);
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {10, 10}}));
    EXPECT_EQ(steps(), 1u);
    s.history.undo();
    EXPECT_EQ(keys(arm).size(), 2u);
    EXPECT_EQ(keys(hip).size(), 3u);
}

TEST_F(KeyEditing, PasteKeepsSpacingAtTheFrameOntoTheSameBones) {
    const KeyClip clip = copyKeys(s.animation, {{hip, 10}, {hip, 20}, {arm, 30}});
    EXPECT_EQ(steps(), 0u);  // copying changes nothing
    const KeySelection pasted = pasteKeys(s, clip, 40);
    EXPECT_EQ(pasted, (KeySelection{{hip, 40}, {hip, 50}, {arm, 60}}));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {10, 10}, {20, 20}, {40, 10}, {50, 20}}));
    EXPECT_EQ(keys(arm), (std::map<int, double>{{10, 110}, {30, 130}, {60, 130}}));
    EXPECT_EQ(steps(), 1u);

    // Pasting over keys replaces them; a bone removed since is skipped.
    s.skeleton.deleteBone(arm);
    pasteKeys(s, clip, 0);
    EXPECT_EQ(keys(hip)[0], 10);
    EXPECT_EQ(keys(hip)[10], 20);
    EXPECT_EQ(steps(), 2u);
    s.history.undo();
    EXPECT_EQ(keys(hip)[0], 0);
}

TEST_F(KeyEditing, EditsPoseTheShownFrameInAnimateMode) {
    s.editor.setMode(EditorMode::Animate);
    s.animation.setFrame(30);
    s.animation.applyKeyframes();
    ASSERT_DOUBLE_EQ(s.skeleton.findBone(arm)->x, 130);
    deleteKeys(s, {{arm, 30}});
    EXPECT_DOUBLE_EQ(s.skeleton.findBone(arm)->x, 110);  // held from its key at 10
}

TEST_F(KeyEditing, SelectingBonesDropsPickedKeys) {
    s.editor.selectKeys({{hip, 0}});
    s.editor.selectBone(arm);
    EXPECT_TRUE(s.editor.state().selectedKeys.empty());
    // Not part of the history.
    s.editor.selectKeys({{hip, 0}});
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(keysOfBone(s.animation, arm), (KeySelection{{arm, 10}, {arm, 30}}));
}

}  // namespace

namespace {

using namespace rigwell;

// The keys of KeyEditing plus a slot on the hip that swaps at 5 (open),
// 15 (hidden) and 25 (shut).
class PickedKeyEditing : public KeyEditing {
protected:
    PickedKeyEditing() {
        eyes = s.slots.addSlot(hip, "eyes").id;
        for (const auto& [frame, name] : std::map<int, std::optional<std::string>>{
                 {5, std::string("open")}, {15, std::nullopt}, {25, std::string("shut")}}) {
            s.animation.setFrame(frame);
            s.animation.insertSlotKey(eyes, name);
        }
        s.animation.setFrame(0);
        s.history.clearHistory();
    }
    const SlotKeys& swaps() const { return s.animation.state().slotKeys.at(eyes); }

    SlotId eyes = 0;
};

TEST_F(PickedKeyEditing, SwapsMoveWithTheBoneKeysAsOneStep) {
    // Back 20 asked; the swap at 5 stops the whole move at 5 frames.
    const PickedKeys moved = movePickedKeys(s, {{{hip, 10}}, {{eyes, 5}, {eyes, 15}}}, -20);
    EXPECT_EQ(moved.keys, (KeySelection{{hip, 5}}));
    EXPECT_EQ(moved.slotKeys, (SlotKeySelection{{eyes, 0}, {eyes, 10}}));
    EXPECT_EQ(swaps(), (SlotKeys{{0, std::string("open")}, {10, std::nullopt}, {25, std::string("shut")}}));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {5, 10}, {20, 20}}));
    EXPECT_EQ(steps(), 1u);
    s.history.undo();
    EXPECT_EQ(swaps(), (SlotKeys{{5, std::string("open")}, {15, std::nullopt}, {25, std::string("shut")}}));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {10, 10}, {20, 20}}));

    // Swaps alone: one landing on another replaces it.
    EXPECT_EQ(moveSlotKeys(s, {{eyes, 15}}, 10), (SlotKeySelection{{eyes, 25}}));
    EXPECT_EQ(swaps(), (SlotKeys{{5, std::string("open")}, {25, std::nullopt}}));
    // Nothing to move, or no distance: no step.
    const std::size_t before = steps();
    EXPECT_TRUE(movePickedKeys(s, {{}, {{eyes, 99}}}, 3).slotKeys.empty());
    moveSlotKeys(s, {{eyes, 25}}, 0);
    EXPECT_EQ(steps(), before);
}

TEST_F(PickedKeyEditing, DeletingPickedKeysIsOneStepThatUndoesExactly) {
    deletePickedKeys(s, {{hip, 10}, {arm, 30}}, {{eyes, 5}, {eyes, 25}, {eyes, 99}});
    EXPECT_EQ(swaps(), (SlotKeys{{15, std::nullopt}}));
    EXPECT_EQ(keys(hip), (std::map<int, double>{{0, 0}, {20, 20}}));
    EXPECT_EQ(keys(arm), (std::map<int, double>{{10, 110}}));
    EXPECT_EQ(steps(), 1u);
    s.history.undo();
    EXPECT_EQ(swaps(), (SlotKeys{{5, std::string("open")}, {15, std::nullopt}, {25, std::string("shut")}}));
    EXPECT_EQ(keys(arm), (std::map<int, double>{{10, 110}, {30, 130}}));

    // The slot's last swaps gone, its entry goes; keys that are not there take no step.
    removeSlotKeys(s, {{eyes, 5}, {eyes, 15}, {eyes, 25}});
    EXPECT_FALSE(s.animation.state().slotKeys.contains(eyes));
    const std::size_t before = steps();
    removeSlotKeys(s, {{eyes, 5}});
    deletePickedKeys(s, {}, {});
    EXPECT_EQ(steps(), before);
}

}  // namespace
