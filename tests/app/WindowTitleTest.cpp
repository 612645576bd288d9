/*
 * Checks that the title shows the part of the project path after the last slash of either kind, or
 * Untitled without a path.
 */
#include <gtest/gtest.h>

#include "app/WindowTitle.h"

TEST(WindowTitle, FollowsTheProjectPath) {
    struct Case {
        std::optional<std::string> path;
        std::string title;
    };
    // A path ending in a slash has no last part, so it is shown whole.
    const Case cases[] = {
        {std::nullopt, "Untitled[*] - Rigwell"},
        {std::string("C:\\anim\\walk.json"), "walk.json[*] - Rigwell"},
        {std::string("/home/a/walk.json"), "walk.json[*] - Rigwell"},
        {std::string("/home/a/"), "/home/a/[*] - Rigwell"},
        {std::string("C:\\anim/mixed\\run.json"), "run.json[*] - Rigwell"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rigwell::windowTitleFor(c.path), c.title) << c.path.value_or("<none>");
    }
}
