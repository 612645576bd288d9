/*
 * Checks the editor's view state: which bones are selected, which of them is primary, and how
 * subscribers hear about changes. The selection is an ordered list whose last entry is the primary
 * in these cases, and the toggle table walks through removing and adding ids. A subscription lasts
 * only as long as its Subscription object, so the tests control its lifetime by scope or by reset.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/StoreAccess.h"
#include "model/EditorState.h"

using rigwell::BoneId;
using rigwell::EditorState;

namespace {

struct ToggleCase {
    const char* label;
    std::vector<BoneId> ids;
    std::optional<BoneId> primary;
    BoneId toggled;
    std::vector<BoneId> expectedIds;
    std::optional<BoneId> expectedPrimary;
};

class ToggleSelection : public ::testing::TestWithParam<ToggleCase> {};

// The starting selection is written directly into the fields, so a case does not depend on
// toggling to reach its own start.
TEST_P(ToggleSelection, FollowsTheMostRecentlyAddedBone) {
    const auto& c = GetParam();
    EditorState editor;
    rigwell::StoreAccess::assign(editor, [&](rigwell::EditorFields& s) {
        s.selectedBoneIds = c.ids;
        s.selectedBoneId = c.primary;
    });
    editor.toggleBoneSelection(c.toggled);
    EXPECT_EQ(editor.state().selectedBoneIds, c.expectedIds);
    EXPECT_EQ(editor.state().selectedBoneId, c.expectedPrimary);
}

// Removing primary 5 from 3, 7, 5 passes the role to 7, the last one left, while removing 3 leaves
// 5 in place. The labels become test names, so they may hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToggleSelection,
    ::testing::Values(ToggleCase{"onlySelected", {4}, 4, 4, {}, std::nullopt},
                      ToggleCase{"primaryRemoved", {3, 7, 5}, 5, 5, {3, 7}, 7},
                      ToggleCase{"otherRemoved", {3, 7, 5}, 5, 3, {7, 5}, 5},
                      ToggleCase{"added", {3, 7, 5}, 5, 9, {3, 7, 5, 9}, 9},
                      ToggleCase{"intoEmpty", {}, std::nullopt, 2, {2}, 2}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EditorState, SelectBoneReplacesOrEmptiesTheSelection) {
    EditorState editor;
    editor.toggleBoneSelection(1);
    editor.toggleBoneSelection(2);
    editor.selectBone(6);
    EXPECT_EQ(editor.state().selectedBoneIds, std::vector<BoneId>{6});
    EXPECT_EQ(editor.state().selectedBoneId, 6);
    editor.selectBone(std::nullopt);
    EXPECT_TRUE(editor.state().selectedBoneIds.empty());
    EXPECT_FALSE(editor.state().selectedBoneId.has_value());
}

TEST(EditorState, NotifiesAfterTheChangeAndStopsWhenTheSubscriptionEnds) {
    EditorState editor;
    int calls = 0;
    rigwell::Tool seen = rigwell::Tool::Pose;
    {
        // The Subscription ends with this block, so the later setTool must not reach the callback.
        auto sub = editor.subscribe([&] {
            ++calls;
            seen = editor.state().tool;
        });
        editor.setTool(rigwell::Tool::Scale);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, rigwell::Tool::Scale);
    }
    editor.setTool(rigwell::Tool::Bone);
    EXPECT_EQ(calls, 1);
}

TEST(EditorState, AListenerEndedDuringANotificationIsNotCalled) {
    EditorState editor;
    int secondCalls = 0;
    // Declared before first so that its callback can capture it. The callback ends second while
    // the notification is already under way.
    rigwell::Subscription second;
    auto first = editor.subscribe([&] { second.reset(); });
    second = editor.subscribe([&] { ++secondCalls; });
    editor.setMode(rigwell::EditorMode::Animate);
    EXPECT_EQ(secondCalls, 0);
}

TEST(EditorState, ToolAndModeWordsRoundTrip) {
    for (auto tool : {rigwell::Tool::Pose, rigwell::Tool::Bone, rigwell::Tool::Move, rigwell::Tool::Rotate,
                      rigwell::Tool::Scale}) {
        EXPECT_EQ(rigwell::toolFromString(rigwell::toString(tool)), tool);
    }
    EXPECT_EQ(rigwell::toString(rigwell::EditorMode::Animate), "animate");
    EXPECT_EQ(rigwell::modeFromString("setup"), rigwell::EditorMode::Setup);
    // The words are matched by case, and an unknown one gives no value.
    EXPECT_FALSE(rigwell::toolFromString("Pose").has_value());
}

}  // namespace
